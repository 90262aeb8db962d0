#pragma once
// A blurred or dimmed layer over a whole window, faded in and out, kept
// upright while the interface turns, with a block run once it has gone. The
// activity HUD is one; the image preview another. A presenter is made for
// one showing: not presented, (present) fading in, shown, (dismiss) waiting
// dismissDelay, fading out, removed.
//
// Lifetimes: presenters are always held by std::shared_ptr. From present
// until the fade-out begins the class-wide set holds the presenter, so it
// outlives whoever made it; during the fade-out the animation's completion
// holds it. The window is not owned: the presenter keeps a weak reference
// and shows nothing once it has gone. Main thread only.

#include <functional>
#include <memory>
#include <set>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "View/SWVisualEffectView.h"
#include "View/Theming/SWColorScheme.h"

class SWFullScreenPresenter : public std::enable_shared_from_this<SWFullScreenPresenter> {
public:
    // Light (blur style 1) or dark (2), over the window, or over the top
    // window when it is null. Turns the layer to the status bar's
    // orientation at once and follows its later changes.
    SWFullScreenPresenter(bool lightStyle, UIWindow* window);
    explicit SWFullScreenPresenter(bool lightStyle) : SWFullScreenPresenter(lightStyle, nullptr) {}
    SWFullScreenPresenter() : SWFullScreenPresenter(true, nullptr) {}
    virtual ~SWFullScreenPresenter();
    SWFullScreenPresenter(const SWFullScreenPresenter&) = delete;
    SWFullScreenPresenter& operator=(const SWFullScreenPresenter&) = delete;

    bool lightStyle() const { return lightStyle_; }
    // The covered window; null once it has gone (or when there was none).
    UIWindow* window() const;
    // The layer, framed to the window's bounds; subclasses add their views.
    const std::shared_ptr<SWVisualEffectView>& contentView();

    // Seconds of each fade (0.3) and of the wait before the fade-out (0).
    double fadeDuration() const { return fadeDuration_; }
    void setFadeDuration(double duration) { fadeDuration_ = duration; }
    double dismissDelay() const { return dismissDelay_; }
    void setDismissDelay(double delay) { dismissDelay_ = delay; }
    // Runs once the layer has been removed.
    void setOnDismiss(std::function<void()> block) { onDismiss_ = std::move(block); }

    bool isPresented() const { return presented_; }
    bool isAnimating() const { return animating_; }

    void present();
    // Nothing when not presented; during a fade it tries again after half
    // a fade's time.
    void dismiss();

    // ---- hooks for subclasses, empty here
    // The content view is on the window, still invisible.
    virtual void willPresent() {}
    // Before the fade-out.
    virtual void willDismiss() {}
    // Inside the rotation's update, with the layer's new size.
    virtual void rotationAnimationsWithRotatedSize(CGSize size) {}

    // The will-change-status-bar-orientation handler.
    void handleAutorotation(const NSNotification& notification);
    void rotateToInterfaceOrientation(UIInterfaceOrientation orientation, bool animated);

    // The colour scheme the presenters' styles come from: a default scheme
    // until the theming engine installs its own.
    static std::shared_ptr<SWColorScheme> SW_colorScheme();
    static void setSW_colorScheme(std::shared_ptr<SWColorScheme> scheme);

    // The presenters being shown.
    static std::set<std::shared_ptr<SWFullScreenPresenter>>& presenters();

private:
    bool lightStyle_;
    std::weak_ptr<UIView> window_;
    std::shared_ptr<SWVisualEffectView> contentView_;
    double fadeDuration_ = 0.3;
    double dismissDelay_ = 0;
    std::function<void()> onDismiss_;
    bool presented_ = false;
    bool animating_ = false;
    NSObserverToken rotationObserver_;
};
