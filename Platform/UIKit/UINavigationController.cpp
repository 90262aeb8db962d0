#include "UIKit/UINavigationController.h"

#include <algorithm>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/SWContainerView.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {

constexpr double kPushDuration = 0.35;
// How far the covered controller moves while the new one slides over it.
constexpr CGFloat kParallax = 0.3;

bool modernLayout() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0; }

}  // namespace

UINavigationController::UINavigationController() = default;

UINavigationController::UINavigationController(std::shared_ptr<UIViewController> rootViewController) {
    if (rootViewController && !rootViewController->parentViewController()) {
        addChildViewController(rootViewController);
        stack_.push_back(rootViewController);
        rootViewController->didMoveToParentViewController(this);
        // As on the platform, a stack made over a root shows that root's tab
        // bar item in a tab bar, so the root screen can set its own tab.
        UIViewController* root = rootViewController.get();
        setTabBarItem(std::shared_ptr<UITabBarItem>(rootViewController, &root->tabBarItem()));
    }
}

UINavigationController::~UINavigationController() {
    if (bar_) bar_->setBackAction(nullptr);
}

UINavigationBar* UINavigationController::navigationBar() {
    ensureView();
    return bar_.get();
}

UIToolbar* UINavigationController::toolbar() {
    ensureView();
    return toolbar_.get();
}

void UINavigationController::ensureView() {
    if (!bar_) {
        bar_ = std::make_shared<UINavigationBar>(
            CGRectMake(0, 0, UIScreen::mainScreen().bounds().size.width, SWInterfaceMetrics::navigationBarHeight()));
        std::weak_ptr<UIResponder> weak = weak_from_this();
        bar_->setBackAction([weak] {
            if (auto self = std::static_pointer_cast<UINavigationController>(weak.lock())) self->popViewControllerAnimated(true);
        });
        toolbar_ = std::make_shared<UIToolbar>();
        toolbar_->setHidden(true);
        syncBar();
    }
}

void UINavigationController::loadView() {
    ensureView();
    std::weak_ptr<UIResponder> weak = weak_from_this();
    auto view = std::make_shared<SWContainerView>(UIScreen::mainScreen().bounds(), [weak] {
        if (auto self = std::static_pointer_cast<UINavigationController>(weak.lock())) self->layoutContainer();
    });
    view->setBackgroundColor(UIColor::whiteColor());
    view->addSubview(bar_);
    view->addSubview(toolbar_);
    setView(view);
    // The bars stand where they will show before the top controller loads
    // its view, so that it measures them as they are on its first frame.
    layoutContainer();
    if (auto* top = topViewController()) view->insertSubview(top->view(), 0);
}

std::vector<UIViewController*> UINavigationController::childrenForAppearance() const {
    std::vector<UIViewController*> list;
    if (!stack_.empty()) {
        // The top controller's view joins the container when it appears.
        auto* self = const_cast<UINavigationController*>(this);
        if (isViewLoaded()) {
            auto top = stack_.back()->view();
            if (top->superview() != viewIfLoaded()) self->viewIfLoaded()->insertSubview(top, 0);
        }
        list.push_back(stack_.back().get());
    }
    return list;
}

UIViewController* UINavigationController::visibleViewController() const {
    UIViewController* top = topViewController();
    if (!top) return nullptr;
    if (auto* presented = presentedViewController()) return presented;
    return top;
}

void UINavigationController::syncBar() {
    if (!bar_) return;
    std::vector<std::shared_ptr<UINavigationItem>> items;
    for (auto& c : stack_) {
        c->navigationItem();  // made on first use
        // The item is the controller's own; share it without copying.
        items.push_back(std::shared_ptr<UINavigationItem>(c, &c->navigationItem()));
    }
    bar_->setItems(std::move(items));
    if (auto* top = topViewController()) {
        toolbar_->setItems(top->toolbarItems());
    }
    if (isViewLoaded()) viewIfLoaded()->setNeedsLayout();
}

CGRect UINavigationController::contentFrame(const UIViewController& controller) const {
    CGRect b = viewIfLoaded()->bounds();
    bool modern = modernLayout();
    unsigned edges = modern ? controller.edgesForExtendedLayout() : UIRectEdgeNone;
    CGFloat top = 0, bottom = b.size.height;
    if (!barHidden_) {
        bool under = (edges & UIRectEdgeTop) && (bar_->isTranslucent() || controller.extendedLayoutIncludesOpaqueBars());
        if (!under) top = CGRectGetMaxY(bar_->frame());
    }
    if (!toolbarHidden_) {
        bool under = (edges & UIRectEdgeBottom) && (toolbar_->isTranslucent() && modern);
        if (!under) bottom = toolbar_->frame().origin.y;
    }
    return CGRectMake(0, top, b.size.width, bottom - top);
}

// Bars first, then the top controller's view between or under them.
void UINavigationController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    layoutContainer();
}

