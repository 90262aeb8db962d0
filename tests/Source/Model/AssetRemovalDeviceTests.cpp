// The asset removals over a populated device: languages, keyboards and
// voices of the chosen languages, and application images of the wrong
// scale or device, in the analysis, test and deletion modes, with what must
// stay (English, the system's and the user's language, Apple's and excluded
// applications) and the log listing every path.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "DeviceApps.h"
#include "DeviceAssets.h"
#include "DeviceImage.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWAppList.h"
#include "Model/SWCore.h"
#include "PretendModel.h"
#include "Services/SWConfig.h"
#include "Services/SWLocalizationManager.h"
#include "TestSupport.h"

namespace {

using SWTest::PretendModel;

using Paths = std::vector<std::string>;
using PathSet = std::set<std::string>;

const DeviceImage kDevice("/");
constexpr const char* kBackupSuffix = ".SweeporaBackup";

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The paths the last run logged: its entries are the lines that are paths.
PathSet loggedPaths() {
    PathSet paths;
    std::string text = SWTest::readFile(SWConfig::logFilePath());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        if (text[pos] == '/') paths.insert(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return paths;
}

enum class Mode { Analysis, TestRun, Deletion };
const char* name(Mode mode) {
    return mode == Mode::Analysis ? "analysis" : mode == Mode::TestRun ? "test run" : "deletion";
}

class AssetRemoval : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Every fixture below is written as root straight into the device's file system, so the
        // whole suite refuses to run elsewhere. ImageRemoval inherits this static setup, so its
        // suite installs the applications and rebuilds the core again.
        ASSERT_TRUE(SWTest::insideDevice()) << "removes files as root: only inside a device";
        // The system speaks German; the interface (below) Spanish.
        kDevice.writePlist(
            "/private/var/mobile/Library/Preferences/.GlobalPreferences.plist",
            PlistValue::Dictionary{{"AppleLanguages", PlistValue::Array{"de-DE"}}, {"AppleLocale", "de_DE"}},
            PlistValue::Format::Binary);

        // withIcon is off so that the only images in each bundle are the ones ImageRemoval plants,
        // which keeps its expected sets exact.
        auto spec = [](const std::string& identifier, const std::string& name, DeviceAppKind kind) {
            DeviceAppSpec app;
            app.identifier = identifier;
            app.name = name;
            app.kind = kind;
            app.withIcon = false;  // the images are the tests' own
            return app;
        };
        std::string error;
        std::vector<DeviceInstalledApp> installed;
        // The installer is given the device's system version, or "13.0" when none can be read.
        DeviceApps apps(kDevice, SWSystemProductVersion().value_or("13.0"));
        ASSERT_TRUE(apps.install({spec(kSWBundleIdentifier, "Sweepora", DeviceAppKind::System),
                                  spec("com.example.reader", "Reader", DeviceAppKind::User),
                                  spec("com.example.keeper", "Keeper+ (Beta)", DeviceAppKind::System),
                                  spec("com.example.tool", "Tool", DeviceAppKind::System),
                                  spec("com.apple.Maps", "Maps", DeviceAppKind::System)},
                                 error, &installed))
            << error;
        // Maps each bundle identifier to the bundle path the installer chose; every test finds its
        // folders through this map.
        for (const auto& app : installed) bundles()[app.identifier] = app.bundlePath;

        // The program's own bundle: the language list and a table per language.
        const std::string bundle = NSBundle::mainBundle().bundlePath();
        // The program's bundle must be the installed one, so the language list and tables written
        // next sit where the core reads them through the main bundle.
        ASSERT_EQ(bundles()[kSWBundleIdentifier], bundle);
        auto lang = NSFileManager::contentsAtPath(SWTest::sourceDir() + "/Resources/lang");
        ASSERT_TRUE(lang);
        kDevice.writeFile(bundle + "/lang", *lang);
        // One table per language; the tests expect the French, Italian and Japanese ones to go and
        // the rest to stay.
        for (const char* table :
             {"English", "French", "German", "Spanish", "Italian", "Japanese", "Chinese (Simplified)"})
            kDevice.writeFile(fmt::format("{}/{}.strings", bundle, table),
                              fmt::format("\"LANGNAME\" = \"{}\";\n", table));

        appList() = std::make_shared<SWAppList>();
        // Keeper is excluded from both language and image tools, so every test expects all of its
        // files to stay.
        appList()->setExclusionMask(SWAppExclusionMaskLanguageTools | SWAppExclusionMaskImageTools,
                                    "com.example.keeper");
        // The core is created after the app list has its exclusions and keeps that same list, so
        // later changes to the mask take effect.
        core() = std::make_unique<SWCore>(appList());

        SWLocalizationManager::sharedLocalizationManager()->setUserLanguage("Spanish");
        // The choice includes English, German (the system's language) and Spanish (the
        // interface's), so every removal test also checks that these stay despite being chosen.
        settings().setLanguagesToRemove(
            std::set<std::string>{"French", "Italian", "Japanese", "German", "Spanish", "English"});
    }

