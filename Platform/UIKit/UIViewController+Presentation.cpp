// Modal presentation: a presented controller's view goes into its
// presenter's window above everything else. Each controller of a chain of
// presentations has its view as a direct subview of that window; once a
// full-screen presentation has ended, the covered view leaves the window
// (so it is neither drawn nor laid out) and comes back for the dismissal.
// One presentation or dismissal runs at a time in the process.
#include <memory>

#include "Dispatch/Dispatch.h"
#include "UIKit/SWInterfacePlacement.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace {

constexpr double kPresentationDuration = 0.4;

struct RunningTransition {
    std::shared_ptr<UIViewControllerTransitionCoordinator> coordinator;
    std::function<void()> finish;
    bool done = false;
};

std::shared_ptr<RunningTransition>& running() {
    static auto* transition = new std::shared_ptr<RunningTransition>();
    return *transition;
}

void endTransition(const std::shared_ptr<RunningTransition>& transition) {
    if (transition->done) return;
    transition->done = true;
    if (running() == transition) running().reset();
    auto finish = std::move(transition->finish);
    finish();
}

// Whether the presented controller hides its presenter once shown.
bool coversPresenter(UIModalPresentationStyle style) {
    return style != UIModalPresentationOverFullScreen && style != UIModalPresentationOverCurrentContext &&
           style != UIModalPresentationCustom && style != UIModalPresentationPopover;
}

bool slides(UIModalTransitionStyle style) { return style == UIModalTransitionStyleCoverVertical; }

void runCompletion(std::function<void()> completion) {
    if (completion) dispatch_async(dispatch_get_main_queue(), std::move(completion));
}

// Starts the transition: at once, or with the changes animated over the
// presentation's length, ending it when they have run.
void start(const std::shared_ptr<RunningTransition>& transition, bool animated, const std::function<void()>& changes) {
    running() = transition;
    if (!animated) {
        transition->coordinator->runAnimations();
        endTransition(transition);
        return;
    }
    UIView::animateWithDuration(
        kPresentationDuration, 0, UIViewAnimationOptionCurveEaseInOut,
        [&] {
            changes();
            transition->coordinator->runAnimations();
        },
        [transition](bool) { endTransition(transition); });
}

}  // namespace

class SWPresentation {
public:
    static void present(UIViewController& presenter, const std::shared_ptr<UIViewController>& controller, UIWindow& window,
                        bool animated, std::function<void()> completion);
    static void dismiss(UIViewController& target, bool animated, std::function<void()> completion);
    static UIViewController* outermost(const UIViewController& c) { return c.outermostAncestor(); }
    static UIViewController* presented(const UIViewController& c) { return c.presented_.get(); }
    static UIViewController* presenting(const UIViewController& c) { return c.presenting_; }
};

void SWPresentation::present(UIViewController& presenter, const std::shared_ptr<UIViewController>& controller,
                             UIWindow& window, bool animated, std::function<void()> completion) {
    auto keepPresenter = presenter.sharedController();
    auto keepWindow = window.sharedView();
    presenter.presented_ = controller;
    controller->presenting_ = &presenter;
    bool covers = coversPresenter(controller->presentationStyle_);
    auto presenterView = presenter.view();
    auto view = controller->view();
    // The presented view takes the presenter's place (below iOS 8 the
    // presenter's view may be turned inside an upright window).
    view->setTransform(CGAffineTransformIdentity);
    view->setAlpha(1);
    view->setBounds(CGRectMake(0, 0, presenterView->bounds().size.width, presenterView->bounds().size.height));
    view->setCenter(presenterView->center());
    view->setTransform(presenterView->transform());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    CGPoint center = view->center();

    // The transition runs from here: the controllers that hear they
    // appear or disappear find its coordinator, and start as it starts them.
    bool appearingAnimated = animated;
    animated = animated && UIView::areAnimationsEnabled();
    auto coordinator = std::make_shared<UIViewControllerTransitionCoordinator>(kPresentationDuration, animated);
    auto transition = std::make_shared<RunningTransition>();
    transition->coordinator = coordinator;
    running() = transition;
    bool slide = slides(controller->transitionStyle_);
    if (animated) {
        UIView::performWithoutAnimation([&] {
            if (slide) view->setCenter({center.x, center.y + window.bounds().size.height});
            else view->setAlpha(0);
        });
    }

    controller->beingPresented_ = true;
    if (covers) presenter.beginAppearanceTransition(false, appearingAnimated);
    controller->beginAppearanceTransition(true, appearingAnimated);
    window.addSubview(view);
    std::weak_ptr<UIView> weakPresenterView = presenterView;
    transition->finish = [controller, keepPresenter, covers, weakPresenterView, coordinator,
                          completion = std::move(completion)]() mutable {
        controller->beingPresented_ = false;
        controller->endAppearanceTransition();
        if (covers) {
            keepPresenter->endAppearanceTransition();
            // Still presented (not dismissed at once): the covered view
            // leaves the window.
            if (auto v = weakPresenterView.lock(); v && keepPresenter->presented_ == controller) v->removeFromSuperview();
        }
        coordinator->runCompletions();
        runCompletion(std::move(completion));
    };
    start(transition, animated, [&] {
        if (slide) view->setCenter(center);
        else view->setAlpha(1);
    });
}

