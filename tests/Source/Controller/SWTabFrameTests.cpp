// The frame of the touch application: the tab bar controller with three
// navigation stacks over the placeholder root screens, the tab items each
// root gives itself, and the image insets by system and size class.
#include <gtest/gtest.h>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Controller/ViewController/SWCleanViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "Controller/ViewController/SWSettingsViewController.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Controller/ViewController/SWToolsViewController.h"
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
                                  std::make_shared<SWNavigationController>(std::make_shared<SWSettingsViewController>())});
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

}  // namespace
