/*
 * Builds the wallpaper list lazily: the first wallpapers() call runs reloadItems, which picks by
 * Foundation version between a scan for folders and the grouping of loose files. Both scans walk
 * the wallpaper folder with a PathCollector that records the entries its test takes and descends
 * into folders, then order the result with sortPaths. For loose files, wallpaperPrefixesForFiles
 * derives names from thumbnail paths and groupFiles gives each file to the longest name it fits.
 * Items and deletion go through the shared SWDeletableItems helpers on the cached vector.
 */
#include "Model/Items/Deletable/SWWallpaperList.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"

using namespace NSStringPathAdditions;

namespace {

constexpr std::string_view kThumbnailMarker = ".thumbnail";

// Collects the paths of the walk's entries that the test takes; folders are
// walked into, links never.
template <class Test>
class PathCollector : public SWDirectoryVisitor {
public:
    explicit PathCollector(Test test) : test_(std::move(test)) {}
    std::vector<std::string> paths;
    // The test is asked about folders too, and the return value tells the walk to descend, so a
    // folder can be both collected and entered.
    bool enter(SWDirectoryEntry& entry) override {
        bool folder = entry.isDirectory();
        if (test_(entry, folder)) paths.emplace_back(entry.path());
        return folder;
    }

private:
    Test test_;
};

template <class Test>
std::vector<std::string> collectBelowWallpaperFolder(Test test) {
    PathCollector<Test> collector(std::move(test));
    // A folder that cannot be opened gives an empty list.
    if (SWFileDescriptor fd = SWSafePath::openDirectory(kSWWallpaperFolder))
        SWWalkDirectory(fd.get(), kSWWallpaperFolder, collector);
    SWWallpaperList::sortPaths(collector.paths);
    return std::move(collector.paths);
}

std::string extensionOf(std::string_view name) {
    // A dot at position 0 means no extension, so ".mp4" has none; "a.b.jpg" gives "jpg". Case is
    // kept, so "JPG" matches no extension set.
    size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string() : std::string(name.substr(dot + 1));
}

// Whether the text at offset starts with a letter or a digit (decoded as
// UTF-8; a stray byte is neither).
bool letterOrDigitAt(const std::string& text, size_t offset) {
    int32_t index = static_cast<int32_t>(offset);
    UChar32 c;
    // U8_NEXT sets c negative for an ill-formed sequence, which counts as neither letter nor
    // digit.
    U8_NEXT(text.data(), index, static_cast<int32_t>(text.size()), c);
    return c >= 0 && u_isalnum(c);
}

}  // namespace

void SWWallpaperList::sortPaths(std::vector<std::string>& paths) {
    std::vector<icu::UnicodeString> keys;
    keys.reserve(paths.size());
    for (const auto& path : paths) keys.push_back(icu::UnicodeString::fromUTF8(path));
    std::vector<size_t> order(paths.size());
    std::iota(order.begin(), order.end(), 0);
    // Keys compare by UTF-16 code units; the stable sort keeps equal keys in their input order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    std::vector<std::string> sorted;
    sorted.reserve(paths.size());
    for (size_t i : order) sorted.push_back(std::move(paths[i]));
    paths = std::move(sorted);
}

const std::vector<std::shared_ptr<SWWallpaper>>& SWWallpaperList::wallpapers() {
    if (!loaded_) reloadItems();
    return wallpapers_;
}

std::vector<std::shared_ptr<SWDeletableItem>> SWWallpaperList::allItems() {
    return SWDeletableItems::all(wallpapers());
}

NSUInteger SWWallpaperList::numberOfItems() { return wallpapers().size(); }

std::shared_ptr<SWDeletableItem> SWWallpaperList::itemAtIndex(NSUInteger index) {
    return SWDeletableItems::at(wallpapers(), index);
}

bool SWWallpaperList::deleteItemAtIndex(NSUInteger index) {
    // Loads first so the index refers to the same list the caller saw.
    wallpapers();
    return SWDeletableItems::removeAt(wallpapers_, index);
}

void SWWallpaperList::reloadItems() {
    // loaded_ is set before the scan, so an empty or failed scan is not retried by the next
    // wallpapers() call.
    wallpapers_.clear();
    loaded_ = true;
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_13_0) {
        reloadItems_iOSGE13();
    } else {
        reloadItems_iOSLT12();
    }
}

void SWWallpaperList::reloadItems_iOSGE13() {
    auto folders = collectBelowWallpaperFolder(
        [](SWDirectoryEntry& entry, bool folder) { return folder && extensionOf(entry.name()) == "wallpaper"; });
    for (const auto& path : folders) wallpapers_.push_back(std::make_shared<SWDirWallpaper>(path));
}

void SWWallpaperList::reloadItems_iOSLT12() {
    auto files = collectBelowWallpaperFolder([](SWDirectoryEntry& entry, bool folder) {
        return !folder && SWWallpaper::allowedExtensions().contains(extensionOf(entry.name()));
    });
    // The prefix becomes the wallpaper's identifier and so its title.
    for (auto& [prefix, group] : groupFiles(files))
        wallpapers_.push_back(std::make_shared<SWFileWallpaper>(std::move(group), prefix));
}

std::vector<std::string> SWWallpaperList::wallpaperPrefixesForFiles(const std::vector<std::string>& files) {
    std::vector<std::string> prefixes;
    std::unordered_map<std::string, bool> seen;
    for (const auto& file : files) {
        // The first ".thumbnail" anywhere in the full path is used; at position 0 the name would
        // be empty, so it is skipped.
        size_t marker = file.find(kThumbnailMarker);
        if (marker == std::string::npos || marker == 0) continue;
        // The test covers the whole path and is case-sensitive.
        if (file.find("default") != std::string::npos || file.find("poster") != std::string::npos) continue;
        std::string prefix = file.substr(0, marker);
        // A repeated name keeps its first place: "/W/1.thumbnail.jpg" and "/W/1.thumbnail.png"
        // give "/W/1" once.
        if (seen.emplace(prefix, true).second) prefixes.push_back(std::move(prefix));
    }
    return prefixes;
}

std::vector<std::pair<std::string, std::vector<std::string>>> SWWallpaperList::groupFiles(
    const std::vector<std::string>& files) {
    std::vector<std::string> prefixes = wallpaperPrefixesForFiles(files);
    std::unordered_map<std::string, size_t> indexOfPrefix;
    for (size_t i = 0; i < prefixes.size(); ++i) indexOfPrefix.emplace(prefixes[i], i);

    std::vector<std::vector<std::string>> groups(prefixes.size());
    for (const auto& file : files) {
        // The longest name the file belongs to: a cut before a character
        // that is neither a letter nor a digit.
        for (size_t cut = file.size(); cut-- > 1;) {
            // A UTF-8 continuation byte is skipped so a cut always falls at the start of a
            // character. "/W/10.jpg" cut at "." gives "/W/10", not "/W/1", so it stays out of
            // "/W/1".
            if ((static_cast<unsigned char>(file[cut]) & 0xC0) == 0x80 || letterOrDigitAt(file, cut)) continue;
            auto found = indexOfPrefix.find(file.substr(0, cut));
            if (found == indexOfPrefix.end()) continue;
            // The break gives each file to at most one group.
            groups[found->second].push_back(file);
            break;
        }
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> result;
    for (size_t i = 0; i < prefixes.size(); ++i) {
        // Names that no file fits are dropped here, keeping the names' order.
        if (!groups[i].empty()) result.emplace_back(std::move(prefixes[i]), std::move(groups[i]));
    }
    return result;
}
