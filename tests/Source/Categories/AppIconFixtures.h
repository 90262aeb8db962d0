// Small application bundles with icons, written into the running device
// sandbox's image. Each icon file is one colour, so a test tells from an
// icon's pixels which file it was drawn from.
#pragma once

#include <string>

#include "ImageTestSupport.h"

namespace SWTest {

inline const RGBA kIcon29{255, 0, 0, 255};       // AppIcon29x29.png: red
inline const RGBA kIcon29Pad{128, 0, 128, 255};  // AppIcon29x29~ipad.png: purple
inline const RGBA kIcon58{0, 255, 0, 255};       // AppIcon29x29@2x.png: green
inline const RGBA kIcon87{0, 0, 255, 255};       // AppIcon29x29@3x.png: blue
inline const RGBA kIcon120{255, 255, 0, 255};    // AppIcon60x60@2x.png: yellow
inline const RGBA kLegacySmall{255, 0, 255, 255};    // Icon-Small.png (29): magenta
inline const RGBA kLegacySmall2x{0, 255, 255, 255};  // Icon-Small@2x.png (58): cyan
inline const RGBA kLegacyLarge{128, 128, 128, 255};  // Icon.png (57), Icon@2x.png (114): gray
inline const RGBA kOldIcon{255, 128, 0, 255};        // icon.png (57), the only file: orange

// The applications the fixtures install.
inline const char* const kModernApp = "com.example.modern";    // /Applications, CFBundleIcons
inline const char* const kLegacyApp = "com.example.legacy";    // user container, CFBundleIconFiles
inline const char* const kOldApp = "com.example.old";          // /Applications, CFBundleIconFile
inline const char* const kNoIconApp = "com.example.noicon";    // names no icon
inline const char* const kBrokenApp = "com.example.broken";    // damaged and outside files; kIcon29 is the fit one
inline const char* const kWebSheetApp = "com.apple.WebSheet";  // the system's placeholder

// Installs the five example applications (not the web sheet); false when a
// file cannot be written.
bool installIconFixtures();
// Installs "/Applications/WebSheet.app" with icons of the web sheet's own
// colour.
bool installWebSheet(RGBA colour);

}  // namespace SWTest
