// Runs inside a device: the manager reads the device's global preferences
// and keeps its choice in root's standard defaults.
#include <gtest/gtest.h>

#include <memory>

#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSNotificationCenter.h"
#include "Services/SWLocalizationManager.h"
#include "TestSupport.h"

namespace {

// Sets the device's language list and region; nullopt leaves the key out,
// and no global preferences at all when both are left out.
void setDevice(std::optional<PlistValue::Array> languages, std::optional<std::string> locale) {
    // The old file is removed first, so a case that leaves out both keys finds no preferences at
    // all rather than the previous case's.
    NSFileManager::removeItemAtPath(kSWGlobalPreferencesPath);
    if (languages || locale) {
        PlistValue::Dictionary prefs;
        if (languages) prefs["AppleLanguages"] = *languages;
        if (locale) prefs["AppleLocale"] = *locale;
        ASSERT_TRUE(PlistValue(prefs).writeFile(kSWGlobalPreferencesPath, PlistValue::Format::Binary));
    }
    // Called after every change of the file, including a plain removal, so later reads see this
    // case's preferences.
    NSLocale::resetCache();
}

class SWLocalizationManagerTest : public ::testing::Test {
protected:
    // Must run inside a device. The stored "language" is removed so every test starts with no
    // stored choice, and the device defaults to "en" with "en_US".
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        NSUserDefaults::standardUserDefaults().removeObjectForKey("language");
        setDevice(PlistValue::Array{"en"}, "en_US");
    }

    // Adds a table (its name, its language name or none, further entries).
    static void addTable(const SWTest::TemporaryDirectory& folder, const std::string& name, const std::string& langName,
                         const std::string& entries = "") {
        // The "LANGNAME" entry gives the table's language in its own tongue; an empty langName
        // writes only the extra entries, which makes a table with no language. The file is named
        // after the table plus ".strings".
        std::string text = langName.empty() ? entries : "\"LANGNAME\" = \"" + langName + "\";\n" + entries;
        SWTest::writeFile(folder / (name + ".strings"), text);
    }
    // The same, writing into the fixture's own bundle folder.
    void addTable(const std::string& name, const std::string& langName, const std::string& entries = "") {
        addTable(bundle, name, langName, entries);
    }

    // A manager over the folder, counting its notifications.
    std::shared_ptr<SWLocalizationManager> make(const SWTest::TemporaryDirectory* folder = nullptr) {
        // The counter is reset on each make, and the observer is registered with this manager as
        // its object, so it counts only this manager's posts and checks that each one carries it.
        auto manager = std::make_shared<SWLocalizationManager>((folder ? *folder : bundle).path());
        notifications = 0;
        token = NSNotificationCenter::defaultCenter().addObserverForName(
            SWLocalizationNotification, manager.get(), [this, raw = manager.get()](const NSNotification& n) {
                EXPECT_EQ(n.objectAs<SWLocalizationManager>(), raw);
                ++notifications;
            });
        return manager;
    }

    SWTest::TemporaryDirectory bundle;
    NSObserverToken token;
    int notifications = 0;
};

