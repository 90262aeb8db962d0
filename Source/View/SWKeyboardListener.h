#pragma once
// The one keyboard listener of the process. It follows the platform's
// keyboard-will-show and will-hide notifications for the whole life of the
// process and keeps whether the keyboard is up and where it will be (in
// screen coordinates), so that view controllers keep their content above
// it: they observe "SWKeyboardStateNotification" while they show and read
// the listener. The listener is made when its class is loaded
// (SWKeyboardListener+Load.cpp), so it has seen every keyboard since.
// Main thread only: the keyboard's notifications arrive there and the
// listener's own is posted synchronously.

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSNotificationCenter.h"

// Posted after every change the listener takes from the keyboard, with the
// listener (as SWKeyboardListener) as the object and no user information.
inline constexpr const char* SWKeyboardStateNotification = "SWKeyboardStateNotification";

// What view controllers read of the keyboard.
class SWKeyboardState {
public:
    virtual ~SWKeyboardState() = default;
    // Where the keyboard is, or was last, in screen coordinates.
    virtual CGRect keyboardFrame() const = 0;
    virtual bool keyboardVisible() const = 0;
};

class SWKeyboardListener : public SWKeyboardState {
public:
    // Made once, on first request, and never destroyed.
    static SWKeyboardListener& sharedInstance();

    CGRect keyboardFrame() const override { return keyboardFrame_; }
    void setKeyboardFrame(CGRect frame) { keyboardFrame_ = frame; }
    bool keyboardVisible() const override { return keyboardVisible_; }
    void setKeyboardVisible(bool visible) { keyboardVisible_ = visible; }

    SWKeyboardListener(const SWKeyboardListener&) = delete;
    SWKeyboardListener& operator=(const SWKeyboardListener&) = delete;

private:
    SWKeyboardListener();
    ~SWKeyboardListener() override = default;
    // Takes the notification's end frame and the visibility, then tells
    // the observers.
    void keyboardWillChange(const NSNotification& notification, bool visible);

    bool keyboardVisible_ = false;
    CGRect keyboardFrame_ = CGRectZero;
    NSObserverToken willShow_;
    NSObserverToken willHide_;
};
