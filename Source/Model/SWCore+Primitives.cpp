#include "Model/SWCore+Internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_set>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"

using SWCoreLogText::appendLoggable;
using SWCoreLogText::kReachedThroughOthersItem;

// ---- what root leaves where a user put it ---------------------------------------

namespace {

// Whether the entry is another owner's item in a user's folder, which no
// removal takes, enters or counts (SWSafePath::isOthersItemInUsersFolder);
// the log says so. Root's own folders are not looked at: the walks hand over
// their folders' attributes, so only a user's folder costs a look at each
// entry.
bool keepsOthersItem(SWDirectoryEntry& entry, SWCore::Output& out) {
    const struct stat* folder = entry.folderAttributes();
    if (!folder || folder->st_uid == 0) return false;
    const struct stat* st = entry.attributes();
    if (!st || !SWSafePath::isOthersItemInUsersFolder(*folder, *st)) return false;
    out.skipping(entry.path(), SWCoreLogText::keptItemWhy(*folder, *st));
    return true;
}

// The folder at the entry, opened as the folder that was decided on (by
// its attributes, when they were read): one that took its place meanwhile
// is not opened, and the log says so.
SWSafePath::CheckedFolder openDecidedFolder(SWDirectoryEntry& entry, SWCore::Output& out) {
    SWSafePath::CheckedFolder folder =
        SWSafePath::openDecidedChildDirectory(entry.dirFd(), entry.name(), entry.attributesIfRead());
    if (folder.replaced) out.skipping(entry.path(), SWCoreLogText::kReplacedFolder);
    return folder;
}

}  // namespace

// ---- one item -------------------------------------------------------------------

void SWCore::delItem(Mode mode, SWDirectoryEntry& entry, Output& out, bool insideBackup) const {
    if (mode == Mode::Deletion) {
        // The entry's type from its folder is enough here; unlinkat never
        // removes a folder, and a link swapped in meanwhile is only unlinked.
        if (!entry.isRegularFile() || keepsOthersItem(entry, out)) return;
        if (unlinkat(entry.dirFd(), entry.name(), 0) == 0) out.entry(entry.path());
        return;
    }
    const struct stat* st = entry.attributes();
    if (!st || !S_ISREG(st->st_mode) || keepsOthersItem(entry, out)) return;
    if (mode == Mode::TestRun && backUp(entry, out, insideBackup) == BackupAction::Skipped) return;
    out.entry(entry.path());
    out.bytes(static_cast<uint64_t>(st->st_size));
}

void SWCore::delItem(Mode mode, SWDirectoryEntry& entry, bool insideBackup) {
    DirectOutput out(*this);
    delItem(mode, entry, out, insideBackup);
    addFreedSpace(out.total());
}

namespace {

// Sizes everything below a folder; with log, counts and logs every entry.
// A test run passes a check for the backups inside it: one that the run
// moved or met already is left out with what it holds, having been counted.
template <typename BackupCheck = std::nullptr_t>
auto sizeVisitor(bool log, BackupCheck firstMeeting = nullptr) {
    auto visitor = SWCoreWalkVisitor([log, firstMeeting](SWDirectoryEntry& entry, SWCore::Output& out) {
        const struct stat* st = entry.attributes();
        if (!st || keepsOthersItem(entry, out)) return false;
        if constexpr (!std::is_same_v<BackupCheck, std::nullptr_t>) {
            if (!firstMeeting(entry)) return false;
        } else {
            (void)firstMeeting;
        }
        out.bytes(static_cast<uint64_t>(st->st_size));
        if (log) out.entry(entry.path());
        return S_ISDIR(st->st_mode);
    });
    visitor.changesFolders = false;
    return visitor;
}

// Removes a folder's contents as they are met, files at once and folders
// after their contents, each counted once gone. With keepFiles only folders
// go: a file met on the way stays, and so do the folders that hold it.
auto removalVisitor(bool keepFiles) {
    return SWCoreWalkVisitor(
        [keepFiles](SWDirectoryEntry& entry, SWCore::Output& out) {
            if (keepsOthersItem(entry, out)) return false;
            if (entry.isDirectory()) return true;
            if (!keepFiles && unlinkat(entry.dirFd(), entry.name(), 0) == 0) out.entry(entry.path());
            return false;
        },
        [](SWDirectoryEntry& entry, bool, SWCore::Output& out) {
            if (unlinkat(entry.dirFd(), entry.name(), AT_REMOVEDIR) == 0) out.entry(entry.path());
        });
}

}  // namespace

