#pragma once
// The application object. So far it holds the status bar's orientation,
// which the screen and the views read; the rest of the application object
// joins it here.

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>

class UIApplicationDelegate;

// Background tasks: identifiers the application object hands out; the
// invalid one is never handed out and ending it does nothing.
using UIBackgroundTaskIdentifier = unsigned long;
inline constexpr UIBackgroundTaskIdentifier UIBackgroundTaskInvalid = 0;

enum UIInterfaceOrientation : int {
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeRight = 3,  // home button on the right
    UIInterfaceOrientationLandscapeLeft = 4,   // home button on the left
};

inline bool UIInterfaceOrientationIsPortrait(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown;
}

inline bool UIInterfaceOrientationIsLandscape(UIInterfaceOrientation orientation) {
    return orientation == UIInterfaceOrientationLandscapeLeft || orientation == UIInterfaceOrientationLandscapeRight;
}

class UIApplication {
public:
    // The process's application object; never destroyed.
    static UIApplication& sharedApplication();

    // Portrait until the interface turns.
    UIInterfaceOrientation statusBarOrientation() const { return statusBarOrientation_.load(); }
    void setStatusBarOrientation(UIInterfaceOrientation orientation) { statusBarOrientation_.store(orientation); }

    // ---- delegate, background tasks, idle timer, suspend and terminate
    // (UIApplicationLifecycle.cpp). Safe from any thread.

    // The delegate is not owned: its owner (the application's run, or a
    // test) sets it and clears it before the delegate goes away.
    UIApplicationDelegate* delegate() const { return delegate_.load(); }
    void setDelegate(UIApplicationDelegate* delegate) { delegate_.store(delegate); }

    // Asks to keep running in the background until the task is ended. The
    // expiration handler runs when background time is up (expire below);
    // it is never called from within this call. Identifiers count up from 1.
    UIBackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    // Ends a task; an unknown or invalid identifier does nothing.
    void endBackgroundTask(UIBackgroundTaskIdentifier identifier);
    // The tasks begun and not ended yet.
    size_t backgroundTaskCount() const;
    // Background time is up: every running task's expiration handler runs
    // on the calling thread, in the order the tasks were begun. A handler
    // is expected to end its task; a task it leaves running is ended after.
    void expireBackgroundTasks();

    bool isIdleTimerDisabled() const { return idleTimerDisabled_.load(); }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_.store(disabled); }

    // The private operations to suspend the application (as the home button
    // does) and to terminate it with success. The object answers them only
    // while a handler is installed: the application's run installs them, and
    // a process without the touch application (the command line) has none.
    bool respondsToSuspend() const;
    void suspend();
    bool respondsToTerminateWithSuccess() const;
    void terminateWithSuccess();
    void setSuspendHandler(std::function<void()> handler);
    void setTerminateWithSuccessHandler(std::function<void()> handler);

private:
    UIApplication() = default;
    std::function<void()> handlerCopy(const std::function<void()>& handler) const;

    std::atomic<UIApplicationDelegate*> delegate_{nullptr};
    std::atomic<bool> idleTimerDisabled_{false};
    mutable std::mutex lifecycleMutex_;  // guards the members below
    UIBackgroundTaskIdentifier lastBackgroundTask_ = UIBackgroundTaskInvalid;
    std::map<UIBackgroundTaskIdentifier, std::function<void()>> backgroundTasks_;
    std::function<void()> suspendHandler_;
    std::function<void()> terminateHandler_;

    std::atomic<UIInterfaceOrientation> statusBarOrientation_{UIInterfaceOrientationPortrait};
};
