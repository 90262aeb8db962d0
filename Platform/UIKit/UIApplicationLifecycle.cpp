// The application object's delegate, background tasks and private suspend
// and terminate operations (declared in UIApplication.h).
#include <vector>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIApplicationDelegate.h"

// Identifiers come from a counter that is only ever increased; if it ever lands on
// UIBackgroundTaskInvalid, that value is skipped so no task gets the identifier that means "no
// task".
UIBackgroundTaskIdentifier UIApplication::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> guard(lifecycleMutex_);
    UIBackgroundTaskIdentifier identifier = ++lastBackgroundTask_;
    if (identifier == UIBackgroundTaskInvalid) identifier = ++lastBackgroundTask_;
    backgroundTasks_.emplace(identifier, std::move(handler));
    return identifier;
}

// A task already ended, or one that expireBackgroundTasks ends after its handler ended it, is
// simply not found again.
void UIApplication::endBackgroundTask(UIBackgroundTaskIdentifier identifier) {
    {
        std::lock_guard<std::mutex> guard(lifecycleMutex_);
        backgroundTasks_.erase(identifier);
    }
    // Tasks end on any thread; the system looks at the application on the
    // main thread.
    if (applicationState() == UIApplicationStateBackground)
        dispatch_async(dispatch_get_main_queue(), [this] { suspendInBackgroundIfIdle(); });
}

// Leaving early on a second call means the delegate, the notification and the expiry timer happen
// once each time the application goes to the background.
void UIApplication::enterBackground() {
    if (applicationState() == UIApplicationStateBackground) return;
    applicationState_.store(UIApplicationStateBackground);
    if (UIApplicationDelegate* d = delegate()) d->applicationDidEnterBackground(*this);
    NSNotificationCenter::defaultCenter().postNotificationName(UIApplicationDidEnterBackgroundNotification);
    NSRunLoop::mainRunLoop().addTimer(
        NSTimer::timerWithTimeInterval(kSWBackgroundTimeAllowance, false, [this](NSTimer&) { expireBackgroundTasks(); }),
        NSDefaultRunLoopMode);
    // With no tasks open this suspends at once; otherwise the last endBackgroundTask or the
    // timer's expiry does it.
    suspendInBackgroundIfIdle();
}

void UIApplication::setBackgroundSuspensionHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> guard(lifecycleMutex_);
    backgroundSuspensionHandler_ = std::move(handler);
    // Clearing the flag lets the new handler run once more on a later idle background.
    backgroundSuspensionDone_ = false;
}

// The flag is set under the lock, so two threads that find the application idle cannot both run
// the handler. The handler is called after the lock is released because it may call back into this
// object.
void UIApplication::suspendInBackgroundIfIdle() {
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> guard(lifecycleMutex_);
        if (applicationState_.load() != UIApplicationStateBackground || !backgroundTasks_.empty() ||
            backgroundSuspensionDone_)
            return;
        backgroundSuspensionDone_ = true;
        handler = backgroundSuspensionHandler_;
    }
    if (handler) handler();
}

size_t UIApplication::backgroundTaskCount() const {
    std::lock_guard<std::mutex> guard(lifecycleMutex_);
    return backgroundTasks_.size();
}

// Working from a copy lets handlers call endBackgroundTask, which takes the lock. Ending each task
// in turn empties the set, so the suspension follows once the last one is done.
void UIApplication::expireBackgroundTasks() {
    std::vector<std::pair<UIBackgroundTaskIdentifier, std::function<void()>>> expiring;
    {
        std::lock_guard<std::mutex> guard(lifecycleMutex_);
        expiring.assign(backgroundTasks_.begin(), backgroundTasks_.end());
    }
    // Handlers end their tasks through this object, so they run unlocked.
    for (auto& [identifier, handler] : expiring) {
        if (handler) handler();
        endBackgroundTask(identifier);
    }
}

// The copy is taken under the lock and returned, so the caller can run it with no lock held.
std::function<void()> UIApplication::handlerCopy(const std::function<void()>& handler) const {
    std::lock_guard<std::mutex> guard(lifecycleMutex_);
    return handler;
}

// A handler runs unlocked: it may well ask the application object again.
bool UIApplication::respondsToSuspend() const { return static_cast<bool>(handlerCopy(suspendHandler_)); }

void UIApplication::suspend() {
    if (auto handler = handlerCopy(suspendHandler_)) handler();
}

bool UIApplication::respondsToTerminateWithSuccess() const { return static_cast<bool>(handlerCopy(terminateHandler_)); }

void UIApplication::terminateWithSuccess() {
    if (auto handler = handlerCopy(terminateHandler_)) handler();
}

void UIApplication::setSuspendHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> guard(lifecycleMutex_);
    suspendHandler_ = std::move(handler);
}

void UIApplication::setTerminateWithSuccessHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> guard(lifecycleMutex_);
    terminateHandler_ = std::move(handler);
}