void SWCore::removeFolder(SWDirectoryEntry& entry, bool keepFiles) {
    DirectOutput out(*this);
    if (keepsOthersItem(entry, out)) return;
    SWFileDescriptor fd = openDecidedFolder(entry, out).fd;
    if (!fd) return;
    std::string path(entry.path());
    walk(fd.get(), path, removalVisitor(keepFiles));
    fd.reset();
    if (unlinkat(entry.dirFd(), entry.name(), AT_REMOVEDIR) == 0) countAndLog(path);
}

void SWCore::delrItem(Mode mode, SWDirectoryEntry& entry, bool insideBackup) {
    mode_t type = entry.fileType();
    if (type == S_IFREG) {
        delItem(mode, entry, insideBackup);
        return;
    }
    if (type != S_IFDIR) return;
    if (mode == Mode::Deletion) {
        removeFolder(entry, false);
        return;
    }
    SWFileDescriptor fd;
    {
        DirectOutput out(*this);
        if (keepsOthersItem(entry, out)) return;
        fd = openDecidedFolder(entry, out).fd;
    }
    if (!fd) return;
    std::string path(entry.path());
    // A test run moves the whole folder in one rename and then walks the
    // moved folder through the descriptor opened before, so what is counted
    // is exactly what was moved.
    if (mode == Mode::TestRun) {
        DirectOutput out(*this);
        if (backUp(entry, out, insideBackup) == BackupAction::Skipped) return;
        countAndLog(path);
        addFreedSpace(walk(fd.get(), path, sizeVisitor(true, backupCheck())));
        return;
    }
    countAndLog(path);
    addFreedSpace(walk(fd.get(), path, sizeVisitor(true)));
}

void SWCore::quickDelItem(Mode mode, SWDirectoryEntry& entry, bool sizeBelow, bool insideBackup) {
    if (mode == Mode::Deletion) {
        if (SWSafePath::removeItemAtKeepingOthers(entry.dirFd(), entry.name(), keptItemLogger(entry.path())))
            countAndLog(entry.path());
        return;
    }
    const struct stat* st = entry.attributes();
    if (!st) return;
    {
        DirectOutput out(*this);
        if (keepsOthersItem(entry, out)) return;
    }
    SWFileDescriptor fd;
    if (sizeBelow && S_ISDIR(st->st_mode)) {
        DirectOutput out(*this);
        SWSafePath::CheckedFolder folder = openDecidedFolder(entry, out);
        if (folder.replaced) return;
        fd = std::move(folder.fd);
    }
    if (mode == Mode::TestRun) {
        DirectOutput out(*this);
        if (backUp(entry, out, insideBackup) == BackupAction::Skipped) return;
    }
    uint64_t bytes = 0;
    if (!sizeBelow) {
        bytes = static_cast<uint64_t>(st->st_size);
    } else if (fd && mode == Mode::TestRun) {
        bytes = walk(fd.get(), entry.path(), sizeVisitor(false, backupCheck()));
    } else if (fd) {
        bytes = walk(fd.get(), entry.path(), sizeVisitor(false));
    }
    countAndLog(entry.path());
    addFreedSpace(bytes);
}

// ---- primitives -------------------------------------------------------------------

template <typename Action>
void SWCore::forEachPath(const Paths& paths, Action action) {
    // Paths handed together mostly share their folder: it is resolved once
    // for a run of paths with the same folder text.
    std::string cachedParentText;
    bool cached = false;
    SWFileDescriptor parent;
    bool parentReachedThroughOthersItem = false;
    struct stat parentAttributes;
    bool parentKnown = false;
    std::string name;
    for (const auto& path : paths) {
        if (shouldStop()) return;
        std::string parentText = NSStringPathAdditions::stringByDeletingLastPathComponent(path);
        std::string last = NSStringPathAdditions::lastPathComponent(path);
        bool plain = !last.empty() && last != "." && last != ".." && last != "/";
        if (plain && cached && parentText == cachedParentText) {
            name = std::move(last);
        } else {
            parent = SWSafePath::openParent(path, name);
            cached = plain && parent.valid();
            cachedParentText = std::move(parentText);
            if (!parent) continue;
            parentReachedThroughOthersItem = SWSafePath::isReachedThroughOthersItem(parent.get());
            parentKnown = fstat(parent.get(), &parentAttributes) == 0;
        }
        if (parentReachedThroughOthersItem) {
            appendSkippingLine(path, kReachedThroughOthersItem);
            continue;
        }
        SWDirectoryEntry entry(parent.get(), name.c_str(), DT_UNKNOWN, path, 0);
        if (parentKnown) entry.setFolderAttributes(&parentAttributes);
        action(entry);
    }
}

