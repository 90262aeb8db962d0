#pragma once
// What the deletable-item lists find on a device: installed dictionaries
// (downloaded assets, bundles of packages and of the mobile user), stored
// wallpapers in both layouts (loose files below iOS 13, ".wallpaper" folders
// from iOS 13; both are installed, as a device that was updated keeps the
// old ones) and preference files of applications, add-ons and unknown
// owners, beside names that no list may show.
//
// Everything is planted with the tag KEEP: no cleanup step may touch it.

#include <string>
#include <vector>

#include "DevicePopulate.h"

class DeviceImage;

namespace DeviceDeletables {

inline constexpr const char* kDictionaryAssetType =
    "/private/var/mobile/Library/Assets/com_apple_MobileAsset_DictionaryServices_dictionary2";
inline constexpr const char* kLooseWallpaperFolder = "/Library/Wallpaper/iPhone";
inline constexpr const char* kWallpaperCollections = "/Library/Wallpaper/Collections";
inline constexpr const char* kMobilePreferences = "/private/var/mobile/Library/Preferences";
inline constexpr const char* kRootPreferences = "/private/var/root/Library/Preferences";
inline constexpr const char* kActivatorSettings = "/private/var/mobile/Library/Caches/libactivator.plist";

// A dictionary asset "<type>/<asset>.asset" with its attributes naming the
// bundle and the bundle inside "AssetData". contents: "file" (a valid
// bundle), "none" (no Info.plist) or "folder" (a folder in its place).
// Answers the bundle's device path, or "" when it cannot be written.
std::string addDictionaryAsset(const DeviceImage& image, const std::string& typeFolder, const std::string& asset,
                               const std::string& bundleName, const std::string& contents = "file");
// A bundle "<folder>/<bundleName>" with "Contents/Info.plist" as above.
std::string addDictionaryBundle(const DeviceImage& image, const std::string& folder, const std::string& bundleName,
                                const std::string& contents = "file");

// A PNG picture of width x height pixels: its left third red, the middle
// green, the right third blue (whatever the path's extension says).
bool addPicture(const DeviceImage& image, const std::string& path, int width, int height);

// Plants the set described above; owners as on a device (the mobile user's
// home is its own). Answers false with a reason when a file cannot be
// written.
bool plant(const DeviceImage& image, std::vector<DevicePlantedItem>& items, std::string& error);

}  // namespace DeviceDeletables
