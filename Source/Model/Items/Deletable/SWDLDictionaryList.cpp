/*
 * Builds and keeps the list of dictionary bundles found in three places: the downloaded asset
 * folders, then the system folder, then the user folder. Folder names are read in sorted order.
 * Each bundle is inserted by title, so equal titles keep this discovery order. The list is filled
 * lazily through protectedDictionaries, and every accessor goes through it. Deleting removes the
 * chosen path from disk first and drops the entry only if that succeeded.
 */
#include "Model/Items/Deletable/SWDLDictionaryList.h"

#include <algorithm>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"

using namespace NSStringPathAdditions;

namespace {

constexpr std::string_view kBundleExtension = ".dictionary";

// Every path below the folder open at fd whose name ends in ".dictionary",
// links never entered.
class BundleFinder : public SWDirectoryVisitor {
public:
    std::vector<std::string> paths;
    bool enter(SWDirectoryEntry& entry) override {
        if (entry.path().ends_with(kBundleExtension)) paths.emplace_back(entry.path());
        // Returning isDirectory makes the walk descend into every folder, including a bundle, so
        // bundles nested inside bundles are found too.
        return entry.isDirectory();
    }
};

// The names in the folder, in name order.
std::vector<std::string> sortedNames(int fd) {
    std::vector<std::string> names;
    SWDirectoryListing listing;
    // An unreadable folder gives no names, and the caller simply finds nothing there.
    if (!listing.read(fd)) return names;
    for (size_t i = 0; i < listing.size(); ++i) names.emplace_back(listing.name(i));
    std::sort(names.begin(), names.end());
    return names;
}

// Whether path is base or lies below it, compared by whole components.
bool isInside(const std::string& path, const std::string& base) {
    // Whole components: with base "/a/Assets", "/a/Assets/x" is inside but "/a/AssetsX" is not,
    // because the next character there is 'X' and not '/'.
    return path.starts_with(base) && (path.size() == base.size() || path[base.size()] == '/');
}

}  // namespace

const std::vector<std::shared_ptr<SWDictionary>>& SWDLDictionaryList::protectedDictionaries() {
    if (!loaded_) reloadItems();
    return dictionaries_;
}

void SWDLDictionaryList::setProtectedDictionaries(std::vector<std::shared_ptr<SWDictionary>> dictionaries) {
    dictionaries_ = std::move(dictionaries);
    loaded_ = true;
}

void SWDLDictionaryList::addDictionary(std::shared_ptr<SWDictionary> dictionary) {
    SWDeletableItems::insertByTitle(dictionaries_, std::move(dictionary));
}

std::vector<std::shared_ptr<SWDeletableItem>> SWDLDictionaryList::allItems() {
    return SWDeletableItems::all(protectedDictionaries());
}

NSUInteger SWDLDictionaryList::numberOfItems() { return protectedDictionaries().size(); }

std::shared_ptr<SWDeletableItem> SWDLDictionaryList::itemAtIndex(NSUInteger index) {
    return SWDeletableItems::at(protectedDictionaries(), index);
}

void SWDLDictionaryList::reloadItems() {
    dictionaries_.clear();
    // Set before scanning, so a scan that finds nothing still counts as loaded and does not rescan
    // on the next access.
    loaded_ = true;

    const std::string assets = kSWDictionaryAssetsFolder;
    if (SWFileDescriptor assetsFd = SWSafePath::openDirectory(assets)) {
        for (const auto& name : sortedNames(assetsFd.get())) {
            if (!name.starts_with(kSWDictionaryAssetPrefix)) continue;
            // Entries that cannot be opened as directories, such as plain files, are skipped.
            SWFileDescriptor entryFd = SWSafePath::openChildDirectory(assetsFd.get(), name.c_str());
            if (!entryFd) continue;
            BundleFinder finder;
            SWWalkDirectory(entryFd.get(), assets + "/" + name, finder);
            // Sorted, so the insertion order for equal titles does not depend on the order the
            // directory is read in.
            std::sort(finder.paths.begin(), finder.paths.end());
            for (const auto& path : finder.paths) addDictionary(SWDictionary::initWithPath(path));
        }
    }

    // Each constant is copied into a std::string, which allows the "/" + name concatenation below.
    for (const std::string folder : {kSWSystemDictionariesFolder, kSWUserDictionariesFolder}) {
        SWFileDescriptor fd = SWSafePath::openDirectory(folder);
        if (!fd) continue;
        for (const auto& name : sortedNames(fd.get())) {
            // Only direct children are taken here; these folders are not walked recursively.
            if (name.ends_with(kBundleExtension)) addDictionary(SWDictionary::initWithPath(folder + "/" + name));
        }
    }
}

std::string SWDLDictionaryList::removalPathForDictionaryAtPath(const std::string& path) {
    const std::string assets = kSWDictionaryAssetsFolder;
    if (!isInside(path, assets)) return path;
    // Two levels up from the bundle. For example, "Assets/T/X.asset/AssetData/F.dictionary" gives
    // "Assets/T/X.asset", and its parent "Assets/T" is the type folder.
    std::string asset = stringByDeletingLastPathComponent(stringByDeletingLastPathComponent(path));
    // The asset folder must be an asset inside a type's folder, never the
    // assets folder, a type's folder or anything above.
    std::string type = stringByDeletingLastPathComponent(asset);
    if (!asset.ends_with(".asset") || !isInside(type, assets) || type == assets) return path;
    return asset;
}

void SWDLDictionaryList::removeDictionaryAtIndex(NSUInteger index) {
    // An out-of-range index leaves the list unchanged.
    if (index < dictionaries_.size()) dictionaries_.erase(dictionaries_.begin() + static_cast<std::ptrdiff_t>(index));
}

bool SWDLDictionaryList::deleteItemAtIndex(NSUInteger index) {
    const auto& dictionaries = protectedDictionaries();
    if (index >= dictionaries.size()) return false;
    // The entry stays in the list when removal fails, so the list keeps matching the disk.
    if (!SWDeletableItem::removePath(removalPathForDictionaryAtPath(dictionaries[index]->path()))) return false;
    removeDictionaryAtIndex(index);
    return true;
}
