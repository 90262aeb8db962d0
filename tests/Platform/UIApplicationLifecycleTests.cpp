// The application object's background tasks and private operations.
#include <gtest/gtest.h>

#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/SWClock.h"
#include "RunLoopPump.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIApplicationDelegate.h"

namespace {

// The shared application may hold tasks from other tests, so counts are checked relative to
// `before`.
TEST(UIApplicationBackgroundTasks, IdentifiersAreValidAndEndOnce) {
    UIApplication& application = UIApplication::sharedApplication();
    size_t before = application.backgroundTaskCount();
    UIBackgroundTaskIdentifier first = application.beginBackgroundTaskWithExpirationHandler(nullptr);
    UIBackgroundTaskIdentifier second = application.beginBackgroundTaskWithExpirationHandler(nullptr);
    EXPECT_NE(first, UIBackgroundTaskInvalid);
    EXPECT_NE(second, UIBackgroundTaskInvalid);
    EXPECT_NE(first, second);
    EXPECT_EQ(application.backgroundTaskCount(), before + 2);

    // Ending the invalid identifier, or one that was never handed out, leaves the count unchanged.
    application.endBackgroundTask(UIBackgroundTaskInvalid);
    application.endBackgroundTask(second + 1000);
    EXPECT_EQ(application.backgroundTaskCount(), before + 2);
    application.endBackgroundTask(first);
    // The second end of the same task changes nothing, so the count drops by one only.
    application.endBackgroundTask(first);
    EXPECT_EQ(application.backgroundTaskCount(), before + 1);
    application.endBackgroundTask(second);
    EXPECT_EQ(application.backgroundTaskCount(), before);
}

TEST(UIApplicationBackgroundTasks, ExpirationRunsEachHandlerInOrderAndEndsTheTasks) {
    UIApplication& application = UIApplication::sharedApplication();
    std::vector<int> ran;
    // The handler captures `first` by reference, so when it runs it reads the identifier assigned
    // on the next line.
    UIBackgroundTaskIdentifier first = 0;
    first = application.beginBackgroundTaskWithExpirationHandler([&] {
        ran.push_back(1);
        application.endBackgroundTask(first);  // a handler ends its own task
    });
    // This handler never ends its task, yet expiration still removes it and the count reaches
    // zero.
    application.beginBackgroundTaskWithExpirationHandler([&] { ran.push_back(2); });  // forgets to
    // The handlers run in the order their tasks began, so the first one ends its own task before
    // the second runs.
    application.expireBackgroundTasks();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(application.backgroundTaskCount(), 0u);
}

TEST(UIApplicationPrivateOperations, AnsweredOnlyWhileInstalled) {
    UIApplication& application = UIApplication::sharedApplication();
    // No handlers are installed yet, so neither operation is answered and the calls below have no
    // effect.
    EXPECT_FALSE(application.respondsToSuspend());
    EXPECT_FALSE(application.respondsToTerminateWithSuccess());
    application.suspend();  // not answered: nothing happens
    application.terminateWithSuccess();

    int suspended = 0, terminated = 0;
    application.setSuspendHandler([&] { ++suspended; });
    application.setTerminateWithSuccessHandler([&] { ++terminated; });
    EXPECT_TRUE(application.respondsToSuspend());
    EXPECT_TRUE(application.respondsToTerminateWithSuccess());
    application.suspend();
    application.terminateWithSuccess();
    // Each call reaches the handler, so two calls count two.
    application.terminateWithSuccess();
    EXPECT_EQ(suspended, 1);
    EXPECT_EQ(terminated, 2);
    // Clearing a handler with nullptr makes the operation unanswered again.
    application.setSuspendHandler(nullptr);
    application.setTerminateWithSuccessHandler(nullptr);
    EXPECT_FALSE(application.respondsToSuspend());
}

// Last in this process: the application stays in the background.
TEST(UIApplicationBackground, RunsWhileATaskIsHeldAndIsSuspendedWhenNoneIsLeft) {
    // Entering the background makes this delegate begin a task, which keeps the application
    // running until the task ends or expires.
    struct Delegate : UIApplicationDelegate {
        std::vector<std::string> calls;
        UIBackgroundTaskIdentifier task = UIBackgroundTaskInvalid;
        void applicationDidEnterBackground(UIApplication& application) override {
            calls.push_back("background");
            task = application.beginBackgroundTaskWithExpirationHandler([this] { calls.push_back("expired"); });
        }
    } delegate;
    // With a manual clock, the background allowance runs out only through the advances below.
    SWScopedManualClock clock;
    UIApplication& application = UIApplication::sharedApplication();
    application.setDelegate(&delegate);
    int suspensions = 0;
    application.setBackgroundSuspensionHandler([&] { ++suspensions; });
    auto token = NSNotificationCenter::defaultCenter().addObserverForName(
        UIApplicationDidEnterBackgroundNotification, nullptr,
        [&](const NSNotification&) { delegate.calls.push_back("notification"); });

    ASSERT_EQ(application.applicationState(), UIApplicationStateActive);
    application.enterBackground();
    // The second call repeats neither the delegate call nor the notification.
    application.enterBackground();  // once only
    EXPECT_EQ(application.applicationState(), UIApplicationStateBackground);
    // The delegate is called before observers of the notification.
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"background", "notification"}));
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(suspensions, 0);  // the task keeps it running

    // The system's allowance runs out: the task expires and, with none
    // left, the application is suspended, once.
    clock.advance(kSWBackgroundTimeAllowance - 1);
    // One second short of the allowance, the task has not expired.
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(suspensions, 0);
    // This step reaches the allowance: the task expires, its handler runs and, with no task left,
    // the application is suspended.
    clock.advance(1);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(delegate.calls.back(), "expired");
    EXPECT_EQ(application.backgroundTaskCount(), 0u);
    EXPECT_EQ(suspensions, 1);
    // A task begun and ended after suspension does not suspend the application again.
    UIBackgroundTaskIdentifier late = application.beginBackgroundTaskWithExpirationHandler(nullptr);
    application.endBackgroundTask(late);
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(suspensions, 1);

    // The delegate and counter are locals of this test, so they are removed before the shared
    // application can call them again.
    application.setBackgroundSuspensionHandler(nullptr);
    application.setDelegate(nullptr);
}

}  // namespace