// systemLanguage is the display name of the first preferred language, and systemLocale is
// AppleLocale as stored, hyphen kept; with no locale it is "en_GB". Taken together, the cases
// order the tries: the whole region's name ("French (Canada)" beats a present English), then the
// first preferred language ("it" beats en_US), then the region's language code ("fr" from "fr-CH"
// once "de" fails), and English last.
TEST_F(SWLocalizationManagerTest, ChoosesTheLanguageFromTheDevice) {
    struct Case {
        std::optional<PlistValue::Array> languages;
        std::optional<std::string> locale;
        std::vector<std::string> tables;
        std::string systemLanguage;
        std::string systemLocale;
        std::string chosen;
    };
    const std::vector<Case> cases = {
        // Through the language code in front of the region's separator.
        {PlistValue::Array{"fr-FR"}, "fr_FR", {"English", "French", "Italian"}, "French (France)", "fr_FR", "French"},
        {PlistValue::Array{"de"}, "fr-CH", {"English", "French"}, "German", "fr-CH", "French"},
        // Through the first preferred language.
        {PlistValue::Array{"it", "fr"}, "en_US", {"English", "French", "Italian"}, "Italian", "en_US", "Italian"},
        // Through the whole region, country included.
        {PlistValue::Array{"en"}, "fr_CA", {"English", "French", "French (Canada)"}, "English", "fr_CA", "French (Canada)"},
        // Nothing fits.
        {PlistValue::Array{"de-DE"}, "de_DE", {"English", "French"}, "German (Germany)", "de_DE", "English"},
        // A code nobody can name is English, not the code.
        {PlistValue::Array{"xx"}, std::nullopt, {"English", "French"}, "English", "en_GB", "English"},
        {PlistValue::Array{}, std::nullopt, {"English", "French"}, "English", "en_GB", "English"},
        {std::nullopt, std::nullopt, {"English", "French"}, "English", "en_GB", "English"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen + " from " + c.locale.value_or("no locale"));
        // A fresh folder for each case, so one case's tables never reach the next.
        SWTest::TemporaryDirectory folder;
        for (const auto& table : c.tables) addTable(folder, table, table);
        setDevice(c.languages, c.locale);
        auto manager = make(&folder);
        EXPECT_EQ(manager->systemLanguage(), c.systemLanguage);
        EXPECT_EQ(manager->systemLocale(), c.systemLocale);
        EXPECT_EQ(manager->userLanguage(), "");
        // Exactly one post each time, even when the choice ends as English; before loadDefaults
        // the user language is empty.
        manager->loadDefaults();  // nothing stored
        EXPECT_EQ(manager->userLanguage(), c.chosen);
        EXPECT_EQ(notifications, 1);
    }
}

// A stored name with a table wins over the device's French; a stored name with no table falls back
// to the device's choice. Each make resets the counter, so both checks expect 1. userLanguage
// answers the table name "French", not its own name "Français".
TEST_F(SWLocalizationManagerTest, TakesTheStoredLanguageOrReplacesOneThatIsGone) {
    addTable("English", "English");
    addTable("French", "Français");
    addTable("Italian", "Italiano");
    setDevice(PlistValue::Array{"fr-FR"}, "fr_FR");
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();

    defaults.setObject("Italian", "language");
    auto manager = make();
    manager->loadDefaults();
    EXPECT_EQ(manager->userLanguage(), "Italian");
    EXPECT_EQ(notifications, 1);

    defaults.setObject("Klingon", "language");
    auto other = make();
    other->loadDefaults();
    EXPECT_EQ(other->userLanguage(), "French");
    EXPECT_EQ(notifications, 1);
}

// SetUp left the device at "en", so falling back means English. Setting the current language again
// posts nothing. Klingon has no table, so it falls back to English, which is a real change from
// French and posts once. nullopt and resetUserLanguage both resolve to the English already in use,
// so they post nothing.
TEST_F(SWLocalizationManagerTest, PostsOnceForEachChangeAndNeverForTheSameLanguage) {
    addTable("English", "English");
    addTable("French", "Français");
    auto manager = make();
    manager->setUserLanguage("French");
    EXPECT_EQ(notifications, 1);
    manager->setUserLanguage("French");
    EXPECT_EQ(notifications, 1);
    // An unknown name falls back to the device's choice (English here): one
    // change, one notification.
    manager->setUserLanguage("Klingon");
    EXPECT_EQ(manager->userLanguage(), "English");
    EXPECT_EQ(notifications, 2);
    // Falling back to the language already in use changes nothing.
    manager->setUserLanguage(std::nullopt);
    manager->resetUserLanguage();
    EXPECT_EQ(notifications, 2);
}

// Even with no English table the fallback ends at "English" instead of searching on; it counts as
// one change from the empty start. Lookups then find no table and answer the key itself.
TEST_F(SWLocalizationManagerTest, WithoutAnEnglishTableTheFallbackStillEnds) {
    addTable("French", "Français", "\"HELLO\" = \"Bonjour\";");
    setDevice(PlistValue::Array{"de"}, "de_DE");
    auto manager = make();
    manager->setUserLanguage("German");
    EXPECT_EQ(manager->userLanguage(), "English");
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(manager->localizedStringForKey("HELLO"), "HELLO");
    manager->setUserLanguage("French");
    EXPECT_EQ(manager->localizedStringForKey("HELLO"), "Bonjour");
}