namespace {

// A test run is handed a path inside a backup (by a folder of the path as
// given): what it names is counted and stays, as a backup's contents do.
bool isGivenInsideBackup(SWDirectoryEntry& entry) {
    std::string_view path = entry.path();
    size_t slash = path.rfind('/');
    return slash != std::string_view::npos && SWCoreBackupNames::isInBackup(path.substr(0, slash));
}

}  // namespace

void SWCore::del(const Paths& paths) {
    LogBatch batch(*this);
    Mode m = mode();
    forEachPath(paths, [&](SWDirectoryEntry& entry) {
        delItem(m, entry, m == Mode::TestRun && isGivenInsideBackup(entry));
    });
}

void SWCore::delr(const Paths& paths) {
    LogBatch batch(*this);
    Mode m = mode();
    forEachPath(paths, [&](SWDirectoryEntry& entry) {
        delrItem(m, entry, m == Mode::TestRun && isGivenInsideBackup(entry));
    });
}

void SWCore::quickDel(const Paths& paths) {
    LogBatch batch(*this);
    Mode m = mode();
    forEachPath(paths, [&](SWDirectoryEntry& entry) {
        quickDelItem(m, entry, false, m == Mode::TestRun && isGivenInsideBackup(entry));
    });
}

void SWCore::quickDelLang(const Paths& paths) {
    LogBatch batch(*this);
    Mode m = mode();
    forEachPath(paths, [&](SWDirectoryEntry& entry) {
        quickDelItem(m, entry, true, m == Mode::TestRun && isGivenInsideBackup(entry));
    });
}

// ---- folder and pattern helpers ------------------------------------------------------

bool SWCore::startsSafely(const std::string& folder, int fd) {
    if (!SWSafePath::isReachedThroughOthersItem(fd)) return true;
    LogBatch batch(*this);
    appendSkippingLine(folder, kReachedThroughOthersItem);
    return false;
}

void SWCore::forEachDirectEntry(const std::string& folder, bool onlyFiles,
                                const std::function<bool(const char* name)>& take) {
    LogBatch batch(*this);
    Mode m = mode();
    SWFileDescriptor fd = SWSafePath::openDirectory(folder);
    SWDirectoryListing listing;
    if (!fd || !startsSafely(folder, fd.get()) || !listing.read(fd.get())) return;
    struct stat folderAttributes;
    const bool folderKnown = fstat(fd.get(), &folderAttributes) == 0;
    // Entries are acted on relative to the folder's descriptor: a link put
    // in the folder's place after the listing cannot redirect them.
    for (size_t i = 0; i < listing.size(); ++i) {
        if (shouldStop()) return;
        const char* name = listing.name(i);
        if (!take(name)) continue;
        std::string path = NSStringPathAdditions::stringByAppendingPathComponent(folder, name);
        SWDirectoryEntry entry(fd.get(), name, listing.type(i), path, 1);
        if (folderKnown) entry.setFolderAttributes(&folderAttributes);
        if (onlyFiles) {
            delItem(m, entry);
        } else {
            delrItem(m, entry);
        }
    }
}

void SWCore::delFolderContents(const std::string& folder, bool onlyFiles) {
    forEachDirectEntry(folder, onlyFiles, [](const char*) { return true; });
}

void SWCore::delFilesInFolderRecursive(const std::string& folder) { delFilesExcludingPatternsRecursive(folder, {}); }

void SWCore::delFilesExcludingPatternsRecursive(const std::string& folder, const SWNamePatterns& exclusions) {
    delFilesRecursive(folder, nullptr, [&](SWDirectoryEntry& entry) {
        return exclusions.empty() || !matchDelExcludingPatterns(entry.name(), exclusions);
    }, false);
}

void SWCore::delFilesWithExtensionsRecursive(const std::string& folder, const std::vector<std::string>& extensions,
                                             const EntryFilter& excluded) {
    std::vector<std::string> endings;
    for (const auto& extension : extensions) endings.push_back("." + extension);
    delFilesRecursive(folder, excluded, [&](SWDirectoryEntry& entry) {
        std::string_view name = entry.name();
        return std::any_of(endings.begin(), endings.end(),
                           [&](const std::string& ending) { return name.ends_with(ending); });
    }, true);
}