    // Drops the core before the app list it holds.
    static void TearDownTestSuite() {
        core().reset();
        appList().reset();
    }

    // Runs even after a failed assertion inside expectInEveryMode, so a test-run failure never
    // leaves test mode on for the next test.
    void TearDown() override { settings().setTestMode(false); }

    // Function-local statics give the static setup and the lambdas passed to expectInEveryMode one
    // shared instance without out-of-class definitions.
    static std::map<std::string, std::string>& bundles() {
        static std::map<std::string, std::string> paths;
        return paths;
    }
    static std::shared_ptr<SWAppList>& appList() {
        static std::shared_ptr<SWAppList> list;
        return list;
    }
    static std::unique_ptr<SWCore>& core() {
        static std::unique_ptr<SWCore> object;
        return object;
    }
    static SWPreferences::Settings& settings() { return SWPreferences::standardSettings(); }

    // Runs the operation in each mode: the analysis changes nothing, the
    // test run moves exactly the expected items to their backups (moved back
    // afterwards for the next mode), the deletion removes them; each mode
    // logs and counts exactly them and leaves the kept items alone.
    void expectInEveryMode(const std::function<void()>& operation, const PathSet& removed, const PathSet& kept) {
        // Checked before any mode runs, so a missing fixture file is reported as such rather than
        // as a removal.
        for (const auto& path : removed) ASSERT_TRUE(exists(path)) << "fixture lacks " << path;
        for (const auto& path : kept) ASSERT_TRUE(exists(path)) << "fixture lacks " << path;
        // The order matters: the analysis must see untouched files, and the test run's backups are
        // renamed back so the deletion finds the originals again; the deletion goes last because
        // it is final.
        for (Mode mode : {Mode::Analysis, Mode::TestRun, Mode::Deletion}) {
            SCOPED_TRACE(name(mode));
            // Deletion is the mode with both flags off.
            core()->setAnalyze(mode == Mode::Analysis);
            settings().setTestMode(mode == Mode::TestRun);
            operation();
            // All three modes must log exactly the removed set, the analysis included.
            EXPECT_EQ(loggedPaths(), removed);
            EXPECT_EQ(core()->fileCount(), removed.size());
            for (const auto& path : kept) EXPECT_TRUE(exists(path)) << path;
            for (const auto& path : removed) {
                // Expected per mode: analysis, original present and no backup; test run, original
                // gone and backup present; deletion, neither.
                EXPECT_EQ(exists(path), mode == Mode::Analysis) << path;
                EXPECT_EQ(exists(path + kBackupSuffix), mode == Mode::TestRun) << path;
                // Restores the original name so the deletion pass has something to remove.
                if (mode == Mode::TestRun) rename((path + kBackupSuffix).c_str(), path.c_str());
            }
        }
        // Test mode is cleared in TearDown instead.
        core()->setAnalyze(false);
    }
};

