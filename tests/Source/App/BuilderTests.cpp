// The composition root inside a device with the bundle and the default
// applications: what it keeps, what it makes afresh, and that the objects it
// registers carry their stored state before anyone sees them. One process
// per suite, so the builder's first requests happen here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "App/SWBuilder.h"
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupDetailViewController.h"
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupViewController.h"
#include "Controller/ViewController/CustomCleanup/SWTreeNavigationController.h"
#include "Controller/ViewController/DeletableItems/SWDictionariesViewController.h"
#include "Controller/ViewController/SWCleanViewController.h"
#include "Controller/ViewController/DeletableItems/SWPreferenceFilesViewController.h"
#include "Controller/ViewController/DeletableItems/SWWallpapersViewController.h"
#include "Controller/ViewController/TogglableItems/SWCSAddonsViewController.h"
#include "Controller/ViewController/TogglableItems/SWDaemonsViewController.h"
#include "Controller/ViewController/TogglableItems/SWPreferenceBundlesViewController.h"
#include "Services/SWImageCache.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SWURLLoader.h"
#include "Foundation/PropertyList.h"
#include "Model/Items/Deletable/SWDictionaryList.h"
#include "Model/Items/Deletable/SWPreferenceFileList.h"
#include "Model/Items/Deletable/SWWallpaperList.h"
#include "Model/Items/Togglable/SWDaemonList.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Model/Plugins/SWPluginLoader.h"
#include "Model/SWAppList.h"
#include "Model/SWAptSourcesClearer.h"
#include "Model/SWCore.h"
#include "Model/SWFontsFolderMover.h"
#include "Model/SWSystemRestore.h"
#include "Services/SWLocalizationManager.h"
#include "Services/SWLogger.h"

