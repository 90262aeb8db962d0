// Closing and exiting the application, and keeping it alive in the
// background with one background task.
#include <gtest/gtest.h>

#include "Categories/UIApplication+Close.h"
#include "UIKit/UIApplication.h"

namespace {

class UIApplicationCloseTest : public ::testing::Test {
protected:
    // The application is one shared object, so each test ends by stopping the background task and
    // clearing both handlers, leaving none for the next test.
    void TearDown() override {
        UIApplicationClose::runInBackground(app, false);
        app.setSuspendHandler(nullptr);
        app.setTerminateWithSuccessHandler(nullptr);
    }

    UIApplication& app = UIApplication::sharedApplication();
};

TEST_F(UIApplicationCloseTest, ASecondRequestKeepsTheOneTask) {
    // Counted from the tasks already running, so only the helper's own task is measured.
    size_t before = app.backgroundTaskCount();
    UIApplicationClose::runInBackground(app, true);
    UIApplicationClose::runInBackground(app, true);
    EXPECT_EQ(app.backgroundTaskCount(), before + 1);
    UIApplicationClose::runInBackground(app, false);
    EXPECT_EQ(app.backgroundTaskCount(), before);  // nothing left behind
    // Ending when no task is held changes nothing.
    UIApplicationClose::runInBackground(app, false);
    EXPECT_EQ(app.backgroundTaskCount(), before);
}

TEST_F(UIApplicationCloseTest, ExpirationEndsTheTaskAndALaterRequestBeginsANewOne) {
    UIApplicationClose::runInBackground(app, true);
    // After expiry the helper sees its task is gone, so the next request begins a new one.
    app.expireBackgroundTasks();
    EXPECT_EQ(app.backgroundTaskCount(), 0u);
    UIApplicationClose::runInBackground(app, true);
    EXPECT_EQ(app.backgroundTaskCount(), 1u);
}

TEST_F(UIApplicationCloseTest, ClosePrefersSuspendThenTerminate) {
    int suspended = 0, terminated = 0;
    app.setSuspendHandler([&] { ++suspended; });
    app.setTerminateWithSuccessHandler([&] { ++terminated; });
    UIApplicationClose::close(app);
    EXPECT_EQ(suspended, 1);
    EXPECT_EQ(terminated, 0);

    app.setSuspendHandler(nullptr);
    // Without a suspend handler close falls back to terminate, and exit terminates too, giving
    // two.
    UIApplicationClose::close(app);
    UIApplicationClose::exit(app);
    EXPECT_EQ(suspended, 1);
    EXPECT_EQ(terminated, 2);
}

TEST_F(UIApplicationCloseTest, WithoutThePrivateOperationsTheProcessExitsWithSuccess) {
    // EXPECT_EXIT runs each call in a child process, so the exit with code 0 does not end the test
    // run; no handlers are set in this test.
    EXPECT_EXIT(UIApplicationClose::exit(app), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(UIApplicationClose::close(app), ::testing::ExitedWithCode(0), "");
}

}  // namespace
