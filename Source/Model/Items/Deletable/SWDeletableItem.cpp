/*
 * Implements the deletable item: the construction checks, a size label computed once, and removal
 * of each path through SWSafePath with an lstat fallback. It also holds the case-insensitive title
 * comparison that sorted insertion uses.
 */
#include "Model/Items/Deletable/SWDeletableItem.h"

#include <sys/stat.h>

#include <cerrno>

#include "Model/Items/Deletable/SWDeletableItemList.h"

#include "Categories/NSFileManager+Additions.h"
#include "Categories/NSString+ByteFormatter.h"
#include "Foundation/NSException.h"
#include "Foundation/NSStringCompare.h"
#include "Foundation/SWSafePath.h"

SWDeletableItem::SWDeletableItem(std::vector<std::string> paths, std::string identifier)
    : identifier_(std::move(identifier)), paths_(std::move(paths)) {
    // The check runs after the members are moved in, so an empty identifier or an empty paths
    // vector throws before any title is set.
    if (identifier_.empty() || paths_.empty())
        throw NSException(NSInternalInconsistencyException,
                          "Invalid parameter not satisfying: identifier && paths.count");
    title_ = identifier_;
}

SWDeletableItem::SWDeletableItem(const std::string& path) : SWDeletableItem(std::vector<std::string>{path}, path) {}

const std::string& SWDeletableItem::humanReadableSize() {
    if (!humanReadableSize_) {
        uint64_t total = 0;
        // The sum covers every path, but only on the first call; later changes on disk leave the
        // cached text as it was.
        for (const auto& path : paths_) total += NSFileManagerAdditions::sizeOfItemAtPath(path);
        humanReadableSize_ = NSStringByteFormatter::humanReadableStringFromBytes(total, 2, 0);
    }
    return *humanReadableSize_;
}

bool SWDeletableItem::removeFiles() const {
    bool gone = true;
    // removePath is called before && so that a failure on one path does not skip the rest; gone
    // turns false once any path fails.
    for (const auto& path : paths_) gone = removePath(path) && gone;
    return gone;
}

bool SWDeletableItem::removePath(const std::string& path) {
    std::string name;
    SWFileDescriptor parent = SWSafePath::openParent(path, name);
    if (parent && !name.empty() && name != ".") {
        int error = SWSafePath::removeItemAtReportingError(parent.get(), name.c_str());
        // ENOENT counts as success, so a path that was already gone counts as gone.
        return error == 0 || error == ENOENT;
    }
    // No folder to remove it from: gone only when nothing answers at the
    // path (a folder behind another user's link may still hold it).
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool SWDeletableItems::titleOrdersBefore(const SWDeletableItem& a, const SWDeletableItem& b) {
    // A missing title compares as an empty string, so untitled items sort before titled ones.
    return NSStringCompare::compare(a.title().value_or(""), b.title().value_or(""), NSStringCompare::CaseInsensitive) < 0;
}
