// The composition root's user-interface side as a whole, in this process
// inside a device: which screens are made afresh and which are shared, the
// one runner, ad controller, keyboard listener and image cache that every
// configured screen gets, the screens that are not configured, and what
// depends on the system's version. (Each build's provider list is checked
// in SWAdAdaptersTests.)
#include <gtest/gtest.h>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "Ads/SWAdController.h"
#include "Ads/SWAdScheduler.h"
#include "App/SWBuilder.h"
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupDetailViewController.h"
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupViewController.h"
#include "Controller/ViewController/CustomCleanup/SWTreeNavigationController.h"
#include "Controller/ViewController/SWCleanViewController.h"
#include "Controller/ViewController/SWCleanupViewController.h"
#include "Controller/ViewController/SWExcludedAppsViewController.h"
#include "Controller/ViewController/SWImageToolsViewController.h"
#include "Controller/ViewController/SWLanguageToolsViewController.h"
#include "Controller/ViewController/SWMoreInfoViewController.h"
#include "Controller/ViewController/SWNavigationController.h"
#include "Controller/ViewController/SWSettingsViewController.h"
#include "Controller/ViewController/SWTabBarController.h"
#include "Controller/ViewController/SWToolsViewController.h"
#include "Controller/ViewController/TogglableItems/SWCSAddonsViewController.h"
#include "Foundation/NSFoundationVersion.h"
#include "Services/SWImageCache.h"
#include "View/SWKeyboardListener.h"

namespace {

class BuilderGraph : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // The device's own system.
    BuilderGraph() { SWSetFoundationVersionNumberForTesting(-1); }
    ~BuilderGraph() override { SWSetFoundationVersionNumberForTesting(-1); }

    // Whether the screen got what configureSWViewController gives, from
    // this builder.
    ::testing::AssertionResult configured(const UIViewController* controller) {
        auto* screen = dynamic_cast<const SWViewController*>(controller);
        if (!screen) return ::testing::AssertionFailure() << "no screen";
        if (screen->adBannerListener() != builder.adController())
            return ::testing::AssertionFailure() << "not the builder's ad controller";
        if (!screen->keyboardListener() || screen->keyboardListener().get() != &builder.keyboardListener())
            return ::testing::AssertionFailure() << "not the builder's keyboard listener";
        if (screen->imageCache() != builder.imageCache())
            return ::testing::AssertionFailure() << "not the builder's image cache";
        return ::testing::AssertionSuccess();
    }
    static ::testing::AssertionResult notConfigured(const SWViewController& screen) {
        if (screen.adBannerListener() || screen.keyboardListener() || screen.imageCache())
            return ::testing::AssertionFailure() << "configured";
        return ::testing::AssertionSuccess();
    }
    static uint64_t maskOf(const std::shared_ptr<UIViewController>& controller) {
        auto* screen = dynamic_cast<SWExcludedAppsViewController*>(controller.get());
        return screen ? screen->exclusionMask() : 0;
    }

    SWBuilder& builder = SWBuilder::shared();
};

TEST_F(BuilderGraph, TwoCleanScreensShareOneRunner) {
    auto first = builder.buildCleanViewController();
    auto second = builder.buildCleanViewController();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->cleanupViewController());
    EXPECT_EQ(first->cleanupViewController(), second->cleanupViewController());
    EXPECT_EQ(first->cleanupViewController(), builder.cleanupViewController());
    EXPECT_TRUE(configured(first.get()));
    EXPECT_TRUE(configured(builder.cleanupViewController().get()));
    // Each has an excluded-applications screen of its own, for the cleaning.
    EXPECT_NE(first->excludedAppsViewController(), second->excludedAppsViewController());
    EXPECT_EQ(maskOf(first->excludedAppsViewController()), 1u);
    EXPECT_TRUE(configured(first->excludedAppsViewController().get()));
    EXPECT_NE(first->customCleanupViewController(), second->customCleanupViewController());
}

TEST_F(BuilderGraph, TwoSchedulersDifferDownToTheirProviders) {
    auto first = builder.adScheduler();
    auto second = builder.adScheduler();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    ASSERT_EQ(first->providers().size(), second->providers().size());
    for (size_t i = 0; i < first->providers().size(); ++i)
        EXPECT_NE(first->providers()[i], second->providers()[i]) << i;
    // The ad controller is made once.
    EXPECT_EQ(builder.adController(), builder.adController());
}

