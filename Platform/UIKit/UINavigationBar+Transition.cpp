// The bar's part of a push or pop: the old items, as a picture, slide and
// fade out while the new items fade in.
#include <algorithm>

#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UIScreen.h"

namespace {
// How far the old items travel, as a share of the bar's width.
constexpr CGFloat kItemSlide = 0.3;
}  // namespace

std::vector<UIView*> UINavigationBar::itemContentViews() const {
    std::vector<UIView*> views;
    for (const auto& view : itemViews_) views.push_back(view.get());
    if (backButton_) views.push_back(backButton_.get());
    views.push_back(titleView_ ? titleView_.get() : titleLabel_.get());
    return views;
}

void UINavigationBar::beginItemTransition(bool push) {
    endItemTransition();
    itemTransitionPush_ = push;
    layoutIfNeeded();
    CGSize size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return;
    UIGraphicsBeginImageContextWithOptions(size, false, UIScreen::mainScreen().scale());
    for (UIView* view : itemContentViews())
        if (!view->isHidden() && view->superview() == this) view->layer()->renderPlacedInContext(UIGraphicsGetCurrentContext());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto picture = std::make_shared<UIImageView>(image);
    picture->setFrame(CGRectMake(0, 0, size.width, size.height));
    picture->setUserInteractionEnabled(false);
    outgoingItems_ = picture;
    addSubview(picture);
}

void UINavigationBar::setItemTransitionProgress(double progress) {
    if (!outgoingItems_) return;
    progress = std::clamp(progress, 0.0, 1.0);
    layoutIfNeeded();
    CGFloat travel = bounds().size.width * kItemSlide * progress;
    outgoingItems_->setTransform(CGAffineTransformMakeTranslation(itemTransitionPush_ ? -travel : travel, 0));
    outgoingItems_->setAlpha(1 - progress);
    for (UIView* view : itemContentViews()) {
        view->setAlpha(progress);
        if (std::none_of(fadedItems_.begin(), fadedItems_.end(), [&](const auto& w) { return w.lock().get() == view; }))
            fadedItems_.push_back(view->weakView());
    }
}

void UINavigationBar::endItemTransition() {
    if (outgoingItems_) outgoingItems_->removeFromSuperview();
    outgoingItems_.reset();
    for (auto& weak : fadedItems_)
        if (auto view = weak.lock()) view->setAlpha(1);
    fadedItems_.clear();
    for (UIView* view : itemContentViews()) view->setAlpha(1);
}
