#pragma once
// The device's locale and preferred languages, from the mobile user's global
// preferences ("AppleLocale", "AppleLanguages"), as the platform answers them.

#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kSWGlobalPreferencesPath = "/var/mobile/Library/Preferences/.GlobalPreferences.plist";

namespace NSLocale {

// The current locale's identifier ("en_US", "fr_FR"); "en_US" when the
// device names none.
std::string currentLocaleIdentifier();

// "AppleLocale" itself; nullopt when the device names no locale.
std::optional<std::string> globalLocaleIdentifier();

// The user's languages in order of preference ("fr-FR", "en"); {"en"} when
// the device names none.
std::vector<std::string> preferredLanguages();

// The display name of a locale or language identifier ("fr", "fr-FR",
// "fr_FR", "zh-Hans") in the language of displayLocale, as ICU names it:
// the language, with script and country in parentheses when the identifier
// names them ("French (France)" in "en_GB"). nullopt when ICU knows no name
// for the identifier's language (it would only echo the code back).
std::optional<std::string> displayNameForLocaleIdentifier(const std::string& identifier,
                                                          const std::string& displayLocale);

// Reads the global preferences again on the next call (tests change them).
void resetCache();

}  // namespace NSLocale
