#pragma once
// The wallpapers stored in "/Library/Wallpaper". From iOS 13 each is a
// folder with the extension "wallpaper" (anywhere below); before, loose
// files (extensions of SWWallpaper::allowedExtensions) grouped by the name
// their ".thumbnail" image gives.
//
// Grouping: the text before ".thumbnail" in a thumbnail's path (not one
// whose path holds "default" or "poster") names a wallpaper. A file belongs
// to a name when it begins with it and the character after the name is
// neither a letter nor a digit, so "1.jpg" belongs to "1" but "10.jpg" does
// not; a file that two names fit belongs to the longer. Every file is
// weighed against every name, so a file of no wallpaper never keeps the
// ones after it from forming, and no file ever joins two wallpapers.

#include <memory>
#include <string>
#include <vector>

#include "Model/Items/Deletable/SWDeletableItemList.h"
#include "Model/Items/Deletable/SWWallpaper.h"

inline constexpr const char* kSWWallpaperFolder = "/Library/Wallpaper";

class SWWallpaperList : public SWDeletableItemList {
public:
    SWWallpaperList() = default;

    std::vector<std::shared_ptr<SWDeletableItem>> allItems() override;
    NSUInteger numberOfItems() override;
    std::shared_ptr<SWDeletableItem> itemAtIndex(NSUInteger index) override;
    // Removes every path of the wallpaper (a folder whole), errors ignored.
    bool deleteItemAtIndex(NSUInteger index) override;
    void reloadItems() override;

    const std::vector<std::shared_ptr<SWWallpaper>>& wallpapers();

    void reloadItems_iOSGE13();
    void reloadItems_iOSLT12();

    // The names that the thumbnails among the sorted files give, in file
    // order, each once.
    static std::vector<std::string> wallpaperPrefixesForFiles(const std::vector<std::string>& files);
    // The groups of the sorted files: each name with the files that belong
    // to it (see above), in the names' order; names without files left out.
    static std::vector<std::pair<std::string, std::vector<std::string>>> groupFiles(
        const std::vector<std::string>& files);
    // Sorts paths as the platform's plain comparison does (UTF-16 order).
    static void sortPaths(std::vector<std::string>& paths);

private:
    bool loaded_ = false;
    std::vector<std::shared_ptr<SWWallpaper>> wallpapers_;
};