TEST_F(AssetRemoval, LanguagesOfTheChosenLanguagesOnly) {
    const Paths folders = {"/System/Library/Frameworks/UIKit.framework",
                           "/System/Library/CoreServices/SpringBoard.app",
                           bundles()["com.example.reader"],
                           bundles()["com.apple.Maps"],
                           bundles()["com.example.keeper"],
                           "/System/Library/Carrier Bundles/iPhone/Default.bundle",
                           // Named like a variant of a chosen language: only
                           // its own localizations of that language go.
                           "/Library/Application Support/it-Reader", "/Library/fr_Tools"};
    // The chosen languages' names, bare codes and regional forms with either separator all go.
    const Paths removedNames = {"fr", "French", "fr_CA", "fr-FR", "it", "Italian", "ja", "Japanese"};
    // The decoys "fra" and "Frenchy" only begin with a chosen code or name and must stay, as must
    // the protected languages and the unchosen Chinese variant.
    const Paths keptNames = {"en",      "English", "de",  "German",  "de_CH",  "es",
                             "Spanish", "es-MX",   "fra", "Frenchy", "zh-Hans"};
    PathSet removed, kept;
    for (const auto& folder : folders) {
        // Excluded applications and the carrier bundles keep everything.
        bool protectedFolder =
            folder == bundles()["com.example.keeper"] || folder.find("Carrier Bundles") != std::string::npos;
        for (const auto& name : removedNames)
            (protectedFolder ? kept : removed).insert(DeviceAssets::addLocalization(kDevice, folder, name));
        for (const auto& name : keptNames) kept.insert(DeviceAssets::addLocalization(kDevice, folder, name));
    }
    const std::string bundle = NSBundle::mainBundle().bundlePath();
    // The program's own per-language tables follow the same choice as the localizations.
    for (const char* table : {"French", "Italian", "Japanese"})
        removed.insert(fmt::format("{}/{}.strings", bundle, table));
    for (const char* table : {"English", "German", "Spanish", "Chinese (Simplified)"})
        kept.insert(fmt::format("{}/{}.strings", bundle, table));

    expectInEveryMode([] { core()->removeLanguagesWithSettings(settings()); }, removed, kept);
}

TEST_F(AssetRemoval, TheProgramsOwnTablesStayWhenItIsExcluded) {
    const std::string bundle = NSBundle::mainBundle().bundlePath();
    kDevice.writeFile(bundle + "/Japanese.strings", "\"LANGNAME\" = \"Japanese\";\n");
    // With the program's own bundle excluded from language tools, its Japanese table stays and is
    // not logged; the mask is set back to 0 afterwards so later tests see the bundle as touchable.
    appList()->setExclusionMask(SWAppExclusionMaskLanguageTools, kSWBundleIdentifier);
    core()->removeLanguagesWithSettings(settings());
    appList()->setExclusionMask(0, kSWBundleIdentifier);
    EXPECT_TRUE(exists(bundle + "/Japanese.strings"));
    EXPECT_EQ(loggedPaths().count(bundle + "/Japanese.strings"), 0u);
}

TEST_F(AssetRemoval, KeyboardsAndTheirLinguisticData) {
    PathSet removed, kept;
    for (const char* code : {"fr", "it", "ja"})
        for (const auto& path : DeviceAssets::addKeyboard(kDevice, code)) removed.insert(path);
    for (const char* code : {"en", "de", "es", "zh"})
        for (const auto& path : DeviceAssets::addKeyboard(kDevice, code)) kept.insert(path);
    // A regional keyboard goes with its language; linguistic data is named
    // by the bare code only.
    Paths regional = DeviceAssets::addKeyboard(kDevice, "fr_CA");
    // Of the three paths the regional keyboard yields, the first and third go; the second is
    // linguistic data named by the regional code, so it is expected to stay.
    removed.insert({regional[0], regional[2]});
    kept.insert(regional[1]);

    expectInEveryMode([] { core()->removeKeyboardsWithSettings(settings()); }, removed, kept);
}

TEST_F(AssetRemoval, VoiceControlLanguages) {
    PathSet removed, kept;
    // Both French regions go: the voices are chosen by language code, whatever the region or
    // group.
    for (auto [code, region, group] :
         {std::tuple{"fr", "FR", "Female"}, {"fr", "CA", "Male"}, {"it", "IT", "Female"}, {"ja", "JP", "Male"}})
        for (const auto& path : DeviceAssets::addVoices(kDevice, code, region, group)) removed.insert(path);
    for (auto [code, region, group] :
         {std::tuple{"en", "US", "Female"}, {"de", "DE", "Male"}, {"es", "ES", "Female"}, {"zh", "CN", "Male"}})
        for (const auto& path : DeviceAssets::addVoices(kDevice, code, region, group)) kept.insert(path);

    expectInEveryMode([] { core()->removeVoiceControlLanguagesWithSettings(settings()); }, removed, kept);
}

// ---- images ----------------------------------------------------------------

