// Rotation: the interface turns only where the controller on top allows it
// (asked as the system version asks), and the controllers are told as
// their generation expects: from iOS 8 a size transition with a
// coordinator (the windows take the new screen bounds), below it the
// will/will-animate/did callbacks while the controllers turn their views
// inside the upright windows. A presenter that a full-screen presentation
// covers is out of its window: from iOS 8 it takes the new size with the
// rest, below it is placed for the interface when it comes back.
#include <cmath>
#include <vector>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/SWInterfacePlacement.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace {

bool modernRotation() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0; }

// The root controllers of the visible windows: those whose views are in
// them, and those covered by what they present (their views out of the
// window until the presentation is dismissed).
std::vector<std::shared_ptr<UIViewController>> rootControllers() {
    std::vector<std::shared_ptr<UIViewController>> list;
    for (UIWindow* window : UIApplication::sharedApplication().windows()) {
        auto root = window->rootViewController();
        if (!root || window->isHidden() || !root->isViewLoaded()) continue;
        if (root->viewIfLoaded()->window() == window || root->presentedViewController()) list.push_back(root);
    }
    return list;
}

// The controllers of a presentation chain from the root up.
std::vector<UIViewController*> presentationChain(UIViewController& root) {
    std::vector<UIViewController*> chain{&root};
    while (auto* next = chain.back()->presentedViewController()) chain.push_back(next);
    return chain;
}

// Below iOS 8 the rotation callbacks start at the lowest controller of the
// chain that is on screen: a presenter covered by a full-screen
// presentation is not told (it is laid out again when it comes back).
UIViewController* firstOnScreen(UIViewController& root, UIWindow* window) {
    for (auto* c : presentationChain(root))
        if (c->isViewLoaded() && c->viewIfLoaded()->window() == window) return c;
    return nullptr;
}

UIWindow* windowOf(const UIViewController& root) {
    for (UIWindow* window : UIApplication::sharedApplication().windows())
        if (window->rootViewController().get() == &root) return window;
    return nullptr;
}

// The controller that decides whether the interface turns: the top of what
// the key window's root presents.
UIViewController* decidingController() {
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    UIViewController* c = window->rootViewController().get();
    while (auto* next = c->presentedViewController()) c = next;
    return c;
}

double angleFor(UIInterfaceOrientation orientation) {
    switch (orientation) {
        case UIInterfaceOrientationPortraitUpsideDown: return M_PI;
        case UIInterfaceOrientationLandscapeRight: return M_PI / 2;
        case UIInterfaceOrientationLandscapeLeft: return -M_PI / 2;
        default: return 0;
    }
}

std::shared_ptr<UIViewControllerTransitionCoordinator>& sizeTransition() {
    static auto* coordinator = new std::shared_ptr<UIViewControllerTransitionCoordinator>();
    return *coordinator;
}

UIInterfaceOrientation orientationIn(const NSNotification& note) {
    auto it = note.userInfo().find(UIApplicationStatusBarOrientationUserInfoKey);
    if (it == note.userInfo().end()) return UIInterfaceOrientationPortrait;
    return static_cast<UIInterfaceOrientation>(it->second.integerValue());
}

void willRotate(const NSNotification& note) {
    UIInterfaceOrientation to = orientationIn(note);
    double duration = UIApplication::sharedApplication().statusBarOrientationAnimationDuration();
    if (modernRotation()) {
        CGSize screen = UIScreen::mainScreen().bounds().size;
        bool turns = UIInterfaceOrientationIsPortrait(to) != UIInterfaceOrientationIsPortrait(
                                                                 UIApplication::sharedApplication().statusBarOrientation());
        CGSize size = turns ? CGSizeMake(screen.height, screen.width) : screen;
        auto coordinator = std::make_shared<UIViewControllerTransitionCoordinator>(duration, true);
        sizeTransition() = coordinator;
        for (auto& root : rootControllers()) root->viewWillTransitionToSize(size, *coordinator);
        return;
    }
    for (auto& root : rootControllers())
        if (auto* c = firstOnScreen(*root, windowOf(*root))) c->willRotateToInterfaceOrientation(to, duration);
}