void SWPresentation::dismiss(UIViewController& target, bool animated, std::function<void()> completion) {
    // The chain above the target, bottom to top.
    std::vector<std::shared_ptr<UIViewController>> chain;
    for (auto* c = target.presented_.get(); c; c = c->presented_.get()) chain.push_back(c->sharedController());
    if (chain.empty()) return;
    auto keepTarget = target.sharedController();
    auto top = chain.back();
    auto topView = top->view_;
    UIWindow* window = topView ? topView->window() : nullptr;
    auto targetView = target.view();

    top->beingDismissed_ = true;
    top->beginAppearanceTransition(false, animated);
    bool targetReturns = targetView->superview() == nullptr;
    if (targetReturns && window) {
        // The interface may have turned while the view was away.
        SWPlaceInterfaceView(*targetView, *window);
        target.beginAppearanceTransition(true, animated);
        window->insertSubviewBelow(targetView, chain.front()->view_.get());
    }
    // Those between the target and the top go at once, unseen.
    for (size_t i = 0; i + 1 < chain.size(); ++i) {
        auto& c = chain[i];
        if (c->isVisible()) {
            c->beginAppearanceTransition(false, false);
            c->endAppearanceTransition();
        }
        if (c->view_) c->view_->removeFromSuperview();
    }

    animated = animated && UIView::areAnimationsEnabled() && window != nullptr;
    auto coordinator = std::make_shared<UIViewControllerTransitionCoordinator>(kPresentationDuration, animated);
    auto transition = std::make_shared<RunningTransition>();
    transition->coordinator = coordinator;
    transition->finish = [chain, keepTarget, top, topView, targetReturns, coordinator,
                          completion = std::move(completion)]() mutable {
        if (targetReturns) keepTarget->endAppearanceTransition();
        top->beingDismissed_ = false;
        top->endAppearanceTransition();
        if (topView) topView->removeFromSuperview();
        if (keepTarget->presented_ == chain.front()) keepTarget->presented_.reset();
        for (auto& c : chain) {
            c->presenting_ = nullptr;
            c->presented_.reset();
        }
        coordinator->runCompletions();
        runCompletion(std::move(completion));
    };
    bool slide = slides(top->transitionStyle_);
    CGFloat drop = window ? window->bounds().size.height : 0;
    start(transition, animated, [&] {
        if (slide) topView->setCenter({topView->center().x, topView->center().y + drop});
        else topView->setAlpha(0);
    });
}

void UIViewController::finishRunningPresentation() {
    if (auto transition = running()) endTransition(transition);
}

void UIViewController::presentViewController(std::shared_ptr<UIViewController> controller, bool animated,
                                             std::function<void()> completion) {
    if (!controller || controller.get() == this) return;
    finishRunningPresentation();
    UIViewController* presenter = outermostAncestor();
    // As on the platform: a controller that presents already, or is not on
    // screen, presents nothing; a controller can be shown in one place only.
    if (presenter->presented_ || controller->presenting_ || controller->parent_ || controller.get() == presenter) return;
    UIWindow* window = presenter->view_ ? presenter->view_->window() : nullptr;
    if (!window) return;
    SWPresentation::present(*presenter, controller, *window, animated, std::move(completion));
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    finishRunningPresentation();
    UIViewController* outer = outermostAncestor();
    UIViewController* target = outer->presented_ ? outer : outer->presenting_;
    if (!target) return;
    SWPresentation::dismiss(*target, animated, std::move(completion));
}

UIViewController* UIViewController::presentedViewController() const { return outermostAncestor()->presented_.get(); }

UIViewController* UIViewController::presentingViewController() const { return outermostAncestor()->presenting_; }

UIViewControllerTransitionCoordinator* UIViewController::transitionCoordinator() const {
    auto& transition = running();
    return transition ? transition->coordinator.get() : nullptr;
}
