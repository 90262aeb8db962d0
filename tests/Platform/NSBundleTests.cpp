// The bundle layer over a folder, and the shipped resources read through it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSStringCompare.h"
#include "TestSupport.h"

namespace {

std::string resources() { return SWTest::sourceDir() + "/Resources"; }

TEST(NSBundle, FindsResourcesAndReadsInfoOnce) {
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "lang", "English en\n");
    SWTest::writeFile(dir / "B.strings", "");
    SWTest::writeFile(dir / "A.strings", "");
    SWTest::writeFile(dir / "A.plist", "");
    NSBundle bundle(dir.path());
    EXPECT_EQ(bundle.pathForResource("lang", ""), dir / "lang");
    EXPECT_EQ(bundle.pathForResource("A", "strings"), dir / "A.strings");
    EXPECT_EQ(bundle.pathForResource("C", "strings"), std::nullopt);
    // A name that climbs out of the folder with ".." is expected to find nothing.
    EXPECT_EQ(bundle.pathForResource("../lang", ""), std::nullopt);
    EXPECT_EQ(bundle.pathsForResourcesOfType("strings"), (std::vector<std::string>{dir / "A.strings", dir / "B.strings"}));
    // No Info.plist: no values, and later files are not seen (read once).
    EXPECT_TRUE(bundle.infoDictionary().empty());
    EXPECT_EQ(bundle.bundleIdentifier(), std::nullopt);
    // Info.plist is written only after the bundle has already been asked for its identifier. The
    // same bundle must still answer nothing, so the info dictionary is read once and kept. A fresh
    // bundle over the same folder reads the new file and answers "x".
    ASSERT_TRUE(PlistValue(PlistValue::Dictionary{{"CFBundleIdentifier", "x"}}).writeFile(dir / "Info.plist", PlistValue::Format::XML));
    EXPECT_EQ(bundle.bundleIdentifier(), std::nullopt);
    EXPECT_EQ(NSBundle(dir.path()).bundleIdentifier(), "x");
}

// Reads the real Resources folder through resources(). The Info.plist values must equal the
// compile-time kSW constants, so a change to either side alone fails here.
TEST(ShippedResources, InfoPlistCarriesTheApplicationsConstants) {
    NSBundle bundle(resources());
    EXPECT_EQ(bundle.bundleIdentifier(), kSWBundleIdentifier);
    // Both the display name and the short name must be strings equal to the same constant.
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        const PlistValue* name = bundle.objectForInfoDictionaryKey(key);
        ASSERT_TRUE(name && name->isString());
        EXPECT_EQ(name->stringValue(), kSWBundleDisplayName);
    }
    const PlistValue* version = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString");
    ASSERT_TRUE(version && version->isString());
    EXPECT_EQ(version->stringValue(), kSWBundleShortVersion);
    const PlistValue* executable = bundle.objectForInfoDictionaryKey("CFBundleExecutable");
    ASSERT_TRUE(executable && executable->isString());
    EXPECT_EQ(executable->stringValue(), "Sweepora");

    // The URL scheme is declared exactly once.
    std::vector<std::string> schemes;
    // Schemes are gathered from every entry of every URL type before the comparison. A one-element
    // expected list therefore fails on a missing scheme, an extra scheme or the same scheme
    // declared twice.
    const PlistValue* types = bundle.objectForInfoDictionaryKey("CFBundleURLTypes");
    ASSERT_TRUE(types && types->isArray());
    for (const auto& type : types->arrayValue()) {
        const PlistValue* list = type.objectForKey("CFBundleURLSchemes");
        ASSERT_TRUE(list && list->isArray());
        for (const auto& scheme : list->arrayValue()) schemes.push_back(scheme.stringValue());
    }
    EXPECT_EQ(schemes, std::vector<std::string>{kSWBundleURLScheme});
}

TEST(ShippedResources, TheEnglishTableIsALanguageTableOfUpperCaseKeys) {
    // The table's at() throws when LANGNAME is absent, which fails the test instead of comparing.
    auto table = NSBundle::stringsTableWithContentsOfFile(resources() + "/English.strings");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->at("LANGNAME"), "English");
    for (const auto& [key, text] : *table) {
        SCOPED_TRACE(key);
        // Each key may hold only upper-case letters, digits and underscores, and no text may be
        // empty. SCOPED_TRACE names the offending key.
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](char c) { return std::isupper(c) || std::isdigit(c) || c == '_'; }));
        EXPECT_FALSE(text.empty());
    }
    // Each cleaning step's key must be present in the table.
    for (const char* step : {"ATTACHMENTS", "SAFARI", "APPLICATIONS", "OTAUPDATES", "BATTERYDATA", "DEPENDENCIES",
                             "LOGFILES", "CACHEFILES", "TEMPFILES", "FILETYPECLEANUP", "CUSTOMFILES"}) {
        EXPECT_EQ(table->count(step), 1u) << step;
    }
}

