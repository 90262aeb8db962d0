// Rotation: the interface turns only where the controller on top allows it
// (asked as the system version asks), and the controllers are told as
// their generation expects: from iOS 8 a size transition with a
// coordinator (the windows take the new screen bounds), below it the
// will/will-animate/did callbacks while the controllers turn their views
// inside the upright windows.
#include <cmath>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace {

bool modernRotation() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0; }

// The root controllers of the visible windows, with their views in them.
std::vector<std::shared_ptr<UIViewController>> rootControllers() {
    std::vector<std::shared_ptr<UIViewController>> list;
    for (UIWindow* window : UIApplication::sharedApplication().windows()) {
        auto root = window->rootViewController();
        if (root && !window->isHidden() && root->isViewLoaded() && root->viewIfLoaded()->window() == window)
            list.push_back(root);
    }
    return list;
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
    for (auto& root : rootControllers()) root->willRotateToInterfaceOrientation(to, duration);
}

void didRotate(const NSNotification& note) {
    UIInterfaceOrientation from = orientationIn(note);
    UIInterfaceOrientation to = UIApplication::sharedApplication().statusBarOrientation();
    double duration = UIApplication::sharedApplication().statusBarOrientationAnimationDuration();
    if (modernRotation()) {
        auto coordinator = std::move(sizeTransition());
        sizeTransition().reset();
        if (!coordinator) return;
        UIView::animateWithDuration(
            duration, [&] { coordinator->runAnimations(); }, [coordinator](bool) { coordinator->runCompletions(); });
        return;
    }
    // The windows stay upright: each controller's view at the top of a
    // window turns within it.
    auto roots = rootControllers();
    UIView::animateWithDuration(
        duration,
        [&] {
            for (auto& root : roots) {
                UIWindow* window = root->viewIfLoaded()->window();
                CGRect area = window->bounds();
                if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0) {
                    // The status bar's strip along the new top edge stays free.
                    CGFloat bar = UIApplication::sharedApplication().statusBarFrame().size.height;
                    if (to == UIInterfaceOrientationPortrait) area.origin.y += bar, area.size.height -= bar;
                    else if (to == UIInterfaceOrientationPortraitUpsideDown) area.size.height -= bar;
                    else if (to == UIInterfaceOrientationLandscapeRight) area.size.width -= bar;
                    else area.origin.x += bar, area.size.width -= bar;
                }
                CGSize size = UIInterfaceOrientationIsLandscape(to) ? CGSizeMake(area.size.height, area.size.width)
                                                                     : area.size;
                std::vector<UIViewController*> chain{root.get()};
                while (auto* next = chain.back()->presentedViewController()) chain.push_back(next);
                for (auto* c : chain) {
                    UIView* view = c->viewIfLoaded();
                    if (!view || view->window() != window) continue;
                    view->setTransform(CGAffineTransformMakeRotation(angleFor(to)));
                    view->setBounds(CGRectMake(0, 0, size.width, size.height));
                    view->setCenter({CGRectGetMidX(area), CGRectGetMidY(area)});
                }
                root->willAnimateRotationToInterfaceOrientation(to, duration);
            }
        },
        [roots, from](bool) {
            for (auto& root : roots) root->didRotateFromInterfaceOrientation(from);
        });
}

// What goes on from a controller: the children on screen, then what it
// presents.
template <class F>
void passOn(const UIViewController& controller, F f) {
    for (auto& child : controller.childViewControllers())
        if (child->isViewLoaded() && child->viewIfLoaded()->window()) f(*child);
    if (controller.parentViewController() == nullptr)
        if (auto* presented = controller.presentedViewController()) f(*presented);
}

}  // namespace

void SWInstallRotationObservers() {
    auto& center = NSNotificationCenter::defaultCenter();
    static auto* will = new NSObserverToken(
        center.addObserverForName(UIApplicationWillChangeStatusBarOrientationNotification, nullptr, willRotate));
    static auto* did = new NSObserverToken(
        center.addObserverForName(UIApplicationDidChangeStatusBarOrientationNotification, nullptr, didRotate));
    (void)will;
    (void)did;
    UIApplication::setInterfaceOrientationGate([](UIInterfaceOrientation orientation) {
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
    passOn(*this, [&](UIViewController& c) { c.viewWillTransitionToSize(size, coordinator); });
}