class ImageRemoval : public AssetRemoval {
protected:
    void SetUp() override { makeImages(); }

    // The same images in every bundle.
    void makeImages() {
        // Every bundle gets the same files, but only reader and tool count as touchable: keeper is
        // excluded and Maps is Apple's.
        for (const char* id : {"com.example.reader", "com.example.tool", "com.example.keeper", "com.apple.Maps"}) {
            const std::string& bundle = bundles()[id];
            for (const auto& name : DeviceAssets::imageNames("Icon", "png", false)) add(bundle + "/" + name);
            for (const auto& name : DeviceAssets::imageNames("Back", "jpg", true)) add(bundle + "/" + name);
            add(bundle + "/Lonely.png");
            add(bundle + "/Sharp@2x.png");
            add(bundle + "/Shout@2X~IPHONE.PNG");
            add(bundle + "/Shout~IPHONE.PNG");
            add(bundle + "/Deep/Art@3x.gif");
            add(bundle + "/Deep/Art.gif");
            // A folder with a scale marker of its own, and a decoy where a
            // replacement in the whole path would lead.
            add(bundle + "/Res@2x.bundle/pic@2x.png");
            add(bundle + "/Res@2x.bundle/pic.png");
            add(bundle + "/Res.bundle/pic.png");
            add(bundle + "/Default-568h@2x.png");
            add(bundle + "/Default-Portrait.png");
            add(bundle + "/Icon-72.png");
            add(bundle + "/Cover-ipad@2x.jpeg");
            // A scale marker on a non-image file; no expected set ever includes it.
            add(bundle + "/Data@3x.plist");  // no image
            add(bundle + "/iTunesArtwork");
        }
    }

    void TearDown() override {
        AssetRemoval::TearDown();
        // Removes whatever the test left; files already deleted just make remove fail, which is
        // ignored.
        for (const auto& path : made_) remove(path.c_str());
    }

    void add(const std::string& path) {
        ASSERT_TRUE(DeviceAssets::addImage(kDevice, path)) << path;
        // Recorded only once planting succeeded, because the ASSERT returns before this.
        made_.insert(path);
    }

    // Paths, in the applications the image tools may touch, of the names.
    static PathSet inTouchable(const Paths& names) {
        PathSet paths;
        for (const char* id : {"com.example.reader", "com.example.tool"})
            for (const auto& name : names) paths.insert(bundles()[id] + "/" + name);
        return paths;
    }

    // Everything made less the removed.
    PathSet keptBesides(const PathSet& removed) const {
        PathSet kept;
        for (const auto& path : made_)
            if (!removed.count(path)) kept.insert(path);
        return kept;
    }

    PathSet made_;
};

TEST_F(ImageRemoval, ImagesForASharperScreen) {
    PretendModel model("iPhone7,2");  // scale 2
    PathSet removed =
        inTouchable({"Icon@3x.png", "Back@3x.jpg", "Back@3x~iphone.jpg", "Back@3x~ipad.jpg", "Deep/Art@3x.gif"});
    expectInEveryMode([] { core()->removeImagesWithScale(3, settings()); }, removed, keptBesides(removed));
}

TEST_F(ImageRemoval, ImagesForACoarserScreenOnlyWhereASharperOneStandsIn) {
    PretendModel model("iPhone7,2");  // scale 2
    // Lonely.png has no sharper version; the decoy Res.bundle/pic.png is no
    // twin of anything.
    PathSet removed = inTouchable(
        {"Icon.png", "Back.jpg", "Back~iphone.jpg", "Back~ipad.jpg", "Shout~IPHONE.PNG", "Res@2x.bundle/pic.png"});
    expectInEveryMode([] { core()->removeImagesWithScale(1, settings()); }, removed, keptBesides(removed));
}

TEST_F(ImageRemoval, OnAScale3DeviceEachTwinCountsOnce) {
    PretendModel model("iPhone10,3");  // scale 3
    {
        SCOPED_TRACE("scale 2");
        PathSet removed = inTouchable({"Icon@2x.png", "Back@2x.jpg", "Back@2x~iphone.jpg", "Back@2x~ipad.jpg"});
        expectInEveryMode([] { core()->removeImagesWithScale(2, settings()); }, removed, keptBesides(removed));
    }
    // Replants the @2x files the scale-2 deletion removed, so the scale-1 round again finds
    // Icon.png with both its twins.
    makeImages();
    {
        SCOPED_TRACE("scale 1");
        // Icon.png has both an @2x and an @3x version: one entry.
        PathSet removed = inTouchable({"Icon.png", "Back.jpg", "Back~iphone.jpg", "Back~ipad.jpg", "Shout~IPHONE.PNG",
                                       "Deep/Art.gif", "Res@2x.bundle/pic.png"});
        expectInEveryMode([] { core()->removeImagesWithScale(1, settings()); }, removed, keptBesides(removed));
    }
}