TEST(ShippedResources, TheLanguageListNamesEachLanguageOnceWithItsCodes) {
    // Each line of the lang file is a language name followed by a code, separated by whitespace.
    std::string text = SWTest::readFile(resources() + "/lang");
    ASSERT_FALSE(text.empty());
    // The cast to unsigned char keeps high bytes from reading as negative, so any byte of 128 or
    // more fails the check.
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }));
    std::istringstream lines(text);
    std::set<std::string> names;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string name, code;
        // A line with fewer than two words stops the test. Words after the first code are not read
        // here.
        ASSERT_TRUE(words >> name >> code) << line;
        // insert().second is false for a name already seen, which catches a language listed twice.
        EXPECT_TRUE(names.insert(name).second) << name;
        // The name is the English name of its first code, as the language
        // tables and the device's settings name it.
        EXPECT_EQ(NSLocale::displayNameForLocaleIdentifier(code, "en_GB").value_or("?").find(name), 0u) << line;
    }
    // English must be among the listed names.
    EXPECT_EQ(names.count("English"), 1u);
}

// Both "-" and "_" must be accepted as separators. An unknown language gives std::nullopt even
// when its region is known, and so does the empty identifier.
TEST(NSLocaleDisplayNames, NameKnownLanguagesInBritishEnglish) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"en", "English"},
        {"fr", "French"},
        {"fr-FR", "French (France)"},
        {"fr_FR", "French (France)"},
        {"en_GB", "English (United Kingdom)"},
        {"zh-Hans", "Chinese (Simplified)"},
        {"xx", std::nullopt},
        {"xx_FR", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [identifier, name] : cases) {
        EXPECT_EQ(NSLocale::displayNameForLocaleIdentifier(identifier, "en_GB"), name) << identifier;
    }
}

// The option flags are OR-ed together, and compare returns exactly -1, 0 or 1. Dropping
// DiacriticInsensitive makes "ç" differ from "c", and None also keeps case.
TEST(NSStringCompare, FoldsCaseAndDiacriticsOnRequest) {
    using namespace NSStringCompare;
    EXPECT_TRUE(contains("Français (Canada)", "francais", CaseInsensitive | DiacriticInsensitive));
    EXPECT_FALSE(contains("Français (Canada)", "francais", CaseInsensitive));
    EXPECT_FALSE(contains("Français", "français", None));
    EXPECT_TRUE(contains("Norwegian Bokmål", "NORWEGIAN", CaseInsensitive));
    // An empty needle is never contained, even in a non-empty text.
    EXPECT_FALSE(contains("English", "", CaseInsensitive));
    EXPECT_FALSE(contains("Eng", "English", CaseInsensitive));
    // Case-insensitively "español" sorts first because e comes before f.
    EXPECT_EQ(compare("español", "Français", CaseInsensitive), -1);
    EXPECT_EQ(compare("english", "English", CaseInsensitive), 0);
    // Without options, "english" sorts after "English", as 'e' (0x65) is after 'E' (0x45) in byte
    // order.
    EXPECT_EQ(compare("english", "English", None), 1);
    EXPECT_EQ(compare("Deutsch", "english", CaseInsensitive), -1);
    // Only nonspacing marks go, of any script and plane; a spacing mark
    // (Devanagari visarga) stays.
    EXPECT_EQ(compare("a\u0301\u05B0\U0001D167b", "ab", DiacriticInsensitive), 0);
    EXPECT_NE(compare("a\u0903b", "ab", DiacriticInsensitive), 0);
}

// Sort keys order texts as compare does, plain ASCII and other texts alike.
TEST(NSStringCompare, SortKeysOrderAsCompareDoes) {
    using namespace NSStringCompare;
    // The texts mix case variants, '_' and '[' (which lie between 'Z' and 'a' in ASCII), digits,
    // non-ASCII letters and the empty string. This catches a key order that differs from compare
    // only in some corner.
    const std::vector<std::string> texts = {"alpha", "Alpha", "ALPHA", "beta", "Zeta", "_under", "[x", "a1", "A10",
                                            "\xc3\x84rger", "\xc3\xa9t\xc3\xa9", "Ete", "Stra\xc3\x9f" "e", "STRASSE", ""};
    // Every ordered pair, including a text with itself, is checked under each of the three option
    // sets.
    for (unsigned options : {unsigned(None), unsigned(CaseInsensitive), unsigned(CaseInsensitive | DiacriticInsensitive)})
        for (const auto& a : texts)
            for (const auto& b : texts) {
                // The two keys are turned into -1, 0 or 1. If a's key is less, the result is -1.
                // Otherwise the bool (b's key < a's key) becomes 1 or 0. Equal keys must therefore
                // occur exactly when compare returns 0.
                const int keys = sortKey(a, options) < sortKey(b, options) ? -1 : sortKey(b, options) < sortKey(a, options);
                EXPECT_EQ(keys, compare(a, b, options)) << a << " / " << b << " options " << options;
            }
}

}  // namespace