namespace {

// The folders a search of a whole tree has entered that lie in another
// owner's folder in a user's folder, as SWSafePath::isReachedThroughOthersItem
// judges a folder from below: another owner's folder in a user's folder, and
// root's folders below such a folder of root's. The search enters them, since
// the system puts the users' own folders in such places ("/var/mobile" holds
// root's "Applications" or "Containers/Bundle", which hold the applications'
// folders), but takes nothing that lies in them. Each folder is judged once,
// as the search enters it, from its folder's answer: a deep tree costs one
// look-up a folder, not a climb.
class ReachedFolders {
public:
    // Whether the entry, a folder, is one; noted when it is.
    bool judgeFolder(SWDirectoryEntry& entry) {
        const struct stat* folder = entry.folderAttributes();
        if (!folder) return true;
        if (folder->st_uid == 0 && !holds(*folder)) return false;
        const struct stat* st = entry.attributes();
        if (!st) return true;
        // In a user's folder: another owner's folder; in one of those of
        // root's: root's own folders, not the users' folders it holds.
        bool reached = folder->st_uid != 0 ? SWSafePath::isOthersItemInUsersFolder(*folder, *st) : st->st_uid == 0;
        if (reached) {
            std::lock_guard<std::mutex> lock(mutex_);
            folders_.insert({static_cast<uint64_t>(st->st_dev), static_cast<uint64_t>(st->st_ino)});
        }
        return reached;
    }
    // Whether the folder that holds the entry is one.
    bool holdsEntry(SWDirectoryEntry& entry) {
        const struct stat* folder = entry.folderAttributes();
        return !folder || holds(*folder);
    }

private:
    bool holds(const struct stat& folder) {
        std::lock_guard<std::mutex> lock(mutex_);
        return folders_.contains({static_cast<uint64_t>(folder.st_dev), static_cast<uint64_t>(folder.st_ino)});
    }

    std::mutex mutex_;
    std::unordered_set<SWBackupRecord::Identity, SWBackupIdentityHash> folders_;
};

}  // namespace

void SWCore::delFilesRecursive(const std::string& folder, const EntryFilter& excluded, const EntryFilter& takes,
                               bool judgesFoldersAsFound) {
    LogBatch batch(*this);
    Mode m = mode();
    SWFileDescriptor fd = SWSafePath::openDirectory(folder);
    if (!fd || !startsSafely(folder, fd.get())) return;
    ReachedFolders reached;
    // A file renamed to its backup (or removed) is no folder to enter; a
    // folder is entered whatever its name. A test run enters a backup it
    // meets for the first time and counts the files in it without moving
    // them; one this run moved or met already was counted then.
    auto visitor = SWCoreWalkVisitor([&](SWDirectoryEntry& entry, Output& out) {
        if (shouldStop() || (excluded && excluded(entry))) return false;
        if (entry.isDirectory()) {
            if (judgesFoldersAsFound) {
                reached.judgeFolder(entry);
            } else if (keepsOthersItem(entry, out)) {
                return false;
            }
            if (m != Mode::TestRun || !SWCoreBackupNames::isBackupName(entry.name())) return true;
            const struct stat* st = entry.attributes();
            return st && firstMeetingOfBackup(*st);
        }
        if (!takes(entry)) return false;
        if (judgesFoldersAsFound && reached.holdsEntry(entry)) {
            out.skipping(entry.path(), kReachedThroughOthersItem);
            return false;
        }
        // Only what the walk itself reached below the folder decides.
        bool insideBackup = m == Mode::TestRun && entry.path().size() > folder.size() &&
                            SWCoreBackupNames::isInBackup(entry.path().substr(folder.size()));
        delItem(m, entry, out, insideBackup);
        return false;
    });
    // The search of a whole device walks on this thread alone: most of its
    // folders hold a few entries that it only looks at, and handing each
    // folder to another thread costs more than listing it.
    addFreedSpace(walk(fd.get(), folder, visitor, judgesFoldersAsFound));
}

bool SWCore::matchDelExcludingPatterns(const std::string& path, const SWNamePatterns& patterns) const {
    return patterns.matches(NSStringPathAdditions::lastPathComponent(path));
}

void SWCore::delWithPattern(const std::string& folder, const SWNamePattern& pattern, bool onlyFiles) {
    forEachDirectEntry(folder, onlyFiles, [&](const char* name) { return pattern.matches(name); });
}

void SWCore::delWithPatterns(const std::string& folder, const SWNamePatterns& patterns, bool onlyFiles) {
    forEachDirectEntry(folder, onlyFiles, [&](const char* name) { return patterns.matches(name); });
}

