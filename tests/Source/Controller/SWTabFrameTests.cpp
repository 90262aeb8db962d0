// The frame of the touch application: the tab bar controller with three
// navigation stacks over the placeholder root screens, the tab items each
// root gives itself, and the image insets by system and size class.
#include <gtest/gtest.h>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Categories/UIViewController+SWAutorotation.h"
#include "Controller/ViewController/SWCleanViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "Controller/ViewController/SWSettingsViewController.h"
#include "SettingsScreenFixture.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Controller/ViewController/SWToolsViewController.h"
#include "Device/DeviceHardware.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "TestSupport.h"

namespace {

class TabFrameTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // The frame as the composition root builds it: tools, clean, settings,
    // Clean selected.
    std::shared_ptr<SWTabBarController> makeFrame() {
        auto tabs = std::make_shared<SWTabBarController>();
        tabs->setViewControllers({std::make_shared<SWNavigationController>(std::make_shared<SWToolsViewController>()),
                                  std::make_shared<SWNavigationController>(std::make_shared<SWCleanViewController>(&settings)),
                                  std::make_shared<SWNavigationController>(SWTest::makeSettingsScreen(settings))});
        tabs->setSelectedIndex(1);
        return tabs;
    }
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    // Settings of the test's own, in a temporary folder.
    SWTest::TemporaryDirectory folder;
    NSUserDefaults defaults{folder.path() + "/settings.plist"};
    SWPreferences::Settings settings{defaults};
};

TEST_F(TabFrameTest, OpensOnCleanWithEachTabTitled) {
    auto tabs = makeFrame();
    window->setRootViewController(tabs);
    window->makeKeyAndVisible();
    advance(0);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(tabs->modalPresentationStyle(), UIModalPresentationFullScreen);
    EXPECT_EQ(tabs->tabBar()->itemPositioning(), UITabBarItemPositioningFill);
    const char* titles[] = {"ADVANCEDLBL", "CLEANBTN", "SETLBL"};
    for (size_t i = 0; i < 3; ++i) {
        auto* navigation = static_cast<UINavigationController*>(tabs->viewControllers()[i].get());
        UIViewController* root = navigation->topViewController();
        // Host tests have no string table: texts are their keys.
        EXPECT_EQ(root->tabBarItem().title(), titles[i]);
        EXPECT_EQ(root->tabBarItem().titlePositionAdjustment(), UIOffsetMake(0, 100));
        EXPECT_EQ(root->tabBarItem().imageInsets(), UIEdgeInsetsMake(5, 0, -5, 0));
    }
    auto* clean = static_cast<UINavigationController*>(tabs->selectedViewController())->topViewController();
    EXPECT_EQ(clean->navigationItem().rightBarButtonItem()->title(), "CLEANBTN");
}

TEST_F(TabFrameTest, IconInsetsBySystemAndSizeClass) {
    struct Case {
        const char* name;
        double foundation;
        SWDeviceHardwareInfo hardware;
        bool landscape;
        CGFloat inset;
    };
    const SWDeviceHardwareInfo phone{"iPhone7,2", 375, 667, 2}, plus{"iPhone7,1", 414, 736, 3},
        tablet{"iPad4,1", 768, 1024, 2};
    const Case cases[] = {
        {"iOS 8 phone", kSWFoundationVersion_iOS_8_0, phone, false, 5},
        {"iOS 10 wide phone turned", kSWFoundationVersion_iOS_10_0, plus, true, 5},
        {"iOS 10 tablet", kSWFoundationVersion_iOS_10_0, tablet, false, 5},
        {"iOS 11 phone turned", kSWFoundationVersion_iOS_11_0, phone, true, 5},
        {"iOS 11 wide phone upright", kSWFoundationVersion_iOS_11_0, plus, false, 5},
        {"iOS 11 wide phone turned", kSWFoundationVersion_iOS_11_0, plus, true, -1},
        {"iOS 13 tablet", kSWFoundationVersion_iOS_13_0, tablet, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SWSetFoundationVersionNumberForTesting(c.foundation);
        SWSetDeviceHardwareForTesting(c.hardware);
        UIApplication::sharedApplication().setStatusBarOrientation(c.landscape ? UIInterfaceOrientationLandscapeLeft
                                                                               : UIInterfaceOrientationPortrait);
        auto tabs = makeFrame();
        window = std::make_shared<UIWindow>();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        advance(0);
        for (const auto& item : tabs->tabBar()->items())
            EXPECT_EQ(item->imageInsets(), UIEdgeInsetsMake(c.inset, 0, -c.inset, 0));
        // Set again each time the frame is about to appear.
        for (const auto& item : tabs->tabBar()->items()) item->setImageInsets(UIEdgeInsetsZero);
        tabs->beginAppearanceTransition(false, false);
        tabs->endAppearanceTransition();
        tabs->beginAppearanceTransition(true, false);
        for (const auto& item : tabs->tabBar()->items())
            EXPECT_EQ(item->imageInsets(), UIEdgeInsetsMake(c.inset, 0, -c.inset, 0));
        tabs->endAppearanceTransition();
        window->setRootViewController(nullptr);
        advance(1);
    }
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationPortrait);
    SWSetDeviceHardwareForTesting(phone);
}

TEST_F(TabFrameTest, OlderSystems) {
    // iOS 6: the "Old" icons (not in a host test's bundle, so no image),
    // titles moved out of sight, black navigation bars, no fill
    // positioning. iOS 4: no titles, as its items cannot move them.
    for (double foundation : {kSWFoundationVersion_iOS_6_0, 751.32}) {
        SCOPED_TRACE(foundation);
        SWSetFoundationVersionNumberForTesting(foundation);
        auto tabs = makeFrame();
        EXPECT_EQ(tabs->tabBar()->itemPositioning(), UITabBarItemPositioningAutomatic);
        auto* navigation = static_cast<UINavigationController*>(tabs->viewControllers()[0].get());
        navigation->view();
        EXPECT_EQ(navigation->navigationBar()->barStyle(), UIBarStyleBlack);
        UITabBarItem& item = navigation->topViewController()->tabBarItem();
        bool titled = foundation >= kSWFoundationVersion_iOS_5_0;
        EXPECT_EQ(item.title(), titled ? "ADVANCEDLBL" : "");
        EXPECT_EQ(item.titlePositionAdjustment(), titled ? UIOffsetMake(0, 100) : UIOffset{});
    }
}

TEST_F(TabFrameTest, RotationFollowsTheProcessWideSwitch) {
    auto tabs = makeFrame();
    auto navigation = std::make_shared<SWNavigationController>();
    auto screen = std::make_shared<SWCleanViewController>(&settings);
    for (bool enabled : {true, false}) {
        UIViewControllerSWAutorotation::setAutorotationEnabled(enabled);
        for (UIViewController* c : std::initializer_list<UIViewController*>{tabs.get(), navigation.get(), screen.get()}) {
            EXPECT_EQ(c->shouldAutorotate(), enabled);
            EXPECT_EQ(c->supportedInterfaceOrientations(), 30u);
        }
    }
    UIViewControllerSWAutorotation::setAutorotationEnabled(true);
    EXPECT_EQ(navigation->modalPresentationStyle(), UIModalPresentationFullScreen);
}

}  // namespace
