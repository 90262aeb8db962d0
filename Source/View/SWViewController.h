#pragma once
// The base of every screen of the touch interface. It fixes what all screens
// share:
// - the title (the application's name) and the localized back and edit
//   buttons, set again whenever the user language changes (localize);
// - content insets that keep a scrolling root view clear of a translucent
//   navigation bar, the tab bar, the ad banner and the keyboard, following
//   the banner and keyboard states while the screen shows;
// - one-shot appearance callbacks: each runs once at its moment and is
//   cleared (also when it set a new one while running);
// - the rotation hooks and the process-wide autorotation switch.
//
// Hooks (handleRotation, handleAnimatedRotationWithDuration, localize) are
// plain virtual functions; overrides call the base first. Held by
// std::shared_ptr like every controller. Main thread only.

#include <functional>
#include <memory>

#include "Ads/SWAdBannerState.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIViewController.h"
#include "View/SWKeyboardListener.h"

class SWImageCache;

class SWViewController : public UIViewController {
public:
    using Callback = std::function<void()>;

    SWViewController();
    ~SWViewController() override;

    // YES from viewWillAppear to viewDidDisappear.
    bool isViewVisible() const { return viewVisible_; }

    // One-shot callbacks: each runs at its moment and is then cleared.
    void setWillAppearCallback(Callback callback) { willAppearCallback_ = std::move(callback); }
    void setDidAppearCallback(Callback callback) { didAppearCallback_ = std::move(callback); }
    void setWillDisappearCallback(Callback callback) { willDisappearCallback_ = std::move(callback); }
    void setDidDisappearCallback(Callback callback) { didDisappearCallback_ = std::move(callback); }
    const Callback& willAppearCallback() const { return willAppearCallback_; }
    const Callback& didAppearCallback() const { return didAppearCallback_; }
    const Callback& willDisappearCallback() const { return willDisappearCallback_; }
    const Callback& didDisappearCallback() const { return didDisappearCallback_; }

    // Injected by the composition root. Without a banner state no banner
    // takes room; without a keyboard state the keyboard is not followed.
    // The process's keyboard listener is never destroyed: hand it over as a
    // non-owning pointer (std::shared_ptr<SWKeyboardState>(std::shared_ptr<void>(), &listener)).
    const std::shared_ptr<SWAdBannerState>& adBannerListener() const { return adBannerListener_; }
    void setAdBannerListener(std::shared_ptr<SWAdBannerState> listener) { adBannerListener_ = std::move(listener); }
    const std::shared_ptr<SWKeyboardState>& keyboardListener() const { return keyboardListener_; }
    void setKeyboardListener(std::shared_ptr<SWKeyboardState> listener) { keyboardListener_ = std::move(listener); }
    // For the screens that show application icons; never read here.
    const std::shared_ptr<SWImageCache>& imageCache() const { return imageCache_; }
    void setImageCache(std::shared_ptr<SWImageCache> cache) { imageCache_ = std::move(cache); }

    // ---- hooks
    // Sets every text from the localization keys: here the back button's
    // title. Runs at the end of viewDidLoad and on every change of the user
    // language for the controller's whole life.
    virtual void localize();
    // A rotation or size change has finished.
    virtual void handleRotation() {}
    // A rotation or size change begins, taking duration seconds.
    virtual void handleAnimatedRotationWithDuration(double duration) {}

    // ---- editing
    // Retitles the edit button item with the localized "DONE" or "EDIT".
    void setEditing(bool editing, bool animated) override;
    using UIViewController::setEditing;
    void toggleEditing();

    // ---- insets
    // The part of the view a translucent navigation bar covers (iOS 7 on).
    CGFloat topInset();
    // The part the keyboard covers while it shows; otherwise the tab bar or
    // the safe area (iOS 7 on), plus the banner while it shows.
    CGFloat bottomInset();
    UIEdgeInsets dynamicInsets();
    // Gives a scrolling root view the insets (0.2 s animation when asked);
    // any other root view is left alone.
    void updateViewInsetsAnimated(bool animated);
    // The state notifications' handlers.
    void adBannerWillChangeState();
    void keyboardWillChangeState();

    // ---- the platform's calls
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    UIStatusBarStyle preferredStatusBarStyle() const override;
    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
    void viewWillTransitionToSize(CGSize size, UIViewControllerTransitionCoordinator& coordinator) override;
    // Below iOS 8 the platform tells of a rotation through these two (the
    // builds for iOS 4 to 7 meet only them): the same hooks follow, the
    // animated one as the rotation's animation is set up, handleRotation
    // once it has ended.
    void willAnimateRotationToInterfaceOrientation(UIInterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation fromOrientation) override;
    // Below iOS 6 the question is asked per orientation: every one while
    // the process-wide switch is on, portrait alone otherwise.
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) const override;

private:
    // Runs a one-shot callback and clears it: a callback set by the one
    // running goes with it.
    void runOnce(Callback& slot);

    bool viewVisible_ = false;
    Callback willAppearCallback_;
    Callback didAppearCallback_;
    Callback willDisappearCallback_;
    Callback didDisappearCallback_;
    std::shared_ptr<SWAdBannerState> adBannerListener_;
    std::shared_ptr<SWKeyboardState> keyboardListener_;
    std::shared_ptr<SWImageCache> imageCache_;
    NSObserverToken localizationObserver_;
    NSObserverToken bannerObserver_;
    NSObserverToken keyboardObserver_;
};