void didRotate(const NSNotification& note) {
    UIInterfaceOrientation from = orientationIn(note);
    UIInterfaceOrientation to = UIApplication::sharedApplication().statusBarOrientation();
    double duration = UIApplication::sharedApplication().statusBarOrientationAnimationDuration();
    auto roots = rootControllers();
    if (modernRotation()) {
        auto coordinator = std::move(sizeTransition());
        sizeTransition().reset();
        if (!coordinator) return;
        // The windows that took the screen's new bounds turn into place:
        // they start as they stood on the screen before (their old size,
        // turned back by the angle the interface turned) and turn and
        // reshape with the rotation's animation.
        double turn = std::remainder(angleFor(from) - angleFor(to), 2 * M_PI);
        CGRect screen = UIScreen::mainScreen().bounds();
        std::vector<std::shared_ptr<UIView>> turning;
        if (turn != 0 && UIView::areAnimationsEnabled())
            for (UIWindow* window : UIApplication::sharedApplication().windows())
                if (!window->isHidden() && window->bounds() == screen) turning.push_back(window->sharedView());
        bool quarter = std::fabs(std::fabs(turn) - M_PI / 2) < 1e-6;
        UIView::performWithoutAnimation([&] {
            for (auto& window : turning) {
                window->setBounds(quarter ? CGRectMake(0, 0, screen.size.height, screen.size.width) : screen);
                window->setTransform(CGAffineTransformMakeRotation(turn));
            }
        });
        UIView::animateWithDuration(
            duration,
            [&] {
                for (auto& window : turning) {
                    window->setBounds(screen);
                    window->setTransform(CGAffineTransformIdentity);
                }
                // The windows took the new bounds and what is in them
                // follows; a view that a presentation covers is outside
                // its window and takes the new size itself.
                for (auto& root : roots) {
                    UIWindow* window = windowOf(*root);
                    for (auto* c : presentationChain(*root))
                        if (c->isViewLoaded() && !c->viewIfLoaded()->superview())
                            SWPlaceInterfaceView(*c->viewIfLoaded(), *window);
                    // Laid out at the new size (bars of their new height)
                    // before the animations along the turn ask.
                    if (window) window->layoutIfNeeded();
                }
                coordinator->runAnimations();
            },
            [coordinator](bool) { coordinator->runCompletions(); });
        return;
    }
    // The windows stay upright: each controller's view at the top of a
    // window turns within it.
    auto told = std::make_shared<std::vector<std::shared_ptr<UIViewController>>>();
    UIView::animateWithDuration(
        duration,
        [&] {
            for (auto& root : roots) {
                UIWindow* window = windowOf(*root);
                for (auto* c : presentationChain(*root)) {
                    UIView* view = c->viewIfLoaded();
                    if (view && view->window() == window) SWPlaceInterfaceView(*view, *window);
                }
                if (auto* c = firstOnScreen(*root, window)) {
                    told->push_back(c->sharedController());
                    c->willAnimateRotationToInterfaceOrientation(to, duration);
                }
            }
        },
        [told, from](bool) {
            for (auto& c : *told) c->didRotateFromInterfaceOrientation(from);
        });
}

// What goes on from a controller: the children on screen (for a size
// transition, every child whose view is in the controller's, on screen or
// covered by a presentation), then what it presents.
template <class F>
void passOn(const UIViewController& controller, F f, bool wholeHierarchy = false) {
    for (auto& child : controller.childViewControllers()) {
        if (!child->isViewLoaded()) continue;
        UIView* view = child->viewIfLoaded();
        if (wholeHierarchy ? controller.isViewLoaded() && view->isDescendantOfView(controller.viewIfLoaded())
                           : view->window() != nullptr)
            f(*child);
    }
    if (controller.parentViewController() == nullptr)
        if (auto* presented = controller.presentedViewController()) f(*presented);
}

}  // namespace

void SWPlaceViewForInterface(UIView& view, CGRect area) {
    if (modernRotation()) {
        view.setTransform(CGAffineTransformIdentity);
        view.setFrame(area);
        return;
    }
    UIInterfaceOrientation to = UIApplication::sharedApplication().statusBarOrientation();
    CGSize size = UIInterfaceOrientationIsLandscape(to) ? CGSizeMake(area.size.height, area.size.width) : area.size;
    view.setTransform(CGAffineTransformMakeRotation(angleFor(to)));
    view.setBounds(CGRectMake(0, 0, size.width, size.height));
    view.setCenter({CGRectGetMidX(area), CGRectGetMidY(area)});
}

void SWPlaceInterfaceView(UIView& view, UIWindow& window) {
    CGRect area = window.bounds();
    if (!modernRotation() && NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0) {
        // The status bar's strip along the interface's top edge stays free.
        UIInterfaceOrientation to = UIApplication::sharedApplication().statusBarOrientation();
        CGFloat bar = UIApplication::sharedApplication().statusBarFrame().size.height;
        if (to == UIInterfaceOrientationPortrait) area.origin.y += bar, area.size.height -= bar;
        else if (to == UIInterfaceOrientationPortraitUpsideDown) area.size.height -= bar;
        else if (to == UIInterfaceOrientationLandscapeRight) area.size.width -= bar;
        else area.origin.x += bar, area.size.width -= bar;
    }
    SWPlaceViewForInterface(view, area);
}

void SWInstallRotationObservers() {
    auto& center = NSNotificationCenter::defaultCenter();
    static auto* will = new NSObserverToken(
        center.addObserverForName(UIApplicationWillChangeStatusBarOrientationNotification, nullptr, willRotate));
    static auto* did = new NSObserverToken(
        center.addObserverForName(UIApplicationDidChangeStatusBarOrientationNotification, nullptr, didRotate));
    (void)will;
    (void)did;
    UIApplication::setInterfaceOrientationGate([](UIInterfaceOrientation orientation) {
        // From iOS 6 the application's own orientations bound the
        // controller's (below, the controller alone decides).
        if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_6_0 &&
            !(UIApplication::sharedApplication().supportedInterfaceOrientations() & (1u << orientation)))
            return false;
        UIViewController* c = decidingController();
        return !c || c->allowsInterfaceOrientation(orientation);
    });
}

bool UIViewController::allowsInterfaceOrientation(UIInterfaceOrientation orientation) const {
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_6_0) return shouldAutorotateToInterfaceOrientation(orientation);
    return shouldAutorotate() && (supportedInterfaceOrientations() & (1u << orientation)) != 0;
}

void UIViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, double duration) {
    passOn(*this, [&](UIViewController& c) { c.willRotateToInterfaceOrientation(orientation, duration); });
}

void UIViewController::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation, double duration) {
    passOn(*this, [&](UIViewController& c) { c.willAnimateRotationToInterfaceOrientation(orientation, duration); });
}

void UIViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation) {
    passOn(*this, [&](UIViewController& c) { c.didRotateFromInterfaceOrientation(fromOrientation); });
}

void UIViewController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
    passOn(*this, [&](UIViewController& c) { c.viewWillTransitionToSize(size, coordinator); }, true);
}
