#pragma once
// The stand-in behind UIImage's private application-icon calls. A device
// draws an application's icon from the icon files that the application's
// Info.plist names in its bundle ("CFBundleIcons" with its primary icon's
// "CFBundleIconFiles", the older "CFBundleIconFiles" and "CFBundleIconFile"),
// each with "@2x"/"@3x" and "~iphone"/"~ipad" variants. The same is done
// here from the device image.

#include <memory>
#include <optional>
#include <string>

#include "CoreGraphics/CGGeometry.h"

class UIImage;

// The one icon format the system asks for: the small icon of 29 x 29 points
// that settings lists show.
inline constexpr int kSWApplicationIconFormatSmall = 0;
inline constexpr CGFloat kSWApplicationIconSmallSize = 29;

// The private calls' selectors, as the image class answers to them.
inline constexpr const char* kSWApplicationIconSelector = "_applicationIconImageForBundleIdentifier:format:scale:";
inline constexpr const char* kSWApplicationIconRoleSelector =
    "_applicationIconImageForBundleIdentifier:roleIdentifier:format:scale:";

// The bundle of the installed application with that identifier, as the
// application registry knows it; before iOS 8 user applications are also
// found in their folders under the mobile user's home.
std::optional<std::string> SWBundlePathForApplicationIdentifier(const std::string& bundleIdentifier);

// The icon of the bundle at the path: the named icon file whose pixels fit
// the format's size at the scale best (the smallest one at least as large,
// else the largest), drawn at that size with the system's rounded corners.
// nullptr for other formats and when no named file is an image.
std::shared_ptr<UIImage> SWApplicationIconImageForBundlePath(const std::string& bundlePath, int format,
                                                             CGFloat scale);

// Lets tests take a private call away (or give it back), as on a system that
// lacks it.
void SWSetUIImageSelectorAvailableForTesting(const std::string& selector, bool available);
