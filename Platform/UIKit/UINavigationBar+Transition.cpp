// The bar's part of a push or pop: pictures of the old and the new items
// slide the way the screens go, the old fading out as the new fade in.
#include <algorithm>

#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIScreen.h"

namespace {
// How far the items travel, as a share of the bar's width.
constexpr CGFloat kItemSlide = 0.3;
}  // namespace

std::vector<UIView*> UINavigationBar::itemContentViews() const {
    std::vector<UIView*> views;
    for (const auto& view : itemViews_) views.push_back(view.get());
    if (backButton_) views.push_back(backButton_.get());
    views.push_back(titleView_ ? titleView_.get() : titleLabel_.get());
    return views;
}

std::shared_ptr<UIView> UINavigationBar::pictureOfItems() {
    layoutIfNeeded();
    CGSize size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, UIScreen::mainScreen().scale());
    for (UIView* view : itemContentViews())
        if (!view->isHidden() && view->superview() == this) view->layer()->renderPlacedInContext(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto picture = std::make_shared<UIImageView>(image);
    picture->setFrame(CGRectMake(0, 0, size.width, size.height));
    picture->setUserInteractionEnabled(false);
    addSubview(picture);
    return picture;
}

void UINavigationBar::beginItemTransition(bool push) {
    endItemTransition();
    itemTransitionPush_ = push;
    outgoingItems_ = pictureOfItems();
}

void UINavigationBar::setItemTransitionProgress(double progress) {
    if (!outgoingItems_) return;
    if (!incomingItems_) {
        // The new items, as they stand once laid out, stand in for their
        // views until the end.
        incomingItems_ = pictureOfItems();
        if (!incomingItems_) return;
        UIView::performWithoutAnimation([&] {
            for (UIView* view : itemContentViews()) {
                view->setAlpha(0);
                fadedItems_.push_back(view->weakView());
            }
        });
    }
    progress = std::clamp(progress, 0.0, 1.0);
    CGFloat travel = bounds().size.width * kItemSlide;
    CGFloat away = itemTransitionPush_ ? -1 : 1;
    outgoingItems_->setTransform(CGAffineTransformMakeTranslation(away * travel * progress, 0));
    outgoingItems_->setAlpha(1 - progress);
    incomingItems_->setTransform(CGAffineTransformMakeTranslation(-away * travel * (1 - progress), 0));
    incomingItems_->setAlpha(progress);
}

void UINavigationBar::endItemTransition() {
    for (auto* picture : {&outgoingItems_, &incomingItems_}) {
        if (*picture) (*picture)->removeFromSuperview();
        picture->reset();
    }
    for (auto& weak : fadedItems_)
        if (auto view = weak.lock()) view->setAlpha(1);
    fadedItems_.clear();
    for (UIView* view : itemContentViews()) view->setAlpha(1);
}
