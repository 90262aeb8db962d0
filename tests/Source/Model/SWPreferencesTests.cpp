// The settings over a defaults file of the test's own.
#include <gtest/gtest.h>

#include <functional>

#include "Foundation/NSFileTypeNames.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "TestSupport.h"

namespace {

using Steps = std::vector<std::string>;
using D = PlistValue::Dictionary;
using A = PlistValue::Array;

// The list for iOS 8 and later differs from the earlier list only by BATTERYDATA.
const Steps kSteps8 = {"ATTACHMENTS", "SAFARI",    "APPLICATIONS", "OTAUPDATES",      "BATTERYDATA", "DEPENDENCIES",
                       "LOGFILES",    "CACHEFILES", "TEMPFILES",    "FILETYPECLEANUP", "CUSTOMFILES"};
const Steps kSteps7 = {"ATTACHMENTS", "SAFARI",    "APPLICATIONS", "OTAUPDATES",      "DEPENDENCIES",
                       "LOGFILES",    "CACHEFILES", "TEMPFILES",    "FILETYPECLEANUP", "CUSTOMFILES"};

class SWPreferencesTest : public ::testing::Test {
protected:
    // Each test starts on iOS 13, which has the eleven-step list. TearDown sets -1 so a forced
    // version does not reach other tests.
    void SetUp() override { SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_13_0); }
    void TearDown() override { SWSetFoundationVersionNumberForTesting(-1); }

    std::string path() const { return dir / "prefs.plist"; }
    // The defaults as a fresh process would see them after a synchronize.
    NSUserDefaults& reread() {
        // Writing first and then opening a new defaults object on the same file makes checks see
        // what is on disk, not the in-memory copy. Each call replaces the previous reopened
        // object, so a returned reference is valid only until the next call.
        EXPECT_TRUE(defaults.synchronize());
        reopened.emplace(path());
        return *reopened;
    }

    SWTest::TemporaryDirectory dir;
    // The main defaults object and reread use the same file.
    NSUserDefaults defaults{dir / "prefs.plist"};
    std::optional<NSUserDefaults> reopened;
};

TEST_F(SWPreferencesTest, TheStepListFollowsTheFoundationVersion) {
    struct Case {
        double version;
        Steps steps;
    };
    // iOS 5.0 and 7.1 get the ten-step list; 8.0 and 13.0 get the eleven-step list.
    for (const auto& c : {Case{kSWFoundationVersion_iOS_5_0, kSteps7}, Case{kSWFoundationVersion_iOS_7_1, kSteps7},
                          Case{kSWFoundationVersion_iOS_8_0, kSteps8}, Case{kSWFoundationVersion_iOS_13_0, kSteps8}}) {
        SCOPED_TRACE(c.version);
        SWSetFoundationVersionNumberForTesting(c.version);
        EXPECT_EQ(SWPreferences::allCleanupSteps(), c.steps);
        const auto& defaults = SWPreferences::defaultCleanupSteps();
        EXPECT_EQ(defaults.size(), c.steps.size());
        for (const auto& key : c.steps) {
            // Every default is a boolean, on for all steps except ATTACHMENTS, DEPENDENCIES and
            // CUSTOMFILES.
            bool on = key != "ATTACHMENTS" && key != "DEPENDENCIES" && key != "CUSTOMFILES";
            EXPECT_EQ(defaults.at(key), PlistValue(on)) << key;
        }
        // Nothing stored: every step but the three that start off.
        Steps expected;
        for (const auto& key : c.steps) {
            if (key != "ATTACHMENTS" && key != "DEPENDENCIES" && key != "CUSTOMFILES") expected.push_back(key);
        }
        EXPECT_EQ(SWPreferences::enabledCleanupSteps(defaults), expected);
        // A file that does not exist reads like the defaults, with attachments mode 0.
        NSUserDefaults empty(dir / "empty.plist");
        EXPECT_EQ(SWPreferences::enabledCleanupSteps(empty), expected);
        EXPECT_EQ(SWPreferences::messageAttachmentsMode(empty), 0u);
    }
}