namespace {

// The builder's services keep workers of their own (the ad controller's
// priority download, icon loads) that may still run when the tests end, and
// a process that tears its libraries down under them can hang in the
// sanitizer's report. Stop the loads as the application's own exit does,
// then end without running the exit handlers.
class LoadsStoppedAtExit : public ::testing::Environment {
public:
    void TearDown() override {
        SWURLLoader::stopLoadsForExit();
        std::fflush(nullptr);
        std::_Exit(::testing::UnitTest::GetInstance()->Passed() ? 0 : 1);
    }
};
const auto* const kLoadsStoppedAtExit = ::testing::AddGlobalTestEnvironment(new LoadsStoppedAtExit);


// Written before the builder (or the standard defaults) exists.
void storeBeforeFirstUse() {
    PlistValue::Dictionary stored{
        {"excludedApps", PlistValue::Dictionary{{"com.apple.weather", 7}}},
        {"plugins", PlistValue::Dictionary{{SWPluginIdentifierActivator, false}}},
    };
    ASSERT_TRUE(PlistValue(stored).writeFile(NSUserDefaults::standardUserDefaultsPath(), PlistValue::Format::Binary));
}

TEST(SWBuilder, KeepsWhatItBuildsOnceAndRegistersItFirst) {
    storeBeforeFirstUse();
    SWBuilder& builder = SWBuilder::shared();
    EXPECT_EQ(&builder, &SWBuilder::shared());

    // The first request for the core makes the application list, whose
    // stored exclusions are loaded before the core sees it.
    SWCore& core = builder.core();
    EXPECT_EQ(&core, &builder.core());
    ASSERT_EQ(core.appList(), builder.appList());
    EXPECT_EQ(core.appList()->allExcludedApps(), (std::map<std::string, uint64_t>{{"com.apple.weather", 7}}));

    EXPECT_EQ(builder.packageWorkspace(), builder.packageWorkspace());
    EXPECT_EQ(builder.daemonList(), builder.daemonList());
    EXPECT_EQ(builder.pluginLoader(), builder.pluginLoader());
    // Registered as it was made: the stored choice is loaded.
    auto stored = builder.defaults().objectForKey("plugins");
    ASSERT_TRUE(stored && stored->isDictionary());
    EXPECT_EQ(stored->dictionaryValue().at(SWPluginIdentifierActivator), PlistValue(false));
    EXPECT_EQ(builder.preferenceFileList(), builder.preferenceFileList());
    EXPECT_EQ(builder.dictionaryList(), builder.dictionaryList());
    EXPECT_EQ(builder.wallpaperList(), builder.wallpaperList());
    EXPECT_EQ(builder.localizationManager(), SWLocalizationManager::sharedLocalizationManager());

    // Fresh objects are new on every call.
    auto a = builder.logger(), b = builder.logger();
    EXPECT_NE(a.get(), b.get());
    auto c = builder.fontsFolderMover(), d = builder.fontsFolderMover();
    EXPECT_NE(c.get(), d.get());
    auto e = builder.aptSourcesClearer(), f = builder.aptSourcesClearer();
    EXPECT_NE(e.get(), f.get());
    auto g = builder.systemRestore(), h = builder.systemRestore();
    EXPECT_NE(g.get(), h.get());
    // Over the builder's own collaborators.
    EXPECT_EQ(g->packageWorkspace(), builder.packageWorkspace());
    EXPECT_EQ(g->daemonList(), builder.daemonList());
}

TEST(SWBuilder, EverySettingsAccessorIsTheStandardDefaults) {
    SWBuilder& builder = SWBuilder::shared();
    SWPreferences::Settings& standard = SWPreferences::standardSettings();
    EXPECT_EQ(&builder.defaults(), &NSUserDefaults::standardUserDefaults());
    EXPECT_EQ(&builder.cleanupSettings(), static_cast<SWCleanupSettings*>(&standard));
    EXPECT_EQ(&builder.assetsSettings(), static_cast<SWAssetsSettings*>(&standard));
    EXPECT_EQ(&builder.languagesSettings(), static_cast<SWLanguagesSettings*>(&standard));
    EXPECT_EQ(&builder.removalSettings(), static_cast<SWRemovalSettings*>(&standard));
    EXPECT_EQ(&builder.userInterfaceSettings(), static_cast<SWUserInterfaceSettings*>(&standard));
    builder.removalSettings().setTestMode(true);
    EXPECT_TRUE(builder.cleanupSettings().testMode());
    builder.assetsSettings().setTestMode(false);
    EXPECT_FALSE(builder.languagesSettings().testMode());
}

TEST(SWBuilder, ALanguageChangeDropsTheProtectedLanguagesFromTheLanguagesToRemove) {
    SWBuilder& builder = SWBuilder::shared();
    builder.languagesSettings().setLanguagesToRemove(std::set<std::string>{"English", "Italian"});
    ASSERT_EQ(builder.languagesSettings().languagesToRemove(), (std::set<std::string>{"English", "Italian"}));
    std::shared_ptr<SWLocalizationManager> manager = builder.localizationManager();
    NSNotificationCenter::defaultCenter().postNotificationName(SWLocalizationNotification, manager.get());
    EXPECT_EQ(builder.languagesSettings().languagesToRemove(), (std::set<std::string>{"Italian"}));
}

TEST(SWBuilder, ALanguageChangeRelocalizesTheDaemonList) {
    std::shared_ptr<SWDaemonList> daemons = SWBuilder::shared().daemonList();
    auto groups = daemons->items();
    ASSERT_GT(groups.count(), 0u);
    std::shared_ptr<SWTogglableItem> group = groups.begin()->second;
    std::optional<std::string> title = group->title();
    ASSERT_TRUE(title);
    group->setTitle("stale");
    NSNotificationCenter::defaultCenter().postNotificationName(
        SWLocalizationNotification, SWBuilder::shared().localizationManager().get());
    EXPECT_EQ(group->title(), title);
}

TEST(SWBuilder, BuildsTheToolsListScreensOverItsListsAndConfigured) {
    SWBuilder& builder = SWBuilder::shared();
    auto daemons = builder.buildDaemonsViewController();
    EXPECT_NE(daemons, builder.buildDaemonsViewController());
    EXPECT_EQ(daemons->togglableItemList(), builder.daemonList());
    EXPECT_EQ(daemons->imageCache(), builder.imageCache());
    EXPECT_TRUE(daemons->adBannerListener());
    EXPECT_TRUE(daemons->keyboardListener());

    // One add-ons screen for the process.
    auto addons = builder.dylibsViewController();
    EXPECT_EQ(addons, builder.dylibsViewController());
    EXPECT_EQ(addons->packageWorkspace(), builder.packageWorkspace());
    EXPECT_EQ(addons->imageCache(), builder.imageCache());
    auto bundles = builder.buildPreferenceBundlesViewController();
    EXPECT_EQ(bundles->packageWorkspace(), builder.packageWorkspace());
    EXPECT_NE(bundles, builder.buildPreferenceBundlesViewController());

    EXPECT_EQ(builder.buildDictionariesViewController()->itemList(), builder.dictionaryList());
    EXPECT_EQ(builder.buildWallpapersViewController()->itemList(), builder.wallpaperList());
    // The preference files screen follows the daemon restarts of its list.
    auto files = builder.buildPreferenceFilesViewController();
    EXPECT_EQ(files->itemList(), builder.preferenceFileList());
    EXPECT_EQ(builder.preferenceFileList()->prefDaemonReloadDelegate().get(),
              static_cast<SWPrefDaemonReloadDelegate*>(files.get()));
    EXPECT_EQ(files->imageCache(), builder.imageCache());
}

TEST(SWBuilder, BuildsTheCustomCleanupScreensEachWithItsOwnEditorAndBrowser) {
    SWBuilder& builder = SWBuilder::shared();
    // The clean screen's custom-files row opens a list of its own.
    auto clean = builder.buildCleanViewController();
    auto list = std::dynamic_pointer_cast<SWCustomCleanupViewController>(clean->customCleanupViewController());
    ASSERT_TRUE(list);
    EXPECT_NE(list, builder.buildCleanViewController()->customCleanupViewController());
    EXPECT_EQ(&list->settings(), &builder.cleanupSettings());
    EXPECT_EQ(list->imageCache(), builder.imageCache());
    EXPECT_TRUE(list->adBannerListener());
    EXPECT_TRUE(list->keyboardListener());
    auto editor = list->customCleanupDetailViewController();
    ASSERT_TRUE(editor);
    EXPECT_EQ(&editor->settings(), &builder.cleanupSettings());
    EXPECT_TRUE(editor->adBannerListener());
    EXPECT_TRUE(editor->keyboardListener());
    // The browser answers the editor and has the image cache, and nothing
    // else of the configuration.
    auto browser = editor->treeNavigationController();
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->treeNavigationControllerDelegate().get(),
              static_cast<SWTreeNavigationControllerDelegate*>(editor.get()));
    EXPECT_EQ(browser->appList(), builder.appList());
    EXPECT_EQ(browser->imageCache(), builder.imageCache());
    EXPECT_NE(browser, builder.buildCustomCleanupDetailViewController()->treeNavigationController());
}

}  // namespace