namespace {

// Finds the folders below a root whose whole subtree holds nothing but
// folders, in one pass, and hands each outermost one to the action while its
// parent is still open. A folder's fate is known once its parent has met a
// file or a folder with a file in it; until then it waits in the parent's
// list. The inner ones go with their outermost ancestor, so each empty folder
// is handled (and counted) once.
//
// Another owner's folder in a user's folder is not entered (keepsOthersItem
// says so in the log) and counts as holding a file: it stays, and so do the
// folders that hold it.
class EmptyFolderWalker : public SWDirectoryVisitor {
public:
    EmptyFolderWalker(SWCore::Output& out, std::function<void(SWDirectoryEntry&)> action)
        : out_(out), action_(std::move(action)) {
        // The root itself is never a candidate.
        levels_.push_back({false, {}});
    }

    bool enter(SWDirectoryEntry& entry) override {
        if (entry.isDirectory() && !keepsOthersItem(entry, out_)) {
            levels_.push_back({true, {}});
            return true;
        }
        holdsFile(entry.dirFd(), entry.depth());
        return false;
    }

    void replaced(SWDirectoryEntry& entry) override { out_.skipping(entry.path(), SWCoreLogText::kReplacedFolder); }

    void leave(SWDirectoryEntry& entry, bool listed) override {
        Level level = std::move(levels_.back());
        levels_.pop_back();
        if (!listed) level.onlyFolders = false;
        Level& parent = levels_.back();
        if (level.onlyFolders) {
            if (parent.onlyFolders) {
                parent.waiting.push_back({entry.name(), std::string(entry.path())});
            } else {
                action_(entry);
            }
        } else {
            holdsFile(entry.dirFd(), entry.depth());
        }
    }

private:
    struct Waiting {
        std::string name;
        std::string path;
    };
    struct Level {
        bool onlyFolders;
        std::vector<Waiting> waiting;
    };

    // The folder at this depth (open at dirFd) holds a file: the folders
    // waiting in it are outermost.
    void holdsFile(int dirFd, size_t depth) {
        Level& level = levels_[depth - 1];
        if (!level.onlyFolders) return;
        level.onlyFolders = false;
        // A folder out of the walk's reach (moved meanwhile) keeps its own.
        if (dirFd < 0) level.waiting.clear();
        for (auto& waiting : level.waiting) {
            SWDirectoryEntry entry(dirFd, waiting.name.c_str(), DT_DIR, waiting.path, depth);
            action_(entry);
        }
        level.waiting.clear();
    }

    SWCore::Output& out_;
    std::function<void(SWDirectoryEntry&)> action_;
    std::vector<Level> levels_;
};

}  // namespace

void SWCore::delEmptyDirs(const std::string& folder) {
    LogBatch batch(*this);
    Mode m = mode();
    SWFileDescriptor fd = SWSafePath::openDirectory(folder);
    if (!fd || !startsSafely(folder, fd.get())) return;
    DirectOutput out(*this);
    EmptyFolderWalker walker(out, [&](SWDirectoryEntry& entry) {
        if (shouldStop()) return;
        if (m != Mode::Deletion) {
            delrItem(m, entry);
            return;
        }
        // A folder is found empty well before it is removed (its parent's
        // fate decides), and the messages app may file a new attachment in
        // it meanwhile: only folders are removed, so such a file stays with
        // the folders that hold it.
        if (entry.isDirectory()) removeFolder(entry, true);
    });
    SWWalkDirectory(fd.get(), folder, walker);
}

void SWCore::delLinksInFolderRecursive(const std::string& folder) {
    if (mode() != Mode::Deletion) return;
    LogBatch batch(*this);
    SWFileDescriptor fd = SWSafePath::openDirectory(folder);
    if (!fd || !startsSafely(folder, fd.get())) return;
    walk(fd.get(), folder, SWCoreWalkVisitor([this](SWDirectoryEntry& entry, Output& out) {
        if (shouldStop() || keepsOthersItem(entry, out)) return false;
        mode_t type = entry.fileType();
        if (type == S_IFLNK) unlinkat(entry.dirFd(), entry.name(), 0);
        return type == S_IFDIR;
    }));
}

bool SWCore::changeDir(const std::optional<std::string>& path) {
    if (!path) return false;
    SWFileDescriptor fd = SWSafePath::openDirectoryTrustingRootLinks(*path);
    if (!fd || fchdir(fd.get()) != 0) return false;
    LogBatch batch(*this);
    logBuffer_.append("\n##\nIn dir: ");
    appendLoggable(logBuffer_, *path);
    logBuffer_.append("\n##\n\n");
    return true;
}
