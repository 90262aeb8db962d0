/*
 * Builds each screen's title and localized back button, and subscribes once to language changes.
 * It also computes top and bottom insets from the navigation bar, keyboard, tab bar, safe area and
 * banner, and pushes them onto a scrolling root view. viewWillAppear subscribes to the banner and
 * keyboard notifications and applies their current state; viewWillDisappear drops those
 * subscriptions again. The four appearance callbacks each pass through runOnce at the end of their
 * platform call. The older rotation calls and the newer size-transition call both lead to the same
 * two rotation hooks.
 */
#include "View/SWViewController.h"

#include <algorithm>

#include "Categories/UIBarButtonItem+SWCompatibility.h"
#include "Categories/UIViewController+SWAutorotation.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFoundationVersion.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITabBarController.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

constexpr double kInsetAnimationDuration = 0.2;

// Falls back to kSWBundleDisplayName when the info dictionary has no CFBundleDisplayName or holds
// something other than a string there.
std::string displayName() {
    const PlistValue* name = NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleDisplayName");
    return name && name->isString() ? name->stringValue() : kSWBundleDisplayName;
}

}  // namespace

SWViewController::SWViewController() {
    navigationItem().setTitle(displayName());
    navigationItem().setBackBarButtonItem(
        std::make_shared<UIBarButtonItem>(SWLocalizedString("BACK"), UIBarButtonItemSWCompatibility::SWNormalStyle()));
    // The block may come while the controller is going (its token goes with
    // it, but not before the destructor has begun): it keeps the controller
    // alive through the call, and does nothing once that is no longer
    // possible.
    localizationObserver_ = NSNotificationCenter::defaultCenter().addObserverForName(
        SWLocalizationNotification, nullptr, [this](const NSNotification&) {
            auto self = weak_from_this().lock();
            if (self) localize();
        });
    setModalPresentationStyle(UIModalPresentationFullScreen);
}

SWViewController::~SWViewController() = default;

void SWViewController::localize() {
    // A screen that replaced or removed the back item keeps it as it is; only an existing item is
    // retitled.
    if (const auto& back = navigationItem().backBarButtonItem()) back->setTitle(SWLocalizedString("BACK"));
}

void SWViewController::setEditing(bool editing, bool animated) {
    UIViewController::setEditing(editing, animated);
    // The retitle runs outside any animation, so the button's text swaps at once even when the
    // editing change itself is animated.
    UIView::performWithoutAnimation([&] { editButtonItem()->setTitle(SWLocalizedString(editing ? "DONE" : "EDIT")); });
}

void SWViewController::toggleEditing() { setEditing(!isEditing(), true); }

// ---- insets

CGFloat SWViewController::topInset() {
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0) return 0;
    UINavigationController* navigation = navigationController();
    if (!navigation) return 0;
    UINavigationBar* bar = navigation->navigationBar();
    // The bar's bottom edge also covers the status bar above it: a bar at y 20 with height 44
    // gives 64. An opaque bar gives 0.
    return bar && bar->isTranslucent() ? CGRectGetMaxY(bar->frame()) : 0;
}

CGFloat SWViewController::bottomInset() {
    std::shared_ptr<UIView> root = view();
    // The keyboard's frame is in window coordinates (nullptr). Only the part that overlaps the
    // root view counts: 216 points of keyboard over the view give 216, and a keyboard outside the
    // view gives 0.
    if (keyboardListener_ && keyboardListener_->keyboardVisible()) {
        // Only the keyboard counts then: the banner sits below it.
        CGRect keyboard = root->convertRectFromView(keyboardListener_->keyboardFrame(), nullptr);
        CGRect overlap = CGRectIntersection(keyboard, root->bounds());
        return CGRectIsEmpty(overlap) ? 0 : overlap.size.height;
    }
    CGFloat inset = 0;
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0) {
        CGFloat tabBar = 0;
        if (UITabBarController* tabs = tabBarController(); tabs && tabs->tabBar()->isTranslucent())
            tabBar = tabs->tabBar()->frame().size.height;
        CGFloat safeArea = UIView::respondsToSafeAreaInsets() ? root->safeAreaInsets().bottom : 0;
        // The larger of the two is taken, not their sum: a 49-point translucent tab bar and a
        // 34-point safe area give 49.
        inset = std::max(tabBar, safeArea);
    }
    // The banner is added on every system version, on top of the tab bar or safe area value.
    if (adBannerListener_ && adBannerListener_->bannerIsVisible()) inset += adBannerListener_->bannerHeight();
    return inset;
}

UIEdgeInsets SWViewController::dynamicInsets() { return UIEdgeInsetsMake(topInset(), 0, bottomInset(), 0); }

void SWViewController::updateViewInsetsAnimated(bool animated) {
    // viewIfLoaded avoids loading the view just to set insets, so a controller without a loaded
    // view, or whose root view is not a scroll view, changes nothing.
    auto* scroll = dynamic_cast<UIScrollView*>(viewIfLoaded());
    if (!scroll) return;
    UIEdgeInsets insets = dynamicInsets();
    // The insets are computed before the animation starts. Content and scroll indicators get the
    // same values.
    auto apply = [scroll, insets] {
        scroll->setContentInset(insets);
        scroll->setScrollIndicatorInsets(insets);
    };
    if (animated)
        UIView::animateWithDuration(kInsetAnimationDuration, apply);
    else
        apply();
}

