/*
 * Serves the current locale and the preferred languages from the global preferences plist, which
 * is read once into a cache guarded by gMutex and read again after resetCache. Display names come
 * from ICU, and a language ICU cannot name gives no result.
 */
#include "Foundation/NSLocale.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <mutex>
#include <optional>

#include "Foundation/PropertyList.h"

namespace {

struct GlobalPreferences {
    std::optional<std::string> globalLocale;
    // Defaults used when the plist is unreadable or lacks a key: en_US and a single "en";
    // globalLocale stays empty unless the plist names a locale.
    std::string locale = "en_US";
    std::vector<std::string> languages = {"en"};
};

std::mutex gMutex;
std::optional<GlobalPreferences> gCache;

GlobalPreferences load() {
    GlobalPreferences prefs;
    auto plist = PlistValue::readFile(kSWGlobalPreferencesPath, nullptr, SWFileKind::SmallPropertyList);
    if (!plist) return prefs;
    if (auto locale = plist->stringForKey("AppleLocale"); locale && !locale->empty()) {
        prefs.locale = *locale;
        prefs.globalLocale = *locale;
    }
    if (const PlistValue* languages = plist->objectForKey("AppleLanguages"); languages && languages->isArray()) {
        std::vector<std::string> list;
        // Items that are not strings or are empty are dropped; if none remain, the default list
        // stays.
        for (const auto& item : languages->arrayValue()) {
            if (item.isString() && !item.stringValue().empty()) list.push_back(item.stringValue());
        }
        if (!list.empty()) prefs.languages = std::move(list);
    }
    return prefs;
}

GlobalPreferences current() {
    std::lock_guard lock(gMutex);
    if (!gCache) gCache = load();
    // Returns a copy made under the lock, so callers keep valid data even if resetCache clears the
    // cache meanwhile.
    return *gCache;
}

}  // namespace

namespace NSLocale {

std::string currentLocaleIdentifier() { return current().locale; }

std::optional<std::string> globalLocaleIdentifier() { return current().globalLocale; }

std::optional<std::string> displayNameForLocaleIdentifier(const std::string& identifier,
                                                          const std::string& displayLocale) {
    // ICU takes "_" and "-" alike as separators of a locale identifier.
    icu::Locale locale(identifier.c_str());
    // An identifier ICU cannot parse, or one without a language part, has no name.
    if (locale.isBogus() || *locale.getLanguage() == '\0') return std::nullopt;
    icu::Locale display(displayLocale.c_str());
    icu::UnicodeString language;
    locale.getDisplayLanguage(display, language);
    std::string languageText;
    language.toUTF8String(languageText);
    // For a language it has no name for, ICU answers the code itself.
    if (languageText.empty() || icu::UnicodeString::fromUTF8(languageText).caseCompare(
                                    icu::UnicodeString::fromUTF8(locale.getLanguage()), U_FOLD_CASE_DEFAULT) == 0) {
        return std::nullopt;
    }
    icu::UnicodeString name;
    // The full name is built only once the language has proved known, and it may add script or
    // region to the language name.
    locale.getDisplayName(display, name);
    std::string result;
    name.toUTF8String(result);
    return result;
}

std::vector<std::string> preferredLanguages() { return current().languages; }

void resetCache() {
    std::lock_guard lock(gMutex);
    gCache.reset();
}

}  // namespace NSLocale
