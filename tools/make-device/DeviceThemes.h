#pragma once
// The themes a populated device holds (DevicePopulateThemes.cpp), named
// here for the tests that list and apply them and for the gallery that
// shows them.

#include "Foundation/PropertyList.h"

namespace DeviceThemes {

// The application's themes folder, owned by the mobile user.
inline constexpr const char* kUserThemesPath = "/private/var/mobile/Library/Sweepora/Themes";
// The theming add-ons' folder.
inline constexpr const char* kAddonThemesPath = "/Library/Themes";

// User themes, by folder name.
inline constexpr const char* kSepia = "Sepia";          // every key, XML
inline constexpr const char* kHarbour = "Harbour";      // a few keys, old text form, one of the wrong type
inline constexpr const char* kBroken = "Broken";        // binary, an array: no dictionary
inline constexpr const char* kGarbled = "Garbled";      // XML cut in half: no property list
inline constexpr const char* kBorrowed = "Borrowed";    // Info.plist a link to a file only root reads
inline constexpr const char* kShortcut = "Shortcut";    // a link to the Sepia folder
inline constexpr const char* kUnfinished = "Unfinished";  // an empty folder
// Add-on themes: "Night.theme" holds the application's bundle file,
// "Plain" (no ".theme") and "Icons.theme" (icons only) do not count.
inline constexpr const char* kNight = "Night";

// The file the Borrowed theme's link leads to.
inline constexpr const char* kRootOnlyFile = "/private/var/root/Documents/vault.plist";

// A warm, paper-like light theme that sets every key.
PlistValue::Dictionary sepia();
// A dark blue theme, as a theming add-on ships it.
PlistValue::Dictionary night();
// The partial theme's Info.plist as written, in the old text form.
const char* harbourText();

}  // namespace DeviceThemes
