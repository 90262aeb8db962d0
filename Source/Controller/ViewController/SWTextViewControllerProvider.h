#pragma once
// The one way other screens show the cleanup log: the cleanup runner after
// an analysis, the settings screen on request. Made once by the composition
// root with the process's keyboard listener, which every viewer it makes is
// given. When there is no log to show (or the type is unknown) it says so in
// an alert instead.
//
// Main thread only.

#include <memory>

#include "View/SWKeyboardListener.h"

class UIViewController;

enum SWTextViewControllerType : int {
    // From the settings screen: closing shows the screen again.
    SWTextViewControllerTypeLog = 1,
    // From the cleanup runner: closing also closes the runner under it.
    SWTextViewControllerTypeCleanupLog = 2,
};

class SWTextViewControllerProvider {
public:
    // Raises when there is no listener (a programming error).
    explicit SWTextViewControllerProvider(std::shared_ptr<SWKeyboardState> keyboardListener);

    const std::shared_ptr<SWKeyboardState>& keyboardListener() const { return keyboardListener_; }

    // Shows the viewer of the type over the controller, or the no-file
    // alert in it.
    void presentTextViewControllerOfType(int type, UIViewController& controller);

private:
    std::shared_ptr<SWKeyboardState> keyboardListener_;
};
