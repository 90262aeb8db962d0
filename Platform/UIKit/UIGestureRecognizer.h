#pragma once
// Gesture recognizers: watch the touches that reach their view (and its
// subviews) before the views do, and send their actions as they recognize.
// The window feeds them (UIWindow+Events.cpp). A recognizer is held by its
// view; its view is a raw pointer the view clears.

#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/UIActionToken.h"
#include "UIKit/UIEvent.h"

class UIView;

enum UIGestureRecognizerState : int {
    UIGestureRecognizerStatePossible,
    UIGestureRecognizerStateBegan,
    UIGestureRecognizerStateChanged,
    UIGestureRecognizerStateEnded,
    UIGestureRecognizerStateCancelled,
    UIGestureRecognizerStateFailed,
    UIGestureRecognizerStateRecognized = UIGestureRecognizerStateEnded,
};

class UIGestureRecognizer : public std::enable_shared_from_this<UIGestureRecognizer> {
public:
    using Action = std::function<void(UIGestureRecognizer& recognizer)>;
    virtual ~UIGestureRecognizer() = default;

    // The action runs at every change of state that the recognizer reports
    // (began, changed, ended or recognized, cancelled) for as long as the
    // token lives.
    [[nodiscard]] UIActionToken addTarget(Action action);

    UIGestureRecognizerState state() const { return state_; }
    UIView* view() const { return view_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Whether the view gets its touches cancelled once the gesture is
    // recognized (YES by default).
    bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
    void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
    // Where the touches are (their centre), in the view's coordinates.
    CGPoint locationInView(const UIView* view) const;
    unsigned long numberOfTouches() const { return touches_.size(); }

    // ---- fed by the window, and by the view that holds it
    void handleTouchesBegan(const std::set<UITouch*>& touches, UIEvent* event);
    void handleTouchesMoved(const std::set<UITouch*>& touches, UIEvent* event);
    void handleTouchesEnded(const std::set<UITouch*>& touches, UIEvent* event);
    void handleTouchesCancelled(const std::set<UITouch*>& touches, UIEvent* event);
    // Back to possible, once the touches of a gesture are all gone.
    void resetIfDone();
    void setViewInternal(UIView* view) { view_ = view; }
    // Fed before the recognizers of the views under it, and keeps them from
    // a gesture it has taken (an edge pan).
    virtual bool takesPrecedence() const { return false; }
    bool isRecognizing() const {
        return state_ == UIGestureRecognizerStateBegan || state_ == UIGestureRecognizerStateChanged ||
               state_ == UIGestureRecognizerStateEnded;
    }

protected:
    UIGestureRecognizer() = default;
    virtual void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) {}
    virtual void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) {}
    virtual void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) {}
    virtual void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event);
    virtual void reset() {}
    // Moves to a state and, for the states that report, sends the actions.
    void setState(UIGestureRecognizerState state);
    const std::set<UITouch*>& touches() const { return touches_; }

private:
    struct Registration : UIActionToken::Entry {
        Action action;
    };
    UIGestureRecognizerState state_ = UIGestureRecognizerStatePossible;
    UIView* view_ = nullptr;
    bool enabled_ = true;
    bool cancelsTouchesInView_ = true;
    std::set<UITouch*> touches_;
    std::vector<std::shared_ptr<Registration>> actions_;
};
