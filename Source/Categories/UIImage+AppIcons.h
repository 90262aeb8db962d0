#pragma once
// Installed applications' icons, as the system draws them in its settings
// lists, and the icon shown for an application that has none.

#include <memory>
#include <string>

#include "UIKit/UIImage.h"

namespace UIImageAppIcons {

// The system's small icon of the application at the main screen's scale;
// nil when the application has no icon or the system offers no icon call.
std::shared_ptr<UIImage> appIconForBundleIdentifier(const std::string& bundleIdentifier);

// The icon of an application without one, made once per process: the
// system's own placeholder (the icon of "com.apple.WebSheet"), else the
// bundle's "PlaceholderIcon" shaped like a small system icon.
std::shared_ptr<UIImage> placeholderAppIcon();

}  // namespace UIImageAppIcons
