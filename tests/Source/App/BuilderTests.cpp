// The composition root inside a device with the bundle and the default
// applications: what it keeps, what it makes afresh, and that the objects it
// registers carry their stored state before anyone sees them. One process
// per suite, so the builder's first requests happen here.
#include <gtest/gtest.h>

#include "App/SWBuilder.h"
#include "Categories/NSUserDefaults+SWPreferences.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PropertyList.h"
#include "Model/Items/Deletable/SWDictionaryList.h"
#include "Model/Items/Deletable/SWWallpaperList.h"
#include "Model/SWAppList.h"
#include "Model/SWCore.h"
#include "Services/SWLocalizationManager.h"
#include "Services/SWLogger.h"

namespace {

// Written before the builder (or the standard defaults) exists.
void storeBeforeFirstUse() {
    PlistValue::Dictionary stored{
        {"excludedApps", PlistValue::Dictionary{{"com.apple.weather", 7}}},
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

    EXPECT_EQ(builder.dictionaryList(), builder.dictionaryList());
    EXPECT_EQ(builder.wallpaperList(), builder.wallpaperList());
    EXPECT_EQ(builder.localizationManager(), SWLocalizationManager::sharedLocalizationManager());

    // Fresh objects are new on every call.
    auto a = builder.logger(), b = builder.logger();
    EXPECT_NE(a.get(), b.get());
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

}  // namespace