// A lookup tries the chosen table, then the English table, then answers the key.
TEST_F(SWLocalizationManagerTest, LooksUpTextsWithEnglishAndThenTheKeyAsFallback) {
    addTable("English", "English", "\"HELLO\" = \"Hello\";\n\"ONLYEN\" = \"Only in English\";");
    addTable("French", "Français", "\"HELLO\" = \"Bonjour\";");
    auto manager = make();
    manager->setUserLanguage("French");
    EXPECT_EQ(manager->localizedStringForKey("HELLO"), "Bonjour");
    EXPECT_EQ(manager->localizedStringForKey("ONLYEN"), "Only in English");
    EXPECT_EQ(manager->localizedStringForKey("MISSING"), "MISSING");
    manager->setUserLanguage("English");
    EXPECT_EQ(manager->localizedStringForKey("HELLO"), "Hello");
}

// Languages are ordered by their own names, not by table names, and not by byte order: bytes would
// put "español" after "Français", because 'e' (0x65) follows 'F' (0x46). A table without LANGNAME
// is not offered. Broken.strings lacks its closing semicolon, is reported on stderr by file name,
// and is neither offered nor selectable. Capturing starts before make because the tables are read
// when the manager is built.
TEST_F(SWLocalizationManagerTest, OffersLanguagesInTheOrderOfTheirOwnNames) {
    addTable("English", "English");
    addTable("French", "Français");
    addTable("Spanish", "español");
    addTable("German", "Deutsch");
    addTable("Japanese", "日本語");
    addTable("InfoPlist", "", "\"CFBundleDisplayName\" = \"Sweepora\";");  // no language
    SWTest::writeFile(bundle / "Broken.strings", "\"LANGNAME\" = \"Broken\"");
    ::testing::internal::CaptureStderr();
    auto manager = make();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Broken.strings"), std::string::npos);
    EXPECT_EQ(manager->languageNames(), (std::vector<std::string>{"German", "English", "Spanish", "French", "Japanese"}));
    EXPECT_EQ(manager->localizedLanguageNames(),
              (std::vector<std::string>{"Deutsch", "English", "español", "Français", "日本語"}));
    EXPECT_EQ(manager->localizedLanguageWithName("Spanish"), "español");
    EXPECT_EQ(manager->localizedLanguageWithName("InfoPlist"), std::nullopt);
    manager->setUserLanguage("Broken");
    EXPECT_EQ(manager->userLanguage(), "English");
}

// Once registered for syncing, setting French and synchronizing leaves "language" = "French" in
// root's preferences file. The manager already answers English at registration from the device's
// "en".
TEST_F(SWLocalizationManagerTest, KeepsItsChoiceInTheStandardDefaults) {
    addTable("English", "English");
    addTable("French", "Français");
    auto manager = make();
    NSUserDefaults_SWUserDefaultsSync::registerObject(NSUserDefaults::standardUserDefaults(), manager);
    EXPECT_EQ(manager->userLanguage(), "English");
    manager->setUserLanguage("French");
    ASSERT_TRUE(NSUserDefaults::standardUserDefaults().synchronize());
    auto file = PlistValue::readFile("/var/root/Library/Preferences/com.fernhollow.sweepora.plist");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->stringForKey("language"), "French");
}

// Every call answers the same instance. It reads the shipped tables, whose English table names
// itself "English" and holds the key looked up here.
TEST_F(SWLocalizationManagerTest, TheSharedManagerReadsTheShippedBundle) {
    const auto& shared = SWLocalizationManager::sharedLocalizationManager();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared.get(), SWLocalizationManager::sharedLocalizationManager().get());
    EXPECT_EQ(shared->localizedLanguageWithName("English"), "English");
    shared->setUserLanguage("English");
    EXPECT_EQ(shared->localizedStringForKey("SAFARI"), "Safari");
}

}  // namespace
