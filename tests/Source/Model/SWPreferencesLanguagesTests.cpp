// Runs inside a device with the application bundle: the language list is the
// bundle's "lang", the system language comes from the device's settings.
#include <gtest/gtest.h>

#include <algorithm>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSLocale.h"
#include "Model/NSUserDefaults+SWLocalization.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Services/SWLocalizationManager.h"
#include "TestSupport.h"

namespace {

using Names = std::vector<std::string>;

// Writes the global preferences as a binary plist with one preferred language and a locale, then
// drops the locale cache so the next lookup reads the new language. An ASSERT failure here returns
// only from this helper.
void setDeviceLanguage(const std::string& language) {
    ASSERT_TRUE(PlistValue(PlistValue::Dictionary{{"AppleLanguages", PlistValue::Array{language}}, {"AppleLocale", "en_US"}})
                    .writeFile(kSWGlobalPreferencesPath, PlistValue::Format::Binary));
    NSLocale::resetCache();
}

// A manager over tables of the given names, on a device whose first
// language is deviceLanguage, with userLanguage chosen.
std::shared_ptr<SWLocalizationManager> manager(const SWTest::TemporaryDirectory& bundle, const std::string& deviceLanguage,
                                               const std::string& userLanguage, const Names& tables) {
    // Each table becomes a .strings file in the bundle whose LANGNAME entry is its own name.
    for (const auto& table : tables) SWTest::writeFile(bundle / (table + ".strings"), "\"LANGNAME\" = \"" + table + "\";");
    setDeviceLanguage(deviceLanguage);
    // The manager is made after the device language is written, and the user language is set on it
    // afterwards.
    auto made = std::make_shared<SWLocalizationManager>(bundle.path());
    made->setUserLanguage(userLanguage);
    return made;
}

bool offers(const Names& names, const std::string& name) { return std::find(names.begin(), names.end(), name) != names.end(); }

TEST(SWPreferencesLanguages, ReadsTheShippedLanguageList) {
    ASSERT_TRUE(SWTest::insideDevice());
    // The first line pairs a language name with its code, separated by a space. A second read must
    // give the same list.
    auto lines = SWPreferences::langFileLines();
    ASSERT_TRUE(lines);
    ASSERT_FALSE(lines->empty());
    EXPECT_EQ(lines->front(), "English en");
    EXPECT_EQ(SWPreferences::langFileLines(), lines);
    for (const auto& line : *lines) EXPECT_FALSE(line.empty());
}

TEST(SWPreferencesLanguages, NeverOffersTheInterfacesOrTheSystemsLanguage) {
    struct Case {
        std::string deviceLanguage;
        std::string userLanguage;
        Names tables;
        Names hidden;
    };
    // The hidden names are the interface's language and the system's language by name. A code with
    // a region or script counts as its base language, as en-GB for English, fr-CA for French,
    // zh-Hans for Chinese and nb for Norwegian. English is among the hidden names in every case
    // here.
    const std::vector<Case> cases = {
        {"en", "English", {"English"}, {"English"}},
        {"en-GB", "French", {"English", "French"}, {"English", "French"}},
        // A country variant of a language hides the language itself.
        {"en", "Portuguese (Brazil)", {"English", "Portuguese (Brazil)"}, {"English", "Portuguese"}},
        {"nb", "English", {"English"}, {"English", "Norwegian"}},
        {"fr-CA", "German", {"English", "German"}, {"English", "French", "German"}},
        {"zh-Hans", "English", {"English"}, {"English", "Chinese"}},
    };
    const auto lines = SWPreferences::langFileLines();
    ASSERT_TRUE(lines);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deviceLanguage + " / " + c.userLanguage);
        SWTest::TemporaryDirectory bundle;
        auto made = manager(bundle, c.deviceLanguage, c.userLanguage, c.tables);
        ASSERT_EQ(made->userLanguage(), c.userLanguage);
        Names removable = SWPreferences::removableLanguages(*made);
        // The size check requires every hidden name to be a line of the file, so each one was
        // actually left out rather than never present.
        EXPECT_EQ(removable.size(), lines->size() - c.hidden.size());
        for (const auto& name : c.hidden) EXPECT_FALSE(offers(removable, name)) << name;
        // The rest keep the file's order.
        Names expected;
        for (const auto& line : *lines) {
            // A line's language name is the text before its first space.
            std::string name = line.substr(0, line.find(' '));
            if (std::find(c.hidden.begin(), c.hidden.end(), name) == c.hidden.end()) expected.push_back(name);
        }
        EXPECT_EQ(removable, expected);
    }
}

TEST(SWPreferencesLanguages, ALanguageChangeDropsTheNewLanguageFromThoseToRemove) {
    SWTest::TemporaryDirectory dir, bundle;
    NSUserDefaults defaults(dir / "prefs.plist");
    // With de-DE as the device's first language, German is the system's language; the bundle has
    // English, French and Italian.
    auto made = manager(bundle, "de-DE", "English", {"English", "French", "Italian"});
    // As the composition root wires it.
    NSObserverToken token = NSNotificationCenter::defaultCenter().addObserverForName(
        SWLocalizationNotification, nullptr, [&](const NSNotification& n) { SWLocalization::localize(defaults, n); });

    // Choosing French posts the notification, and localize removes French and the system's German
    // from the stored list. Italian and Thai stay.
    SWPreferences::setLanguagesToRemove(defaults, std::set<std::string>{"French", "Italian", "German", "Thai"});
    made->setUserLanguage("French");
    // German is the system's language, French now the interface's.
    EXPECT_EQ(SWPreferences::languagesToRemove(defaults), (std::set<std::string>{"Italian", "Thai"}));

    SWPreferences::setLanguagesToRemove(defaults, std::set<std::string>{"Italian"});
    // When the only language in the list becomes the interface language, the key is removed
    // instead of being left as an empty list.
    made->setUserLanguage("Italian");
    EXPECT_EQ(defaults.objectForKey("languagesToRemove"), std::nullopt);

    // Only a localization manager's notification counts.
    SWPreferences::setLanguagesToRemove(defaults, std::set<std::string>{"English"});
    // A notification whose object is an int rather than a manager leaves the stored list
    // untouched.
    int other = 0;
    NSNotificationCenter::defaultCenter().postNotificationName(SWLocalizationNotification, &other);
    EXPECT_EQ(SWPreferences::languagesToRemove(defaults), (std::set<std::string>{"English"}));
}

}  // namespace