void UINavigationController::layoutContainer() {
    UIView* view = viewIfLoaded();
    if (!view) return;
    CGRect b = view->bounds();
    // From iOS 7 the bar sits below the status bar where the view reaches
    // under it, its background reaching up behind the status bar.
    CGFloat statusOverlap = 0;
    if (modernLayout() && view->window()) {
        CGRect inWindow = view->convertRectToView(b, nullptr);
        CGFloat statusBottom = UIApplication::sharedApplication().statusBarFrame().size.height;
        statusOverlap = std::max(0.0, statusBottom - inWindow.origin.y);
    } else if (modernLayout() && !view->window()) {
        statusOverlap = UIApplication::sharedApplication().statusBarFrame().size.height;
    }
    bar_->setHidden(barHidden_);
    // Lower on a phone in landscape; the toolbar reaches down over the
    // bottom safe area, its items above it.
    const CGFloat barHeight = SWInterfaceMetrics::navigationBarHeight();
    bar_->setFrame(CGRectMake(0, statusOverlap, b.size.width, barHeight));
    bar_->setBackgroundExtension(statusOverlap);
    toolbar_->setHidden(toolbarHidden_);
    const CGFloat toolbarHeight = barHeight + SWInterfaceMetrics::bottomSafeAreaUnder(*view);
    toolbar_->setFrame(CGRectMake(0, b.size.height - toolbarHeight, b.size.width, toolbarHeight));
    UIViewController* top = topViewController();
    if (!top || !top->isViewLoaded()) return;
    UIView* content = top->viewIfLoaded();
    if (content->superview() == view && !finishRunning_) content->setFrame(contentFrame(*top));
    CGRect frame = contentFrame(*top);
    UIEdgeInsets insets{};
    insets.top = barHidden_ ? 0 : std::max(0.0, CGRectGetMaxY(bar_->frame()) - frame.origin.y);
    if (!toolbarHidden_) insets.bottom = std::max(0.0, CGRectGetMaxY(frame) - toolbar_->frame().origin.y);
    // The bars of the controllers around this one (a tab bar) cover the
    // content too, as far as it reaches under them.
    UIEdgeInsets outer = barInsets();
    insets.top = std::max(insets.top, outer.top - frame.origin.y);
    insets.bottom = std::max(insets.bottom, outer.bottom - (b.size.height - CGRectGetMaxY(frame)));
    top->setBarInsets(insets);
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    barHidden_ = hidden;
    if (isViewLoaded()) viewIfLoaded()->setNeedsLayout();
}

void UINavigationController::setToolbarHidden(bool hidden, bool) {
    toolbarHidden_ = hidden;
    ensureView();
    if (isViewLoaded()) viewIfLoaded()->setNeedsLayout();
}

void UINavigationController::childLayoutChanged() {
    syncBar();
    if (auto* parent = parentViewController()) parent->childLayoutChanged();
}

void UINavigationController::setEditing(bool editing, bool animated) {
    UIViewController::setEditing(editing, animated);
}

bool UINavigationController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    UIViewController* top = topViewController();
    return top ? top->shouldAutorotateToInterfaceOrientation(orientation)
               : UIViewController::shouldAutorotateToInterfaceOrientation(orientation);
}

void UINavigationController::finishTransition() {
    if (auto finish = std::move(finishRunning_)) {
        finishRunning_ = nullptr;
        finish();
    }
}

void UINavigationController::transition(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
                                        Direction direction, bool animated, std::function<void()> after) {
    auto self = std::static_pointer_cast<UINavigationController>(sharedController());
    if (to && delegate_) delegate_->willShowViewController(*this, *to, animated);
    UIView* container = viewIfLoaded();
    bool onScreen = container && container->window() && isVisible();
    animated = animated && onScreen && from && to && from != to && UIView::areAnimationsEnabled();
    if (!onScreen) {
        // Off screen only the views change; the callbacks come when the
        // navigation controller appears.
        if (from && from != to && from->isViewLoaded() && from->viewIfLoaded()->superview() == container)
            from->viewIfLoaded()->removeFromSuperview();
        if (to && container) container->insertSubview(to->view(), 0);
        syncBar();
        if (after) after();
        if (container) container->setNeedsLayout();
        if (to && delegate_) delegate_->didShowViewController(*this, *to, animated);
        if (auto* parent = parentViewController()) parent->childLayoutChanged();
        return;
    }
    std::shared_ptr<UIView> toView = to ? to->view() : nullptr;
    std::shared_ptr<UIView> fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    if (toView) {
        toView->setTransform(CGAffineTransformIdentity);
        toView->setFrame(contentFrame(*to));
        toView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        if (fromView && fromView->superview() == container) {
            if (direction == Direction::Pop) container->insertSubviewBelow(toView, fromView.get());
            else container->insertSubviewAbove(toView, fromView.get());
        } else {
            container->insertSubview(toView, 0);
        }
    }
    if (from && from != to) from->beginAppearanceTransition(false, animated);
    if (to && to != from) to->beginAppearanceTransition(true, animated);
    syncBar();
    if (auto* parent = parentViewController()) parent->childLayoutChanged();
    std::weak_ptr<UINavigationController> weak = self;
    finishRunning_ = [weak, from, to, fromView, animated, after = std::move(after)] {
        auto nav = weak.lock();
        if (!nav) return;
        if (fromView && from != to && fromView->superview() == nav->viewIfLoaded()) fromView->removeFromSuperview();
        if (fromView) fromView->setTransform(CGAffineTransformIdentity);
        if (from && from != to) from->endAppearanceTransition();
        if (to && to != from) to->endAppearanceTransition();
        if (after) after();
        if (auto* v = nav->viewIfLoaded()) v->setNeedsLayout();
        if (to && nav->delegate_) nav->delegate_->didShowViewController(*nav, *to, animated);
    };
    if (!animated) {
        finishTransition();
        return;
    }
    CGFloat w = container->bounds().size.width;
    CGPoint toCenter = toView->center(), fromCenter = fromView ? fromView->center() : CGPointZero;
    bool push = direction != Direction::Pop;
    UIView::performWithoutAnimation([&] {
        toView->setCenter({toCenter.x + (push ? w : -w * kParallax), toCenter.y});
    });
    UIView::animateWithDuration(
        kPushDuration, 0, UIViewAnimationOptionCurveEaseInOut,
        [&] {
            toView->setCenter(toCenter);
            if (fromView) fromView->setCenter({fromCenter.x + (push ? -w * kParallax : w), fromCenter.y});
        },
        [weak](bool) {
            if (auto nav = weak.lock()) nav->finishTransition();
        });
}

