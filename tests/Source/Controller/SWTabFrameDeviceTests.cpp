// The tab frame inside a device with the application bundle: each tab's
// icon and title come from the bundle (the older, larger icons before
// iOS 7), and the bar shows the icons alone, their titles moved out of
// sight; each tab's first frame is already its settled one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Controller/ViewController/SWCleanViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "Controller/ViewController/SWSettingsViewController.h"
#include "SettingsScreenFixture.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Controller/ViewController/SWToolsViewController.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWClock.h"
#include "ImageTestSupport.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "RunLoopPump.h"
#include "TestSupport.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {

using SWTest::RGBA;

bool ink(RGBA pixel, RGBA ground) {
    return std::abs(pixel.r - ground.r) + std::abs(pixel.g - ground.g) + std::abs(pixel.b - ground.b) > 60;
}

// The three tabs as the composition root makes them, on the Clean tab.
std::shared_ptr<SWTabBarController> makeTabs() {
    auto tabs = std::make_shared<SWTabBarController>();
    tabs->setViewControllers({std::make_shared<SWNavigationController>(std::make_shared<SWToolsViewController>()),
                              std::make_shared<SWNavigationController>(
                                  std::make_shared<SWCleanViewController>(&SWPreferences::standardSettings())),
                              std::make_shared<SWNavigationController>(SWTest::makeSettingsScreen(SWPreferences::standardSettings()))});
    tabs->setSelectedIndex(1);
    return tabs;
}

TEST(SWTabFrameOnDevice, IconsAndTitlesFromTheBundle) {
    ASSERT_TRUE(SWTest::insideDevice());
    bool modern = NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0;
    auto tabs = makeTabs();
    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    SWTest::pumpMainRunLoop();

    const char* titles[] = {"Tools", "Clean", "Settings"};
    auto picture = window->snapshotImage();
    ASSERT_TRUE(picture);
    CGFloat scale = picture->scale();
    UITabBar* bar = tabs->tabBar();
    ASSERT_EQ(bar->items().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(titles[i]);
        const auto& item = bar->items()[i];
        EXPECT_EQ(item->title(), titles[i]);
        ASSERT_TRUE(item->image()) << "the icon comes from the bundle";
        CGFloat side = modern ? 25 : 30;
        EXPECT_EQ(item->image()->size(), CGSizeMake(side, side));

        // Where the icon is, rows of the bar vary; where the title would
        // be, each row is one colour (the bars' gloss and highlight change
        // from row to row only).
        CGRect button = bar->viewForItem(item.get())->convertRectToView(bar->viewForItem(item.get())->bounds(), nullptr);
        auto inkIn = [&](CGFloat top, CGFloat bottom) {
            int found = 0;
            for (CGFloat y = top; y < bottom; y += 1 / scale) {
                CGFloat left = button.origin.x + 4;
                RGBA ground = SWTest::pixelAt(*picture, int(left * scale), int(y * scale));
                for (CGFloat x = left; x < CGRectGetMaxX(button) - 4; x += 1 / scale)
                    if (ink(SWTest::pixelAt(*picture, int(x * scale), int(y * scale)), ground)) ++found;
            }
            return found;
        };
        EXPECT_GT(inkIn(button.origin.y + 4, button.origin.y + 36), 20);
        EXPECT_EQ(inkIn(CGRectGetMaxY(button) - 12, CGRectGetMaxY(button) - 1), 0);
    }
    window->setRootViewController(nullptr);
    SWTest::pumpMainRunLoop();
}

// With the clock standing still, what a tab shows the moment it first
// appears (the launch frame for the Clean tab) is what it shows once
// everything has settled: its content sits below the bar from the start
// rather than sliding down into place. The strip down the left edge holds
// the rows' icons and texts and nothing that moves by itself.
TEST(SWTabFrameOnDevice, EachTabsFirstFrameIsItsSettledOne) {
    ASSERT_TRUE(SWTest::insideDevice());
    SWScopedManualClock clock;
    auto tabs = makeTabs();
    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    CGRect screen = UIScreen::mainScreen().bounds();
    for (unsigned long tab : {1ul, 0ul, 2ul}) {
        SCOPED_TRACE("tab " + std::to_string(tab));
        tabs->setSelectedIndex(tab);
        SWTest::pumpMainRunLoop();
        auto first = window->snapshotImage();
        clock.advance(1);
        SWTest::pumpMainRunLoop();
        auto settled = window->snapshotImage();
        ASSERT_TRUE(first && settled);
        CGFloat scale = first->scale();
        int differing = 0, firstRow = -1;
        for (int y = int(20 * scale); y < int(screen.size.height * scale); ++y)
            for (int x = 0; x < int(70 * scale); ++x)
                if (SWTest::pixelAt(*first, x, y) != SWTest::pixelAt(*settled, x, y)) {
                    ++differing;
                    if (firstRow < 0) firstRow = y;
                }
        EXPECT_EQ(differing, 0) << "the first frame differs from row " << firstRow / scale << " on";
    }
    window->setRootViewController(nullptr);
    SWTest::pumpMainRunLoop();
}

}  // namespace
