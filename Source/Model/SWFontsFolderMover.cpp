#include "Model/SWFontsFolderMover.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

#include <fmt/format.h>

#include "Categories/NSFileManager+Additions.h"
#include "Categories/NSString+ByteFormatter.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWFileCopy.h"
#include "Foundation/SWSafePath.h"

namespace {

// Tries for a free temporary name; a clash is all but impossible.
constexpr int kNameAttempts = 64;

int lastError() { return errno != 0 ? errno : EIO; }

// A place on the disk: the folder that holds it, reached through root's
// links only, and its name there.
struct Place {
    SWFileDescriptor folder;
    std::string name;
    std::string path;

    static std::optional<Place> at(const std::string& path, int* error = nullptr) {
        Place place;
        place.path = path;
        errno = 0;
        place.folder = SWSafePath::openParent(path, place.name);
        if (!place.folder) {
            if (error) *error = errno != 0 ? errno : ENOENT;
            return std::nullopt;
        }
        return place;
    }

    int fd() const { return folder.get(); }
    const char* c_name() const { return name.c_str(); }
};

// The folder a path leads to through root's links, as the device names it.
std::optional<std::string> resolvedFolderPath(const std::string& path) {
    SWFileDescriptor fd = SWSafePath::openDirectoryTrustingRootLinks(path);
    if (!fd) return std::nullopt;
    return SWSafePath::pathOfDescriptor(fd.get());
}

// Whether the folder at ancestor is the folder at path or one above it.
bool isSameOrAbove(const std::string& ancestor, const std::string& path) {
    return ancestor == "/" || (path + "/").starts_with(ancestor + "/");
}

std::string temporaryName(const std::string& name) {
    unsigned long long random = 0;
    (void)!getrandom(&random, sizeof random, GRND_NONBLOCK);
    return fmt::format(".{}.{:016x}", name, random);
}

// Renames, never over anything: 0 or the errno.
int renameNoReplace(int fromFd, const std::string& from, int toFd, const std::string& to) {
    if (renameat2(fromFd, from.c_str(), toFd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the exclusive rename: the check and the rename
    // are two steps there.
    struct stat st;
    if (fstatat(toFd, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return renameat(fromFd, from.c_str(), toFd, to.c_str()) == 0 ? 0 : errno;
}

// An item on its way into a folder: first under a free temporary name there,
// renamed when source and folder share a mount and copied otherwise, then
// renamed to its own name. The source stays whole until removeSource, so
// unplace and unstage put everything back.
class StagedItem {
public:
    StagedItem(int sourceFd, std::string sourceName, int folderFd)
        : sourceFd_(sourceFd), sourceName_(std::move(sourceName)), folderFd_(folderFd) {}

    // 0 or the errno; a partial copy is removed.
    int stage(const std::string& forName) {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            stageName_ = temporaryName(forName);
            int error = renameNoReplace(sourceFd_, sourceName_, folderFd_, stageName_);
            if (error == EXDEV) {
                error = SWCopyItemAt(sourceFd_, sourceName_.c_str(), folderFd_, stageName_.c_str());
                copied_ = error == 0;
            }
            if (error != EEXIST) return error;
        }
        return EEXIST;
    }

    // Renames the staged item to its name in the folder, never over anything.
    int place(const std::string& name) {
        int error = renameNoReplace(folderFd_, stageName_, folderFd_, name);
        if (error == 0) placedName_ = name;
        return error;
    }

    bool copied() const { return copied_; }

    // The old copy, once the item is in place.
    int removeSource() {
        return copied_ ? SWSafePath::removeItemAtReportingError(sourceFd_, sourceName_.c_str()) : 0;
    }

    // Back to the temporary name.
    void unplace() {
        if (placedName_ && renameNoReplace(folderFd_, *placedName_, folderFd_, stageName_) == 0) placedName_.reset();
    }
    // Out of the folder again: the copy removed, or the item renamed back to
    // where it came from.
    void unstage() {
        if (placedName_) return;
        if (copied_) {
            SWSafePath::removeItemAt(folderFd_, stageName_.c_str());
        } else {
            renameNoReplace(folderFd_, stageName_, sourceFd_, sourceName_);
        }
    }

private:
    int sourceFd_;
    std::string sourceName_;
    int folderFd_;
    std::string stageName_;
    std::optional<std::string> placedName_;
    bool copied_ = false;
};

// What a failed move must undo, in reverse order.
class Journal {
public:
    void add(std::function<void()> undo) { undo_.push_back(std::move(undo)); }
    void rollBack() {
        while (!undo_.empty()) {
            undo_.back()();
            undo_.pop_back();
        }
    }

private:
    std::vector<std::function<void()>> undo_;
};

std::optional<std::string> linkText(int folderFd, const char* name) {
    char buffer[PATH_MAX];
    ssize_t n = readlinkat(folderFd, name, buffer, sizeof buffer);
    if (n < 0 || static_cast<size_t>(n) >= sizeof buffer) return std::nullopt;
    return std::string(buffer, static_cast<size_t>(n));
}

// A font cache behind a link travels with the fonts: the folder the link
// leads to takes the link's place. Anything that fails leaves the link and
// its folder as they were.
void moveLinkedCacheIntoFonts(int fontsFd, const std::string& fontsPath) {
    const std::string cachePath = fontsPath + "/" + SWFontsFolderMover::kCacheName;
    auto cache = resolvedFolderPath(cachePath);
    auto fonts = SWSafePath::pathOfDescriptor(fontsFd);
    // Never the fonts folder itself or one above it.
    if (!cache || !fonts || isSameOrAbove(*cache, *fonts)) return;
    auto text = linkText(fontsFd, SWFontsFolderMover::kCacheName);
    auto source = Place::at(*cache);
    if (!text || !source) return;
    StagedItem item(source->fd(), source->name, fontsFd);
    if (item.stage(SWFontsFolderMover::kCacheName) != 0) return;
    if (unlinkat(fontsFd, SWFontsFolderMover::kCacheName, 0) != 0) return item.unstage();
    if (item.place(SWFontsFolderMover::kCacheName) != 0) {
        symlinkat(text->c_str(), fontsFd, SWFontsFolderMover::kCacheName);
        return item.unstage();
    }
    item.removeSource();
}

// A real folder left at "/var/Fonts" by an earlier move goes back into the
// system folder entry by entry; an entry whose name the system folder
// already has stays, and so does the folder then. Nothing is deleted but an
// entry's source once it has been copied, and the folder once it is empty.
void mergeLeftoverDataFolder(int fontsFd) {
    auto leftover = Place::at(SWFontsFolderMover::kDataFolderPath);
    if (!leftover) return;
    SWFileDescriptor folder = SWSafePath::openChildDirectory(leftover->fd(), leftover->c_name());
    SWDirectoryListing listing;
    if (!folder || !listing.read(folder.get())) return;
    for (size_t i = 0; i < listing.size(); ++i) {
        const std::string name = listing.name(i);
        struct stat st;
        if (fstatat(fontsFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
        StagedItem item(folder.get(), name, fontsFd);
        if (item.stage(name) != 0) continue;
        if (item.place(name) != 0) {
            item.unstage();
            continue;
        }
        item.removeSource();
    }
    folder.reset();
    unlinkat(leftover->fd(), leftover->c_name(), AT_REMOVEDIR);
}

}  // namespace

std::optional<std::string> SWFontsFolderMover::currentFolderPath() const {
    std::string name;
    SWFileDescriptor parent = SWSafePath::openParent(kSystemFolderPath, name);
    struct stat st;
    if (!parent || fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    if (S_ISDIR(st.st_mode)) return std::string(kSystemFolderPath);
    if (!S_ISLNK(st.st_mode)) return std::nullopt;
    return resolvedFolderPath(kSystemFolderPath);
}

SWFontsFolderLocation SWFontsFolderMover::locationForFolderAtPath(const std::optional<std::string>& path) {
    if (!path) return SWFontsFolderLocationNone;
    if (path->starts_with("/var/") || path->starts_with("/private/var/")) return SWFontsFolderLocationData;
    return SWFontsFolderLocationSystem;
}

SWFontsFolderLocation SWFontsFolderMover::folderLocation() const {
    return locationForFolderAtPath(currentFolderPath());
}

uint64_t SWFontsFolderMover::folderSize() const {
    auto path = currentFolderPath();
    return path ? NSFileManagerAdditions::sizeOfItemAtPath(*path) : 0;
}

std::string SWFontsFolderMover::humanReadableFolderSize() const {
    return NSStringByteFormatter::humanReadableStringFromBytes(folderSize(), 0, 0);
}

bool SWFontsFolderMover::moveFolderWithError(std::optional<NSError>* error) {
    if (error) error->reset();
    auto fail = [&](int code, const std::string& path) {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(code, path));
        return false;
    };

    const std::optional<std::string> current = currentFolderPath();
    const SWFontsFolderLocation location = locationForFolderAtPath(current);
    // On the system partition only the system path itself is moved: fonts
    // that a link there leads to elsewhere on the partition would leave that
    // link where the new one must go.
    if (location == SWFontsFolderLocationNone ||
        (location == SWFontsFolderLocationSystem && *current != kSystemFolderPath)) {
        NSErrorAssign(error, NSError(kSWErrorDomain, -1));
        return false;
    }
    const bool toData = location == SWFontsFolderLocationSystem;
    int code = 0;
    auto source = Place::at(*current, &code);
    if (!source) return fail(code, *current);

    if (toData) {
        const std::string cachePath = std::string(kSystemFolderPath) + "/" + kCacheName;
        SWFileDescriptor fonts = SWSafePath::openChildDirectory(source->fd(), source->c_name());
        struct stat st;
        if (!fonts) return fail(lastError(), kSystemFolderPath);
        if (fstatat(fonts.get(), kCacheName, &st, AT_SYMLINK_NOFOLLOW) != 0) return fail(errno, cachePath);
        if (S_ISLNK(st.st_mode)) moveLinkedCacheIntoFonts(fonts.get(), kSystemFolderPath);
        mergeLeftoverDataFolder(fonts.get());
    }

    const std::string targetPath = toData ? kDataFolderPath : kSystemFolderPath;
    auto target = Place::at(targetPath, &code);
    if (!target) return fail(code, targetPath);

    Journal journal;
    auto failAndRollBack = [&](int failure, const std::string& path) {
        journal.rollBack();
        return fail(failure, path);
    };
    auto changeFails = [&](Change change) { return injectedFailure(change); };

    // The fonts under a temporary name beside their new place.
    StagedItem fonts(source->fd(), source->name, target->fd());
    if (int failure = changeFails(Change::Stage)) return fail(failure, *current);
    if (int failure = fonts.stage(target->name)) return fail(failure, *current);
    journal.add([&] { fonts.unstage(); });

    // The new place cleared: a link removed, anything else renamed aside.
    struct stat st;
    if (fstatat(target->fd(), target->c_name(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (int failure = changeFails(Change::ClearTarget)) return failAndRollBack(failure, targetPath);
        if (S_ISLNK(st.st_mode)) {
            auto text = linkText(target->fd(), target->c_name());
            if (!text) return failAndRollBack(lastError(), targetPath);
            if (unlinkat(target->fd(), target->c_name(), 0) != 0) return failAndRollBack(errno, targetPath);
            journal.add([&, text = *text, link = st] {
                if (symlinkat(text.c_str(), target->fd(), target->c_name()) != 0) return;
                fchownat(target->fd(), target->c_name(), link.st_uid, link.st_gid, AT_SYMLINK_NOFOLLOW);
                const struct timespec times[2] = {link.st_atim, link.st_mtim};
                utimensat(target->fd(), target->c_name(), times, AT_SYMLINK_NOFOLLOW);
            });
        } else {
            const std::string aside = target->name + kMovedAsideSuffix;
            if (int failure = renameNoReplace(target->fd(), target->name, target->fd(), aside))
                return failAndRollBack(failure, targetPath);
            journal.add([&, aside] { renameNoReplace(target->fd(), aside, target->fd(), target->name); });
        }
    } else if (errno != ENOENT) {
        return failAndRollBack(errno, targetPath);
    }

    // The fonts in their new place.
    if (int failure = changeFails(Change::Place)) return failAndRollBack(failure, targetPath);
    if (int failure = fonts.place(target->name)) return failAndRollBack(failure, targetPath);
    journal.add([&] { fonts.unplace(); });

    // On the data partition the system path becomes a link to them; a copy
    // first moves the system folder out of the way.
    std::string aside;
    if (toData) {
        if (fonts.copied()) {
            if (int failure = changeFails(Change::SetAside)) return failAndRollBack(failure, *current);
            for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
                aside = temporaryName(source->name);
                code = renameNoReplace(source->fd(), source->name, source->fd(), aside);
                if (code != EEXIST) break;
            }
            if (code != 0) return failAndRollBack(code, *current);
            journal.add([&] { renameNoReplace(source->fd(), aside, source->fd(), source->name); });
        }
        if (int failure = changeFails(Change::Link)) return failAndRollBack(failure, kSystemFolderPath);
        if (symlinkat(kDataFolderPath, source->fd(), source->c_name()) != 0)
            return failAndRollBack(errno, kSystemFolderPath);
    }

    // Done: what is left is the old copy.
    if (!fonts.copied()) return true;
    if (int failure = changeFails(Change::RemoveSource)) return fail(failure, *current);
    int failure = toData ? SWSafePath::removeItemAtReportingError(source->fd(), aside.c_str()) : fonts.removeSource();
    if (failure != 0) {
        const std::string left = toData ? NSStringPathAdditions::stringByAppendingPathComponent(
                                              NSStringPathAdditions::stringByDeletingLastPathComponent(*current), aside)
                                        : *current;
        return fail(failure, left);
    }
    return true;
}
