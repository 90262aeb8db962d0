// The web viewer on local pages, in a window on the manual clock: its
// toolbar, back and forward following the history, the network indicator,
// and a failed load that closes the screen only while nothing has loaded.
#include <gtest/gtest.h>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Controller/ViewController/SWWebViewController.h"
#include "DisplayHost/SWUITestDriver.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"

namespace {

// Wraps a local file path in a request for the viewer.
NSURLRequest fileRequest(const std::string& path) { return NSURLRequest{NSURL::fileURLWithPath(path, false)}; }

class WebViewerTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // The window is set up and both pages are written in the constructor, before each test. The
    // first page links to the second by a relative href, which followLink(0) uses.
    WebViewerTest() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        advance(0);
        SWTest::writeFile(dir / "first.html",
                          "<html><title>First</title><body>One <a href=\"second.html\">next</a></body></html>");
        SWTest::writeFile(dir / "second.html", "<html><title>Second</title><body>Two</body></html>");
    }
    // Presses the first button of any alert still showing, dismisses whatever root presented, and
    // advances two seconds so nothing carries over to the next test.
    ~WebViewerTest() override {
        if (auto alert = SWUITestDriver::visibleAlert()) SWUITestDriver::pressAlertButton(alert->buttons.front());
        if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
        advance(2);
    }
    std::shared_ptr<SWWebViewController> present(const NSURLRequest& request, bool controls = true) {
        auto screen = std::make_shared<SWWebViewController>(request, controls);
        // The viewer presents itself on root. The one-second advance lets the local page finish
        // loading before the test checks it.
        screen->presentOnViewController(*root);
        advance(1);
        return screen;
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    SWTest::TemporaryDirectory dir;
};

TEST_F(WebViewerTest, ShowsThePageWithItsToolbarFollowingTheHistory) {
    auto screen = present(fileRequest(dir / "first.html"));
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    EXPECT_EQ(screen->webView().pageTitle(), "First");
    EXPECT_FALSE(screen->dismissOnError());
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());

    const auto& items = screen->toolbarItems();
    // The layout is: back, a 20-wide fixed space, forward, a flexible space, refresh, and a 5-wide
    // item.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0], screen->backButton());
    EXPECT_EQ(items[1]->systemItem(), UIBarButtonSystemItemFixedSpace);
    EXPECT_EQ(items[1]->width(), 20);
    EXPECT_EQ(items[2], screen->forwardButton());
    EXPECT_EQ(items[3]->systemItem(), UIBarButtonSystemItemFlexibleSpace);
    EXPECT_EQ(items[4]->systemItem(), UIBarButtonSystemItemRefresh);
    EXPECT_EQ(items[5]->width(), 5);
    EXPECT_FALSE(screen->navigationController()->isToolbarHidden());
    EXPECT_FALSE(screen->backButton()->isEnabled());
    EXPECT_FALSE(screen->forwardButton()->isEnabled());

    screen->webView().followLink(0);
    // The indicator is on as soon as the load starts, before the clock moves.
    EXPECT_TRUE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    advance(1);
    EXPECT_EQ(screen->webView().pageTitle(), "Second");
    EXPECT_TRUE(screen->backButton()->isEnabled());
    screen->backButton()->performAction();
    advance(1);
    EXPECT_EQ(screen->webView().pageTitle(), "First");
    EXPECT_FALSE(screen->backButton()->isEnabled());
    EXPECT_TRUE(screen->forwardButton()->isEnabled());

    // Without controls there is no toolbar.
    root->dismissViewControllerAnimated(false);
    advance(1);
    auto plain = present(fileRequest(dir / "first.html"), false);
    EXPECT_TRUE(plain->toolbarItems().empty());
    EXPECT_TRUE(plain->navigationController()->isToolbarHidden());
}

TEST_F(WebViewerTest, AFirstPageThatFailsClosesTheScreenWithItsAlert) {
    // missing.html is never written, so the very first load fails.
    auto screen = present(fileRequest(dir / "missing.html"));
    auto alert = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, "UNABLETOCONNECT");
    EXPECT_FALSE(UIApplication::sharedApplication().isNetworkActivityIndicatorVisible());
    EXPECT_TRUE(screen->dismissOnError());
    ASSERT_TRUE(SWUITestDriver::pressAlertButton(alert->buttons.front()));
    // The alert goes, then the screen.
    advance(1);
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(WebViewerTest, ALaterFailureOnlyShowsTheAlert) {
    auto screen = present(fileRequest(dir / "first.html"));
    ASSERT_EQ(screen->webView().pageTitle(), "First");
    ::unlink((dir / "second.html").c_str());
    screen->webView().followLink(0);
    advance(1);
    auto alert = SWUITestDriver::visibleAlert();
    ASSERT_TRUE(alert);
    ASSERT_TRUE(SWUITestDriver::pressAlertButton(alert->buttons.front()));
    advance(1);
    EXPECT_NE(root->presentedViewController(), nullptr);

    // A load that a newer one replaced says nothing.
    screen->webView().loadRequest(fileRequest(dir / "first.html"));
    screen->webView().loadRequest(fileRequest(dir / "first.html"));
    advance(1);
    EXPECT_FALSE(SWUITestDriver::visibleAlert());
}

}  // namespace