TEST_F(SWPreferencesTest, ReadsPartialAndMalformedStoredSteps) {
    struct Case {
        std::string name;
        PlistValue stored;
        Steps enabled;
        uint64_t mode;
    };
    // A stored dictionary replaces the defaults entirely, so a step it lacks reads as off. Texts
    // such as YES and no, and numbers, read as booleans; data and arrays read as off. ATTACHMENTS
    // is a mode: true reads as 1, 1 and 2 are kept, and anything above 2, negative or a text reads
    // as 0 and off. Unknown and wrongly cased keys are ignored. The enabled list follows the step
    // order, not the dictionary's. A value that is no dictionary falls back to the defaults.
    const std::vector<Case> cases = {
        {"only SAFARI", D{{"SAFARI", true}}, {"SAFARI"}, 0},
        {"texts and numbers", D{{"SAFARI", "YES"}, {"LOGFILES", "no"}, {"CACHEFILES", 1}, {"TEMPFILES", 0}},
         {"SAFARI", "CACHEFILES"}, 0},
        {"values without a boolean value read as off", D{{"SAFARI", PlistValue::Data{1}}, {"LOGFILES", A{true}}}, {}, 0},
        {"dictionary order does not matter", D{{"TEMPFILES", true}, {"ATTACHMENTS", 2}, {"APPLICATIONS", true}},
         {"ATTACHMENTS", "APPLICATIONS", "TEMPFILES"}, 2},
        {"smart attachments", D{{"ATTACHMENTS", 1}}, {"ATTACHMENTS"}, 1},
        {"attachments as a boolean", D{{"ATTACHMENTS", true}}, {"ATTACHMENTS"}, 1},
        {"attachments above 2", D{{"ATTACHMENTS", 5}}, {}, 0},
        {"negative attachments", D{{"ATTACHMENTS", -1}}, {}, 0},
        {"attachments as a text", D{{"ATTACHMENTS", "2"}}, {}, 0},
        {"keys outside the list", D{{"UNKNOWN", true}, {"safari", true}}, {}, 0},
        {"no dictionary at all", A{"SAFARI"}, {"SAFARI", "APPLICATIONS", "OTAUPDATES", "BATTERYDATA", "LOGFILES",
                                               "CACHEFILES", "TEMPFILES", "FILETYPECLEANUP"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The raw value is stored with setObject, bypassing the sanitising setter, and read back
        // from disk.
        defaults.setObject(c.stored, "cleanupSettings");
        NSUserDefaults& stored = reread();
        EXPECT_EQ(SWPreferences::enabledCleanupSteps(stored), c.enabled);
        EXPECT_EQ(SWPreferences::messageAttachmentsMode(stored), c.mode);
        for (const auto& key : kSteps8) {
            bool enabled = std::find(c.enabled.begin(), c.enabled.end(), key) != c.enabled.end();
            EXPECT_EQ(SWPreferences::isCleanupStepEnabled(stored, key), enabled) << key;
        }
    }
}

TEST_F(SWPreferencesTest, BatteryDataIsNoStepBelowIOS8) {
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_1);
    defaults.setObject(D{{"BATTERYDATA", true}, {"SAFARI", true}}, "cleanupSettings");
    // Below iOS 8, BATTERYDATA is not a step, so it is not listed even when stored as on.
    EXPECT_EQ(SWPreferences::enabledCleanupSteps(defaults), Steps{"SAFARI"});
}

TEST_F(SWPreferencesTest, ChangesStepsAndTheAttachmentsMode) {
    // Mode 3 is out of range and is stored as 0. Mode 2 is kept, and the enabled list then starts
    // with ATTACHMENTS, as the step order does.
    SWPreferences::setMessageAttachmentsMode(defaults, 3);
    EXPECT_EQ(SWPreferences::cleanupSteps(defaults).at("ATTACHMENTS"), PlistValue(0));
    SWPreferences::setMessageAttachmentsMode(defaults, 2);
    EXPECT_EQ(SWPreferences::enabledCleanupSteps(defaults).front(), "ATTACHMENTS");
    EXPECT_EQ(SWPreferences::messageAttachmentsMode(reread()), 2u);

    SWPreferences::setCleanupStep(defaults, "SAFARI", false);
    SWPreferences::setCleanupStep(defaults, "DEPENDENCIES", true);
    EXPECT_FALSE(SWPreferences::isCleanupStepEnabled(defaults, "SAFARI"));
    EXPECT_TRUE(SWPreferences::isCleanupStepEnabled(defaults, "DEPENDENCIES"));
    // Resetting one step restores its default, which turns SAFARI back on and leaves DEPENDENCIES
    // as set. An unknown name adds no key.
    SWPreferences::resetCleanupStep(defaults, "SAFARI");
    SWPreferences::resetCleanupStep(defaults, "NOSTEP");
    EXPECT_TRUE(SWPreferences::isCleanupStepEnabled(defaults, "SAFARI"));
    EXPECT_TRUE(SWPreferences::isCleanupStepEnabled(defaults, "DEPENDENCIES"));
    EXPECT_EQ(SWPreferences::cleanupSteps(defaults).count("NOSTEP"), 0u);

    // Resetting all steps stores exactly the default dictionary.
    SWPreferences::resetCleanupSteps(defaults);
    EXPECT_EQ(SWPreferences::cleanupSteps(reread()), SWPreferences::defaultCleanupSteps());
    Steps expected = {"SAFARI", "APPLICATIONS", "OTAUPDATES", "BATTERYDATA", "LOGFILES", "CACHEFILES", "TEMPFILES",
                      "FILETYPECLEANUP"};
    EXPECT_EQ(SWPreferences::enabledCleanupSteps(defaults), expected);
}

TEST_F(SWPreferencesTest, SanitisesAStepDictionaryWhenItIsSet) {
    // The setter replaces a known step's value that has no boolean meaning with that step's
    // default, so empty data on SAFARI becomes true and an empty array on DEPENDENCIES becomes
    // false. Booleans and the text YES are kept, and a foreign key is kept as given. ATTACHMENTS
    // outside 0 to 2 becomes 0.
    SWPreferences::setCleanupSteps(defaults, D{{"SAFARI", PlistValue::Data{}},
                                               {"DEPENDENCIES", A{}},
                                               {"CACHEFILES", false},
                                               {"LOGFILES", "YES"},
                                               {"FOREIGN", PlistValue::Data{1}},
                                               {"ATTACHMENTS", 7}});
    EXPECT_EQ(SWPreferences::cleanupSteps(reread()), (D{{"SAFARI", true},
                                                        {"DEPENDENCIES", false},
                                                        {"CACHEFILES", false},
                                                        {"LOGFILES", "YES"},
                                                        {"FOREIGN", PlistValue::Data{1}},
                                                        {"ATTACHMENTS", 0}}));
    // An empty dictionary still gets ATTACHMENTS 0, and a text mode of 1 is stored as 0. No
    // dictionary at all stores the defaults.
    SWPreferences::setCleanupSteps(defaults, D{});
    EXPECT_EQ(SWPreferences::cleanupSteps(defaults), (D{{"ATTACHMENTS", 0}}));
    SWPreferences::setCleanupSteps(defaults, D{{"ATTACHMENTS", "1"}});
    EXPECT_EQ(SWPreferences::cleanupSteps(defaults), (D{{"ATTACHMENTS", 0}}));
    SWPreferences::setCleanupSteps(defaults, D{{"ATTACHMENTS", 1}});
    EXPECT_EQ(SWPreferences::cleanupSteps(defaults), (D{{"ATTACHMENTS", 1}}));
    SWPreferences::setCleanupSteps(defaults, std::nullopt);
    EXPECT_EQ(SWPreferences::cleanupSteps(defaults), SWPreferences::defaultCleanupSteps());
}

// File types are kept as given, with duplicates and case preserved, including letters outside
// ASCII, digits, hyphen, underscore and percent. An entry is dropped when it is protected (plist,
// dylib, db, strings, matched case-sensitively), empty, not a text, not valid UTF-8, or holds a
// dot, space, slash or glob character. If nothing is left, or nothing was given, the defaults log,
// logs, tmp and temp are stored.
TEST_F(SWPreferencesTest, SanitisesFileTypes) {
    struct Case {
        std::string name;
        std::optional<A> given;
        std::vector<std::string> stored;
    };
    const std::vector<Case> cases = {
        {"kept", A{"PLIST", "my-log", "50%", "old_log", "log", "log", "日志", "café", "bak2"},
         {"PLIST", "my-log", "50%", "old_log", "log", "log", "日志", "café", "bak2"}},
        {"dropped", A{"plist", "tar.gz", "a b", "", 7, "*", "a/b", "x?", "db", "\xC3", "ok"}, {"ok"}},
        {"all dropped", A{"plist", "dylib", "db", "strings", ""}, {"log", "logs", "tmp", "temp"}},
        {"empty", A{}, {"log", "logs", "tmp", "temp"}},
        {"nothing", std::nullopt, {"log", "logs", "tmp", "temp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SWPreferences::setFileTypes(defaults, c.given);
        NSUserDefaults& stored = reread();
        EXPECT_EQ(stored.stringArrayForKey("fileTypes"), c.stored);
        EXPECT_EQ(SWPreferences::fileTypes(stored), c.stored);
    }
    // The protected list holds 19 types.
    EXPECT_EQ(SWPreferences::protectedFileTypes().size(), 19u);
}

TEST_F(SWPreferencesTest, ReadsFileTypesSanitisedWhateverTheStoreHolds) {
    // The file-type step deletes from "/" as root: an old or edited store
    // must not reach it unfiltered.
    struct Case {
        std::string name;
        std::optional<PlistValue> stored;
        std::vector<std::string> read;
    };
    // Reading filters the same way. A value that is no array reads as the defaults, and so does a
    // list where only protected or invalid names remain, such as sqlite/../db with its slash.
    const std::vector<Case> cases = {
        {"absent", std::nullopt, {"log", "logs", "tmp", "temp"}},
        {"not an array", PlistValue("log"), {"log", "logs", "tmp", "temp"}},
        {"tampered", PlistValue(A{"log", "*", "", "plist", ".", 3, "bak"}), {"log", "bak"}},
        {"only protected", PlistValue(A{"db", "sqlite/../db"}), {"log", "logs", "tmp", "temp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) {
            defaults.setObject(*c.stored, "fileTypes");
        } else {
            defaults.removeObjectForKey("fileTypes");
        }
        EXPECT_EQ(SWPreferences::fileTypes(reread()), c.read);
    }
}

TEST_F(SWPreferencesTest, CustomFilesRoundTripThroughTheDefaultsFile) {
    // Nothing stored reads as no list at all, not as an empty one.
    EXPECT_EQ(SWPreferences::customFiles(defaults), std::nullopt);
    std::vector<SWCustomFile> entries = {
        *SWCustomFile::make("/var/mobile/Downloads", NSFileTypeDirectory, 2, true,
                            SWCustomFileMatch::make("tmp", std::nullopt, ".part")),
        *SWCustomFile::make("/var/mobile/Media/huge.mov", NSFileTypeRegular),
        *SWCustomFile::make("/var/mobile/Library/Junk", NSFileTypeDirectory, 0, false),
    };
    SWPreferences::setCustomFiles(defaults, entries);
    NSUserDefaults& stored = reread();
    EXPECT_EQ(SWPreferences::customFiles(stored), entries);
    // The stored form keeps the exact keys and values older stores have.
    auto raw = stored.arrayForKey("customFiles");
    ASSERT_TRUE(raw);
    ASSERT_EQ(raw->size(), 3u);
    // The stored dictionary of a plain file has only its path and its type name.
    EXPECT_EQ((*raw)[1], PlistValue(D{{"filePath", "/var/mobile/Media/huge.mov"}, {"fileType", "NSFileTypeRegular"}}));

    // A dictionary that gives no entry is left out; the others stay in order.
    A damaged = *raw;
    // On reading, a dictionary lacking its type and an item that is no dictionary are both
    // skipped.
    damaged.insert(damaged.begin() + 1, D{{"filePath", "/only/a/path"}});
    damaged.push_back("not a dictionary");
    defaults.setObject(damaged, "customFiles");
    EXPECT_EQ(SWPreferences::customFiles(reread()), entries);

    // A value that is no array reads as no list, and storing an empty list removes the key.
    defaults.setObject("not an array", "customFiles");
    EXPECT_EQ(SWPreferences::customFiles(defaults), std::nullopt);
    SWPreferences::setCustomFiles(defaults, entries);
    SWPreferences::setCustomFiles(defaults, std::vector<SWCustomFile>{});
    EXPECT_EQ(reread().objectForKey("customFiles"), std::nullopt);
    EXPECT_EQ(SWPreferences::customFiles(defaults), std::nullopt);
}

TEST_F(SWPreferencesTest, KeepsLanguagesToRemoveInAStableOrder) {
    EXPECT_EQ(SWPreferences::languagesToRemove(defaults), std::nullopt);
    // Languages are stored as a sorted list without duplicates, whatever order they were added in.
    SWPreferences::addLanguageToRemove(defaults, "Korean");
    SWPreferences::addLanguageToRemove(defaults, "Arabic");
    SWPreferences::addLanguageToRemove(defaults, "Japanese");
    SWPreferences::addLanguageToRemove(defaults, "Arabic");
    EXPECT_EQ(reread().stringArrayForKey("languagesToRemove"), (std::vector<std::string>{"Arabic", "Japanese", "Korean"}));
    SWPreferences::setLanguagesToRemove(defaults, std::set<std::string>{"Thai", "Greek"});
    EXPECT_EQ(reread().stringArrayForKey("languagesToRemove"), (std::vector<std::string>{"Greek", "Thai"}));
    SWPreferences::removeLanguageToRemove(defaults, "Thai");
    EXPECT_EQ(SWPreferences::languagesToRemove(defaults), (std::set<std::string>{"Greek"}));
    // Removing the last language removes the key, as do removeAllLanguagesToRemove and storing an
    // empty set. A dictionary under the key reads as no list.
    SWPreferences::removeLanguageToRemove(defaults, "Greek");
    EXPECT_EQ(reread().objectForKey("languagesToRemove"), std::nullopt);
    SWPreferences::setLanguagesToRemove(defaults, std::set<std::string>{"Thai"});
    SWPreferences::removeAllLanguagesToRemove(defaults);
    EXPECT_EQ(SWPreferences::languagesToRemove(defaults), std::nullopt);
    SWPreferences::setLanguagesToRemove(defaults, std::set<std::string>{});
    EXPECT_EQ(defaults.objectForKey("languagesToRemove"), std::nullopt);
    defaults.setObject(D{}, "languagesToRemove");
    EXPECT_EQ(SWPreferences::languagesToRemove(defaults), std::nullopt);
}

TEST_F(SWPreferencesTest, OneDefaultsObjectServesEveryProtocol) {
    SWPreferences::Settings settings(defaults);
    // One Settings object serves each settings interface over the same defaults, so a test mode
    // set through one is seen through another and written to the file.
    SWRemovalSettings& removal = static_cast<SWCleanupSettings&>(settings);
    SWAssetsSettings& assets = settings;
    SWLanguagesSettings& languages = settings;
    SWUserInterfaceSettings& ui = settings;
    EXPECT_FALSE(removal.testMode());
    assets.setTestMode(true);
    EXPECT_TRUE(languages.testMode());
    EXPECT_TRUE(reread().boolForKey("testMode"));

    // A theme that was never set reads as none, and setting none removes the key.
    EXPECT_EQ(ui.theme(), std::nullopt);
    ui.setTheme("Dark");
    EXPECT_EQ(SWPreferences::theme(reread()), "Dark");
    ui.setTheme(std::nullopt);
    EXPECT_EQ(reread().objectForKey("theme"), std::nullopt);

    SWCleanupSettings& cleanup = settings;
    // Mode 1 enables the ATTACHMENTS step through the cleanup interface, which reports the
    // eleven-step list on iOS 13.
    cleanup.setMessageAttachmentsMode(1);
    EXPECT_TRUE(cleanup.isCleanupStepEnabled("ATTACHMENTS"));
    EXPECT_EQ(cleanup.allCleanupSteps(), kSteps8);
    languages.addLanguageToRemove("Thai");
    EXPECT_EQ(SWPreferences::languagesToRemove(reread()), (std::set<std::string>{"Thai"}));
}

// Settings that did not read are kept aside, and every run is a test run
// until the user chooses a setting of the clean anew. What the application
// writes back for itself at each synchronize (the language, the plug-ins,
// the excluded applications, the theme, the languages to remove) leaves the
// guard up, in this process and in the next one.
class KeptAsideSettingsTest : public SWPreferencesTest {
protected:
    void SetUp() override {
        SWPreferencesTest::SetUp();
        // A binary plist header followed by junk cannot be read, so each test starts with the
        // settings kept aside.
        SWTest::writeFile(path(), "bplist00 damaged");
    }
    // The unreadable file is expected at the preferences path with .unreadable appended.
    std::string kept() const { return path() + ".unreadable"; }
};

TEST_F(KeptAsideSettingsTest, WhatTheApplicationWritesBackKeepsTheGuard) {
    SWPreferences::Settings settings(defaults);
    EXPECT_EQ(settings.keptAsideSettings(), kept());
    EXPECT_TRUE(settings.runsAreTestRuns());
    // A launch that changes nothing: the values written back on leaving.
    defaults.setObject("English", "language");
    defaults.setObject(D{{"com.example.widget", true}}, "plugins");
    defaults.setObject(A{"com.example.app"}, "excludedApps");
    settings.setTheme("Dark");
    SWPreferences::setLanguagesToRemove(defaults, std::set<std::string>{"Thai"});
    ASSERT_TRUE(defaults.synchronize());
    EXPECT_FALSE(SWTest::readFile(path()).empty()) << "a preferences file was written";
    EXPECT_EQ(settings.keptAsideSettings(), kept());
    // The next process finds that file beside the kept one: still kept aside.
    NSUserDefaults next(path());
    SWPreferences::Settings nextSettings(next);
    EXPECT_EQ(nextSettings.keptAsideSettings(), kept());
    EXPECT_FALSE(nextSettings.testMode());
    EXPECT_TRUE(nextSettings.runsAreTestRuns());
}

// Only a stored setting of the clean is the user's choice: a default
// registered for one of them, in the process or for the next one, is none.
TEST_F(KeptAsideSettingsTest, ARegisteredDefaultOfASettingOfTheCleanKeepsTheGuard) {
    // Each registered default is one setting of the clean. It is registered in this process and
    // again before the next process reads the file.
    const D registered[] = {
        {{"testMode", false}},
        {{"cleanupSettings", SWPreferences::defaultCleanupSteps()}},
        {{"customFiles", A{}}},
        {{"fileTypes", SWPreferences::defaultFileTypes()}},
    };
    for (const auto& values : registered) {
        SCOPED_TRACE(values.begin()->first);
        SWTest::writeFile(path(), "bplist00 damaged");
        NSUserDefaults fresh(path());
        fresh.registerDefaults(values);
        SWPreferences::Settings settings(fresh);
        EXPECT_EQ(settings.keptAsideSettings(), kept());
        EXPECT_TRUE(settings.runsAreTestRuns());
        ASSERT_TRUE(fresh.synchronize());
        NSUserDefaults next(path());
        next.registerDefaults(values);
        EXPECT_EQ(SWPreferences::keptAsideSettings(next), kept());
    }
}

TEST_F(KeptAsideSettingsTest, TheUsersChangeOfASettingOfTheCleanLiftsTheGuard) {
    struct Case {
        const char* name;
        std::function<void(SWCleanupSettings&)> change;
        bool testModeAfter;
    };
    // Storing any setting of the clean lifts the guard. Only turning test mode off ends test runs;
    // every other change stores test mode as on.
    const Case cases[] = {
        {"test mode off", [](SWCleanupSettings& s) { s.setTestMode(false); }, false},
        {"test mode on", [](SWCleanupSettings& s) { s.setTestMode(true); }, true},
        {"a step", [](SWCleanupSettings& s) { s.setCleanupStep("SAFARI", false); }, true},
        {"the attachments mode", [](SWCleanupSettings& s) { s.setMessageAttachmentsMode(1); }, true},
        {"every step reset", [](SWCleanupSettings& s) { s.resetCleanupSteps(); }, true},
        {"file types", [](SWCleanupSettings& s) { s.setFileTypes(A{"log"}); }, true},
        {"custom entries",
         [](SWCleanupSettings& s) {
             s.setCustomFiles(std::vector<SWCustomFile>{*SWCustomFile::make("/var/mobile/Junk", NSFileTypeRegular)});
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SWTest::writeFile(path(), "bplist00 damaged");
        NSUserDefaults fresh(path());
        SWPreferences::Settings settings(fresh);
        ASSERT_EQ(settings.keptAsideSettings(), kept());
        c.change(settings);
        // The guard is lifted as soon as the change is made, before any synchronize.
        EXPECT_EQ(settings.keptAsideSettings(), std::nullopt);
        // A change other than test mode keeps test mode as the screens
        // showed it: on.
        EXPECT_EQ(settings.testMode(), c.testModeAfter);
        EXPECT_EQ(settings.runsAreTestRuns(), c.testModeAfter);
        ASSERT_TRUE(fresh.synchronize());
        NSUserDefaults next(path());
        // The next process sees no kept-aside settings and the test mode the change left.
        EXPECT_EQ(SWPreferences::keptAsideSettings(next), std::nullopt);
        EXPECT_EQ(SWPreferences::testMode(next), c.testModeAfter);
    }
}

}  // namespace
