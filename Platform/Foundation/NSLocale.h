#pragma once
// The device's locale and preferred languages, from the mobile user's global
// preferences ("AppleLocale", "AppleLanguages"), as the platform answers them.

#include <string>
#include <vector>

inline constexpr const char* kSWGlobalPreferencesPath = "/var/mobile/Library/Preferences/.GlobalPreferences.plist";

namespace NSLocale {

// The current locale's identifier ("en_US", "fr_FR"); "en_US" when the
// device names none.
std::string currentLocaleIdentifier();

// The user's languages in order of preference ("fr-FR", "en"); {"en"} when
// the device names none.
std::vector<std::string> preferredLanguages();

// Reads the global preferences again on the next call (tests change them).
void resetCache();

}  // namespace NSLocale
