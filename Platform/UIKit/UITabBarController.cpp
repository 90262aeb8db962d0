#include "UIKit/UITabBarController.h"

#include <algorithm>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/SWContainerView.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"


UITabBarController::UITabBarController() = default;

UITabBarController::~UITabBarController() {
    if (tabBar_) tabBar_->setDelegate(nullptr);
}

void UITabBarController::ensureBar() {
    if (tabBar_) return;
    CGRect screen = UIScreen::mainScreen().bounds();
    const CGFloat height = SWInterfaceMetrics::tabBarHeight() + SWInterfaceMetrics::screenSafeAreaInsets().bottom;
    tabBar_ = std::make_shared<UITabBar>(CGRectMake(0, screen.size.height - height, screen.size.width, height));
    tabBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    tabBar_->setDelegate(this);
    syncItems();
}

UITabBar* UITabBarController::tabBar() {
    ensureBar();
    return tabBar_.get();
}

void UITabBarController::loadView() {
    ensureBar();
    std::weak_ptr<UIResponder> weak = weak_from_this();
    auto view = std::make_shared<SWContainerView>(UIScreen::mainScreen().bounds(), [weak] {
        if (auto self = std::static_pointer_cast<UITabBarController>(weak.lock())) self->layoutContainer();
    });
    view->setBackgroundColor(UIColor::whiteColor());
    view->addSubview(tabBar_);
    setView(view);
    if (auto* selected = selectedViewController()) view->insertSubview(selected->view(), 0);
}

std::vector<UIViewController*> UITabBarController::childrenForAppearance() const {
    UIViewController* selected = selectedViewController();
    if (!selected) return {};
    if (isViewLoaded()) {
        auto view = selected->view();
        if (view->superview() != viewIfLoaded()) const_cast<UIView*>(viewIfLoaded())->insertSubview(view, 0);
    }
    return {selected};
}

UIViewController* UITabBarController::selectedViewController() const {
    return selected_ < controllers_.size() ? controllers_[selected_].get() : nullptr;
}

void UITabBarController::syncItems() {
    if (!tabBar_) return;
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (auto& c : controllers_) {
        c->tabBarItem();  // made on first use
        items.push_back(std::shared_ptr<UITabBarItem>(c, &c->tabBarItem()));
    }
    // Unchanged items keep their views (and so the observers' view of them).
    bool same = items.size() == tabBar_->items().size() &&
                std::equal(items.begin(), items.end(), tabBar_->items().begin(),
                           [](const auto& a, const auto& b) { return a.get() == b.get(); });
    if (!same) tabBar_->setItems(std::move(items));
    UIViewController* selected = selectedViewController();
    tabBar_->setSelectedItem(selected ? &selected->tabBarItem() : nullptr);
}

void UITabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool) {
    std::erase_if(controllers, [](const auto& c) { return !c; });
    std::shared_ptr<UIViewController> previous = selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
    bool visible = isVisible() && isViewLoaded();
    auto it = std::find(controllers.begin(), controllers.end(), previous);
    // The selected controller leaves when it is not among the new ones.
    if (previous && it == controllers.end()) {
        if (visible) previous->beginAppearanceTransition(false, false);
        if (previous->isViewLoaded()) previous->viewIfLoaded()->removeFromSuperview();
        if (visible) previous->endAppearanceTransition();
    }
    for (auto& c : controllers_)
        if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
            c->willMoveToParentViewController(nullptr);
            c->removeFromParentViewController();
        }
    for (auto& c : controllers)
        if (c->parentViewController() != this) {
            addChildViewController(c);
            c->didMoveToParentViewController(this);
        }
    controllers_ = std::move(controllers);
    selected_ = UITabBarControllerNoSelection;
    if (previous && it != controllers_.end() && it - controllers_.begin() >= 0) {
        selected_ = static_cast<size_t>(std::find(controllers_.begin(), controllers_.end(), previous) - controllers_.begin());
        syncItems();
        return;
    }
    if (!controllers_.empty()) {
        selected_ = 0;
        syncItems();
        if (isViewLoaded()) {
            auto view = controllers_[0]->view();
            if (visible) controllers_[0]->beginAppearanceTransition(true, false);
            viewIfLoaded()->insertSubview(view, 0);
            viewIfLoaded()->setNeedsLayout();
            if (visible) controllers_[0]->endAppearanceTransition();
        }
    } else {
        syncItems();
    }
}