TEST_F(BuilderGraph, TheFontsMoverOnlyBelowIOS7) {
    const struct {
        double version;
        bool mover;
    } cases[] = {
        {kSWFoundationVersion_iOS_6_0, true},
        {1047.1, true},
        {kSWFoundationVersion_iOS_7_0, false},
        {kSWFoundationVersion_iOS_8_0, false},
    };
    for (const auto& c : cases) {
        SWSetFoundationVersionNumberForTesting(c.version);
        auto tools = builder.buildToolsViewController();
        EXPECT_EQ(tools->fontsFolderMover() != nullptr, c.mover) << c.version;
        EXPECT_TRUE(tools->aptSourcesClearer()) << c.version;
    }
}

TEST_F(BuilderGraph, TheRootHoldsEveryScreenConfiguredAroundOneRunner) {
    auto tabs = builder.rootViewController();
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs, builder.rootViewController());
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    ASSERT_EQ(tabs->viewControllers().size(), 3u);
    auto rootOf = [&](size_t index) {
        auto* stack = dynamic_cast<SWNavigationController*>(tabs->viewControllers()[index].get());
        return stack ? stack->viewControllers().front() : nullptr;
    };
    auto tools = std::dynamic_pointer_cast<SWToolsViewController>(rootOf(0));
    auto clean = std::dynamic_pointer_cast<SWCleanViewController>(rootOf(1));
    auto settings = std::dynamic_pointer_cast<SWSettingsViewController>(rootOf(2));
    ASSERT_TRUE(tools && clean && settings);
    auto runner = builder.cleanupViewController();

    // The tools screen and every screen it opens.
    EXPECT_TRUE(configured(tools.get()));
    const std::shared_ptr<UIViewController> opened[] = {
        tools->dictionariesViewController(), tools->imageToolsViewController(),
        tools->languageToolsViewController(), tools->wallpapersViewController(),
        tools->daemonsViewController(),      tools->dylibsViewController(),
        tools->preferenceBundlesViewController(), tools->preferenceFilesViewController(),
    };
    for (const auto& screen : opened) EXPECT_TRUE(configured(screen.get()));
    EXPECT_EQ(tools->dylibsViewController(), builder.dylibsViewController()) << "the add-ons screen is shared";
    auto images = std::dynamic_pointer_cast<SWImageToolsViewController>(tools->imageToolsViewController());
    auto languages = std::dynamic_pointer_cast<SWLanguageToolsViewController>(tools->languageToolsViewController());
    ASSERT_TRUE(images && languages);
    EXPECT_EQ(images->cleanupViewController(), runner);
    EXPECT_EQ(maskOf(images->excludedAppsViewController()), 2u);
    EXPECT_TRUE(configured(images->excludedAppsViewController().get()));
    EXPECT_EQ(languages->cleanupViewController(), runner);
    EXPECT_EQ(maskOf(languages->excludedAppsViewController()), 4u);
    EXPECT_TRUE(configured(languages->excludedAppsViewController().get()));
    EXPECT_TRUE(configured(languages->languageSelectionViewController().get()));

    // The clean screen.
    EXPECT_TRUE(configured(clean.get()));
    EXPECT_EQ(clean->cleanupViewController(), runner);
    EXPECT_EQ(maskOf(clean->excludedAppsViewController()), 1u);
    // Its custom cleanup list, the list's entry editor and the editor's
    // file tree browser, which is not configured but gets the image cache.
    auto custom = std::dynamic_pointer_cast<SWCustomCleanupViewController>(clean->customCleanupViewController());
    ASSERT_TRUE(custom);
    EXPECT_TRUE(configured(custom.get()));
    auto editor = custom->customCleanupDetailViewController();
    ASSERT_TRUE(editor);
    EXPECT_TRUE(configured(editor.get()));
    auto browser = editor->treeNavigationController();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->imageCache(), builder.imageCache());
    EXPECT_EQ(browser->appList(), builder.appList());
    EXPECT_EQ(browser->treeNavigationControllerDelegate().get(),
              static_cast<SWTreeNavigationControllerDelegate*>(editor.get()));
    auto another = builder.buildTreeNavigationController();
    EXPECT_NE(another, browser);
    EXPECT_EQ(another->imageCache(), builder.imageCache());

    // The settings screen, and its more-information screen, which is not
    // configured.
    EXPECT_TRUE(configured(settings.get()));
    EXPECT_EQ(settings->cleanupViewController(), runner);
    EXPECT_EQ(settings->adController(), builder.adController());
    EXPECT_EQ(settings->pluginLoader(), builder.pluginLoader());
    EXPECT_EQ(settings->textViewControllerProvider(), builder.textViewControllerProvider());
    ASSERT_TRUE(settings->moreInfoViewController());
    EXPECT_TRUE(notConfigured(*settings->moreInfoViewController()));
    EXPECT_NE(builder.buildMoreInfoViewController(), settings->moreInfoViewController());
    EXPECT_TRUE(notConfigured(*builder.buildMoreInfoViewController()));
}

}  // namespace