void UINavigationController::pushViewController(std::shared_ptr<UIViewController> controller, bool animated) {
    if (!controller || controller->parentViewController() || controller->presentingViewController() ||
        controller.get() == this)
        return;
    ensureView();
    finishTransition();
    std::shared_ptr<UIViewController> from = stack_.empty() ? nullptr : stack_.back();
    addChildViewController(controller);
    stack_.push_back(controller);
    std::weak_ptr<UIViewController> weakChild = controller;
    auto* self = this;
    std::weak_ptr<UIResponder> weakSelf = weak_from_this();
    transition(from, controller, Direction::Push, animated, [weakChild, weakSelf, self] {
        auto child = weakChild.lock();
        if (child && weakSelf.lock() && child->parentViewController() == self) child->didMoveToParentViewController(self);
    });
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    if (stack_.size() < 2) return nullptr;
    auto popped = stack_.back();
    popToViewController(stack_[stack_.size() - 2].get(), animated);
    return popped;
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    if (stack_.empty()) return {};
    return popToViewController(stack_.front().get(), animated);
}

std::vector<std::shared_ptr<UIViewController>> UINavigationController::popToViewController(UIViewController* controller,
                                                                                           bool animated) {
    auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == controller; });
    if (it == stack_.end() || it + 1 == stack_.end()) return {};
    ensureView();
    finishTransition();
    std::vector<std::shared_ptr<UIViewController>> popped(it + 1, stack_.end());
    stack_.erase(it + 1, stack_.end());
    auto from = popped.back();
    for (auto& c : popped) c->willMoveToParentViewController(nullptr);
    // Those under the top leave at once, unseen.
    for (size_t i = 0; i + 1 < popped.size(); ++i) {
        if (popped[i]->isViewLoaded()) popped[i]->viewIfLoaded()->removeFromSuperview();
        popped[i]->removeFromParentViewController();
    }
    std::weak_ptr<UIViewController> weakFrom = from;
    transition(from, stack_.back(), Direction::Pop, animated, [weakFrom] {
        if (auto c = weakFrom.lock()) c->removeFromParentViewController();
    });
    return popped;
}

void UINavigationController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated) {
    ensureView();
    finishTransition();
    std::erase_if(controllers, [](const auto& c) { return !c; });
    std::shared_ptr<UIViewController> from = stack_.empty() ? nullptr : stack_.back();
    std::shared_ptr<UIViewController> to = controllers.empty() ? nullptr : controllers.back();
    auto old = std::move(stack_);
    stack_ = controllers;
    for (auto& c : old) {
        if (std::find(stack_.begin(), stack_.end(), c) != stack_.end() || c == from) continue;
        c->willMoveToParentViewController(nullptr);
        if (c->isViewLoaded() && c->viewIfLoaded()->superview() == viewIfLoaded()) c->viewIfLoaded()->removeFromSuperview();
        c->removeFromParentViewController();
    }
    for (auto& c : stack_)
        if (c->parentViewController() != this) {
            addChildViewController(c);
            if (c != to) c->didMoveToParentViewController(this);
        }
    bool fromStays = from && std::find(stack_.begin(), stack_.end(), from) != stack_.end();
    if (from && !fromStays) from->willMoveToParentViewController(nullptr);
    std::weak_ptr<UIViewController> weakFrom = from, weakTo = to;
    auto* self = this;
    bool wasInStack = from && to && std::find(old.begin(), old.end(), to) != old.end();
    transition(from, to, wasInStack ? Direction::Pop : Direction::Push, animated,
               [weakFrom, weakTo, fromStays, self] {
                   if (auto c = weakFrom.lock(); c && !fromStays) c->removeFromParentViewController();
                   if (auto c = weakTo.lock(); c && c->parentViewController() == self) c->didMoveToParentViewController(self);
               });
}