void UITabBarController::setSelectedIndex(size_t index) {
    if (index >= controllers_.size() || index == selected_) return;
    show(index);
}

void UITabBarController::setSelectedViewController(UIViewController* controller) {
    for (size_t i = 0; i < controllers_.size(); ++i)
        if (controllers_[i].get() == controller) return setSelectedIndex(i);
}

// Old out, new in, at once: will-disappear, will-appear, did-disappear,
// did-appear.
void UITabBarController::show(size_t index) {
    auto self = sharedController();
    std::shared_ptr<UIViewController> from = selected_ < controllers_.size() ? controllers_[selected_] : nullptr;
    auto to = controllers_[index];
    selected_ = index;
    syncItems();
    if (!isViewLoaded()) return;
    bool visible = isVisible();
    auto toView = to->view();
    if (visible) {
        if (from) from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    if (from && from->isViewLoaded()) from->viewIfLoaded()->removeFromSuperview();
    viewIfLoaded()->insertSubview(toView, 0);
    layoutContainer();
    if (visible) {
        if (from) from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
}

void UITabBarController::didSelectItem(UITabBar&, UITabBarItem& item) {
    auto self = sharedController();
    for (size_t i = 0; i < controllers_.size(); ++i) {
        if (&controllers_[i]->tabBarItem() != &item) continue;
        auto controller = controllers_[i];
        if (delegate_ && !delegate_->shouldSelectViewController(*this, *controller)) {
            syncItems();
            return;
        }
        if (i == selected_) {
            if (auto* nav = dynamic_cast<UINavigationController*>(controller.get())) nav->popToRootViewControllerAnimated(true);
        } else {
            show(i);
        }
        if (delegate_) delegate_->didSelectViewController(*this, *controller);
        return;
    }
}

bool UITabBarController::barHiddenByChild() const {
    auto* nav = dynamic_cast<UINavigationController*>(selectedViewController());
    if (!nav) return false;
    // Hidden while any controller above the root asks for it.
    const auto& stack = nav->viewControllers();
    for (size_t i = 1; i < stack.size(); ++i)
        if (stack[i]->hidesBottomBarWhenPushed()) return true;
    return false;
}

void UITabBarController::layoutContainer() {
    UIView* view = viewIfLoaded();
    if (!view) return;
    CGRect b = view->bounds();
    bool hidden = barHiddenByChild();
    tabBar_->setHidden(hidden);
    // Its own height (compact on a phone in landscape from iOS 11) and the
    // bottom safe area it covers, its items above that.
    const CGFloat barHeight = SWInterfaceMetrics::tabBarHeight() + SWInterfaceMetrics::bottomSafeAreaUnder(*view);
    tabBar_->setFrame(CGRectMake(0, b.size.height - barHeight, b.size.width, barHeight));
    UIViewController* selected = selectedViewController();
    if (!selected || !selected->isViewLoaded()) return;
    bool modern = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0;
    bool under = hidden || (modern && (selected->edgesForExtendedLayout() & UIRectEdgeBottom) &&
                            (tabBar_->isTranslucent() || selected->extendedLayoutIncludesOpaqueBars()));
    CGRect content = under ? b : CGRectMake(0, 0, b.size.width, b.size.height - barHeight);
    UIView* child = selected->viewIfLoaded();
    child->setTransform(CGAffineTransformIdentity);
    child->setFrame(content);
    child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    selected->setBarInsets({0, 0, hidden ? 0 : std::max(0.0, CGRectGetMaxY(content) - tabBar_->frame().origin.y), 0});
}

void UITabBarController::childLayoutChanged() {
    syncItems();
    if (isViewLoaded()) viewIfLoaded()->setNeedsLayout();
}

bool UITabBarController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    UIViewController* selected = selectedViewController();
    return selected ? selected->shouldAutorotateToInterfaceOrientation(orientation)
                    : UIViewController::shouldAutorotateToInterfaceOrientation(orientation);
}
