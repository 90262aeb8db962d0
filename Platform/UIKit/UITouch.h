#pragma once
// One finger on the screen, from touching down to lifting (or being
// cancelled). The window that takes the touch fills it in; views read where
// it is. The view and window are not owned: a touch lives only while its
// event is delivered, and the window that delivers it drops the touch when
// either goes.

#include <memory>

#include "CoreGraphics/CGGeometry.h"
#include "QuartzCore/CAAnimation.h"

class UIView;
class UIWindow;

enum UITouchPhase : int {
    UITouchPhaseBegan,
    UITouchPhaseMoved,
    UITouchPhaseStationary,
    UITouchPhaseEnded,
    UITouchPhaseCancelled,
};

class UITouch {
public:
    UITouchPhase phase() const { return phase_; }
    // Taps in quick succession at one place count up from 1.
    unsigned long tapCount() const { return tapCount_; }
    CFTimeInterval timestamp() const { return timestamp_; }
    UIView* view() const { return view_.lock().get(); }
    UIWindow* window() const { return window_; }

    // Where the touch is and was, in the view's coordinates (nullptr: the
    // window's).
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;

    // ---- filled in by the window that delivers it
    void setPhase(UITouchPhase phase) { phase_ = phase; }
    void setTapCount(unsigned long count) { tapCount_ = count; }
    void setTimestamp(CFTimeInterval timestamp) { timestamp_ = timestamp; }
    void setView(const std::shared_ptr<UIView>& view) { view_ = view; }
    void setWindow(UIWindow* window) { window_ = window; }
    // Moves the touch to a point in window coordinates.
    void moveTo(CGPoint windowPoint) {
        previous_ = location_;
        location_ = windowPoint;
    }
    void setInitialLocation(CGPoint windowPoint) { previous_ = location_ = windowPoint; }

private:
    UITouchPhase phase_ = UITouchPhaseBegan;
    unsigned long tapCount_ = 1;
    CFTimeInterval timestamp_ = 0;
    std::weak_ptr<UIView> view_;
    UIWindow* window_ = nullptr;
    CGPoint location_;
    CGPoint previous_;
};
