// The application object's background tasks and private operations.
#include <gtest/gtest.h>

#include <vector>

#include "UIKit/UIApplication.h"

namespace {

TEST(UIApplicationBackgroundTasks, IdentifiersAreValidAndEndOnce) {
    UIApplication& application = UIApplication::sharedApplication();
    size_t before = application.backgroundTaskCount();
    UIBackgroundTaskIdentifier first = application.beginBackgroundTaskWithExpirationHandler(nullptr);
    UIBackgroundTaskIdentifier second = application.beginBackgroundTaskWithExpirationHandler(nullptr);
    EXPECT_NE(first, UIBackgroundTaskInvalid);
    EXPECT_NE(second, UIBackgroundTaskInvalid);
    EXPECT_NE(first, second);
    EXPECT_EQ(application.backgroundTaskCount(), before + 2);

    application.endBackgroundTask(UIBackgroundTaskInvalid);
    application.endBackgroundTask(second + 1000);
    EXPECT_EQ(application.backgroundTaskCount(), before + 2);
    application.endBackgroundTask(first);
    application.endBackgroundTask(first);
    EXPECT_EQ(application.backgroundTaskCount(), before + 1);
    application.endBackgroundTask(second);
    EXPECT_EQ(application.backgroundTaskCount(), before);
}

TEST(UIApplicationBackgroundTasks, ExpirationRunsEachHandlerInOrderAndEndsTheTasks) {
    UIApplication& application = UIApplication::sharedApplication();
    std::vector<int> ran;
    UIBackgroundTaskIdentifier first = 0;
    first = application.beginBackgroundTaskWithExpirationHandler([&] {
        ran.push_back(1);
        application.endBackgroundTask(first);  // a handler ends its own task
    });
    application.beginBackgroundTaskWithExpirationHandler([&] { ran.push_back(2); });  // forgets to
    application.expireBackgroundTasks();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(application.backgroundTaskCount(), 0u);
}

TEST(UIApplicationPrivateOperations, AnsweredOnlyWhileInstalled) {
    UIApplication& application = UIApplication::sharedApplication();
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
    application.terminateWithSuccess();
    EXPECT_EQ(suspended, 1);
    EXPECT_EQ(terminated, 2);
    application.setSuspendHandler(nullptr);
    application.setTerminateWithSuccessHandler(nullptr);
    EXPECT_FALSE(application.respondsToSuspend());
}

}  // namespace