TEST_F(ImageRemoval, NothingOnTheDevicesOwnScaleOrAnUnknownModel) {
    {
        // Nothing goes at the device's own scale or at the out-of-range scales 0 and 4.
        PretendModel model("iPhone7,2");
        core()->removeImagesWithScale(2, settings());
        EXPECT_EQ(core()->fileCount(), 0u);
        core()->removeImagesWithScale(0, settings());
        core()->removeImagesWithScale(4, settings());
        EXPECT_EQ(core()->fileCount(), 0u);
    }
    // An unknown model gives no scale or screen, so neither scale nor iPad or 4-inch removals
    // touch anything.
    PretendModel model("iPhone99,1");
    for (uint64_t scale : {1, 2, 3}) {
        core()->removeImagesWithScale(scale, settings());
        EXPECT_EQ(core()->fileCount(), 0u) << scale;
    }
    core()->removeIPadImagesWithSettings(settings());
    EXPECT_EQ(core()->fileCount(), 0u);
    core()->remove4InchImagesWithSettings(settings());
    EXPECT_EQ(core()->fileCount(), 0u);
    for (const auto& path : made_) EXPECT_TRUE(exists(path)) << path;
    // The log of the last run still records its count, zero.
    EXPECT_NE(SWTest::readFile(SWConfig::logFilePath()).find("Number of files: 0"), std::string::npos);
}

TEST_F(ImageRemoval, IPadImagesOnlyOnAKnownModelThatIsNoIPad) {
    {
        // On an iPad its own images stay.
        PretendModel model("iPad6,11");
        core()->removeIPadImagesWithSettings(settings());
        EXPECT_EQ(core()->fileCount(), 0u);
    }
    PretendModel model("iPhone7,2");
    // Besides ~ipad names, the expected set includes Default-Portrait, the 72-pixel icon and the
    // "-ipad" name with a scale marker.
    PathSet removed = inTouchable({"Back~ipad.jpg", "Back@2x~ipad.jpg", "Back@3x~ipad.jpg", "Default-Portrait.png",
                                   "Icon-72.png", "Cover-ipad@2x.jpeg"});
    expectInEveryMode([] { core()->removeIPadImagesWithSettings(settings()); }, removed, keptBesides(removed));
}

TEST_F(ImageRemoval, FourInchImagesOnlyOnAKnownModelWithoutThatScreen) {
    {
        // No 4-inch launch images are removed on this model.
        PretendModel model("iPhone5,2");
        core()->remove4InchImagesWithSettings(settings());
        EXPECT_EQ(core()->fileCount(), 0u);
    }
    PretendModel model("iPhone7,2");
    PathSet removed = inTouchable({"Default-568h@2x.png"});
    // Only the deletion is checked here; analysis and test mode are both off at this point.
    core()->remove4InchImagesWithSettings(settings());
    EXPECT_EQ(loggedPaths(), removed);
    for (const auto& path : removed) EXPECT_FALSE(exists(path));
}

TEST_F(ImageRemoval, StoreArtwork) {
    PathSet removed = inTouchable({"iTunesArtwork"});
    for (const char* id : {"com.example.reader", "com.example.tool", "com.example.keeper"}) {
        // A second artwork in the folder holding each bundle; keeper's stays, as do the ones
        // inside keeper and Maps.
        std::string beside = NSStringPathAdditions::stringByDeletingLastPathComponent(bundles()[id]) + "/iTunesArtwork";
        add(beside);
        if (std::string(id) != "com.example.keeper") removed.insert(beside);
    }
    core()->removeITunesArtworksWithSettings(settings());
    EXPECT_EQ(loggedPaths(), removed);
    for (const auto& path : keptBesides(removed)) EXPECT_TRUE(exists(path)) << path;
}

}  // namespace