// Animates only while the screen shows; a hidden screen takes the new insets at once.
void SWViewController::adBannerWillChangeState() { updateViewInsetsAnimated(viewVisible_); }

void SWViewController::keyboardWillChangeState() { updateViewInsetsAnimated(viewVisible_); }

// ---- the platform's calls

void SWViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Turning off the system's own inset adjustment keeps it from adding to the insets set by
    // updateViewInsetsAnimated.
    if (auto* scroll = dynamic_cast<UIScrollView*>(viewIfLoaded())) {
        // The insets are this class's business alone.
        if (UIScrollView::respondsToContentInsetAdjustmentBehavior())
            scroll->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        if (UIScrollView::respondsToAutomaticallyAdjustsScrollIndicatorInsets())
            scroll->setAutomaticallyAdjustsScrollIndicatorInsets(false);
    }
    editButtonItem()->setPossibleTitles({SWLocalizedString("EDIT"), SWLocalizedString("DONE")});
    // Gives the edit button its "EDIT" title from the start.
    setEditing(false, false);
    localize();
}

void SWViewController::viewWillAppear(bool animated) {
    UIViewController::viewWillAppear(animated);
    viewVisible_ = true;
    auto& centre = NSNotificationCenter::defaultCenter();
    // The observer blocks hold only a weak reference, so a subscription never keeps the controller
    // alive.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    if (adBannerListener_) {
        // Applies the current state at once, because the notification only arrives on a later
        // change.
        adBannerWillChangeState();
        bannerObserver_ = centre.addObserverForName(kSWAdBannerStateNotification, nullptr, [weak](const NSNotification&) {
            if (auto self = std::static_pointer_cast<SWViewController>(weak.lock())) self->adBannerWillChangeState();
        });
    }
    if (keyboardListener_) {
        keyboardWillChangeState();
        keyboardObserver_ = centre.addObserverForName(SWKeyboardStateNotification, nullptr, [weak](const NSNotification&) {
            if (auto self = std::static_pointer_cast<SWViewController>(weak.lock())) self->keyboardWillChangeState();
        });
    }
    // Before iOS 7 the application sets the status bar's style itself.
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0)
        UIApplication::sharedApplication().setStatusBarStyle(preferredStatusBarStyle(), true);
    runOnce(willAppearCallback_);
}

void SWViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    runOnce(didAppearCallback_);
}

void SWViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // Undoes viewWillAppear's subscriptions, so a hidden screen stops following the banner and
    // keyboard until it appears again.
    bannerObserver_.reset();
    keyboardObserver_.reset();
    runOnce(willDisappearCallback_);
}

void SWViewController::viewDidDisappear(bool animated) {
    UIViewController::viewDidDisappear(animated);
    viewVisible_ = false;
    // Leaving the screen always ends editing, without animation.
    setEditing(false, false);
    runOnce(didDisappearCallback_);
}

void SWViewController::runOnce(Callback& slot) {
    if (!slot) return;
    // The callback may let go of the last owner of this controller.
    auto keep = weak_from_this().lock();
    // Runs a copy, so a callback that assigns a new one to its own slot does not destroy the
    // function that is still executing.
    Callback running = slot;
    running();
    // Cleared after the run, which also discards any callback set during it.
    slot = nullptr;
}

UIStatusBarStyle SWViewController::preferredStatusBarStyle() const {
    return static_cast<UIStatusBarStyle>(UIColorSWColorScheme::generalStatusBarStyle());
}

bool SWViewController::shouldAutorotate() const { return UIViewControllerSWAutorotation::autorotationEnabled(); }

// Every orientation is declared; shouldAutorotate decides whether the view actually turns.
unsigned SWViewController::supportedInterfaceOrientations() const { return UIInterfaceOrientationMaskAll; }

bool SWViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const {
    return UIViewControllerSWAutorotation::allowsOrientation(orientation);
}

void SWViewController::willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation, double duration) {
    UIViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    handleAnimatedRotationWithDuration(duration);
}

void SWViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation) {
    UIViewController::didRotateFromInterfaceOrientation(fromOrientation);
    handleRotation();
}

void SWViewController::viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) {
    UIViewController::viewWillTransitionToSize(size, coordinator);
    // Inside the turn's animation, as the older systems' will-animate call
    // comes: the bars have their new sizes there (a turned phone's are
    // lower, without the status bar).
    std::weak_ptr<UIResponder> weak = weak_from_this();
    // The duration is read now and captured by value, so the animation block does not need the
    // coordinator for it.
    const double duration = coordinator.transitionDuration();
    coordinator.animateAlongsideTransition(
        [weak, duration](UIViewControllerTransitionCoordinator&) {
            if (auto self = std::static_pointer_cast<SWViewController>(weak.lock())) self->handleAnimatedRotationWithDuration(duration);
        },
        [weak](UIViewControllerTransitionCoordinator&) {
            // The completion block reports the end of the size change through the same hook as
            // didRotateFromInterfaceOrientation.
            if (auto self = std::static_pointer_cast<SWViewController>(weak.lock())) self->handleRotation();
        });
}
