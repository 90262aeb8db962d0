#include "Model/SWCore+Internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"

using SWCoreLogText::appendLoggable;

// ---- one item -------------------------------------------------------------------

void SWCore::delItem(Mode mode, SWDirectoryEntry& entry) {
    if (mode == Mode::Deletion) {
        // The entry's type from its folder is enough here; unlinkat never
        // removes a folder, and a link swapped in meanwhile is only unlinked.
        if (!entry.isRegularFile()) return;
        if (unlinkat(entry.dirFd(), entry.name(), 0) == 0) countAndLog(entry.path());
        return;
    }
    const struct stat* st = entry.attributes();
    if (!st || !S_ISREG(st->st_mode)) return;
    if (mode == Mode::TestRun && !backUp(entry)) return;
    countAndLog(entry.path());
    addFreedSpace(static_cast<uint64_t>(st->st_size));
}

// Walks a folder's contents, counting and logging every entry; sizes are
// added unless removing, where entries are removed as they are met (files)
// or left (folders, after their contents) and counted only once gone.
class SWCore::ItemWalker : public SWDirectoryVisitor {
public:
    ItemWalker(SWCore& core, bool remove, bool log, bool keepFiles = false)
        : core_(core), remove_(remove), log_(log), keepFiles_(keepFiles) {}

    // Removes the folder at the entry, contents first, each counted once
    // gone. With keepFiles only folders go: a file met on the way stays, and
    // so do the folders that hold it.
    static void removeFolder(SWCore& core, SWDirectoryEntry& entry, bool keepFiles) {
        SWFileDescriptor fd = SWSafePath::openChildDirectory(entry.dirFd(), entry.name());
        if (!fd) return;
        std::string path(entry.path());
        ItemWalker walker(core, true, true, keepFiles);
        SWWalkDirectory(fd.get(), path, walker);
        fd.reset();
        if (unlinkat(entry.dirFd(), entry.name(), AT_REMOVEDIR) == 0) core.countAndLog(path);
    }

    bool enter(SWDirectoryEntry& entry) override {
        if (remove_) {
            if (entry.isDirectory()) return true;
            if (!keepFiles_ && unlinkat(entry.dirFd(), entry.name(), 0) == 0) core_.countAndLog(entry.path());
            return false;
        }
        const struct stat* st = entry.attributes();
        if (!st) return false;
        bytes_ += static_cast<uint64_t>(st->st_size);
        if (log_) core_.countAndLog(entry.path());
        return S_ISDIR(st->st_mode);
    }

    void leave(SWDirectoryEntry& entry, bool) override {
        if (remove_ && unlinkat(entry.dirFd(), entry.name(), AT_REMOVEDIR) == 0) core_.countAndLog(entry.path());
    }

    uint64_t bytes() const { return bytes_; }

private:
    SWCore& core_;
    bool remove_;
    bool log_;
    bool keepFiles_;
    uint64_t bytes_ = 0;
};

void SWCore::delrItem(Mode mode, SWDirectoryEntry& entry) {
    mode_t type = entry.fileType();
    if (type == S_IFREG) {
        delItem(mode, entry);
        return;
    }
    if (type != S_IFDIR) return;
    if (mode == Mode::Deletion) {
        ItemWalker::removeFolder(*this, entry, false);
        return;
    }
    SWFileDescriptor fd = SWSafePath::openChildDirectory(entry.dirFd(), entry.name());
    if (!fd) return;
    std::string path(entry.path());
    // A test run moves the whole folder in one rename and then walks the
    // moved folder through the descriptor opened before, so what is counted
    // is exactly what was moved.
    if (mode == Mode::TestRun && !backUp(entry)) return;
    countAndLog(path);
    ItemWalker walker(*this, false, true);
    SWWalkDirectory(fd.get(), path, walker);
    addFreedSpace(walker.bytes());
}

void SWCore::quickDelItem(Mode mode, SWDirectoryEntry& entry, bool sizeBelow) {
    if (mode == Mode::Deletion) {
        if (SWSafePath::removeItemAt(entry.dirFd(), entry.name())) countAndLog(entry.path());
        return;
    }
    const struct stat* st = entry.attributes();
    if (!st) return;
    SWFileDescriptor fd;
    if (sizeBelow && S_ISDIR(st->st_mode)) fd = SWSafePath::openChildDirectory(entry.dirFd(), entry.name());
    if (mode == Mode::TestRun && !backUp(entry)) return;
    uint64_t bytes = 0;
    if (!sizeBelow) {
        bytes = static_cast<uint64_t>(st->st_size);
    } else if (fd) {
        ItemWalker walker(*this, false, false);
        SWWalkDirectory(fd.get(), entry.path(), walker);
        bytes = walker.bytes();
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
    std::string name;
    for (const auto& path : paths) {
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
        }
        SWDirectoryEntry entry(parent.get(), name.c_str(), DT_UNKNOWN, path, 0);
        action(entry);
    }
}

void SWCore::del(const Paths& paths) {
    LogBatch batch(*this);
    Mode m = mode();
    forEachPath(paths, [&](SWDirectoryEntry& entry) { delItem(m, entry); });
}

void SWCore::delr(const Paths& paths) {
    LogBatch batch(*this);
    Mode m = mode();
    forEachPath(paths, [&](SWDirectoryEntry& entry) { delrItem(m, entry); });
}

void SWCore::quickDel(const Paths& paths) {
    LogBatch batch(*this);
    Mode m = mode();
    forEachPath(paths, [&](SWDirectoryEntry& entry) { quickDelItem(m, entry, false); });
}

void SWCore::quickDelLang(const Paths& paths) {
    LogBatch batch(*this);
    Mode m = mode();
    forEachPath(paths, [&](SWDirectoryEntry& entry) { quickDelItem(m, entry, true); });
}

// ---- folder and pattern helpers ------------------------------------------------------

void SWCore::forEachDirectEntry(const std::string& folder, bool onlyFiles,
                                const std::function<bool(const char* name)>& take) {
    LogBatch batch(*this);
    Mode m = mode();
    SWFileDescriptor fd = SWSafePath::openDirectory(folder);
    SWDirectoryListing listing;
    if (!fd || !listing.read(fd.get())) return;
    // Entries are acted on relative to the folder's descriptor: a link put
    // in the folder's place after the listing cannot redirect them.
    for (size_t i = 0; i < listing.size(); ++i) {
        const char* name = listing.name(i);
        if (!take(name)) continue;
        std::string path = NSStringPathAdditions::stringByAppendingPathComponent(folder, name);
        SWDirectoryEntry entry(fd.get(), name, listing.type(i), path, 1);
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

namespace {

// Hands every regular file below a folder (whose name the filter accepts)
// to one action, in the walk's single pass.
class FileWalker : public SWDirectoryVisitor {
public:
    FileWalker(std::function<bool(const char*)> filter, std::function<void(SWDirectoryEntry&)> action)
        : filter_(std::move(filter)), action_(std::move(action)) {}

    bool enter(SWDirectoryEntry& entry) override {
        if (!filter_ || filter_(entry.name())) action_(entry);
        // A file renamed to its backup (or removed) is no folder to enter;
        // a folder is entered whatever its name.
        return true;
    }

private:
    std::function<bool(const char*)> filter_;
    std::function<void(SWDirectoryEntry&)> action_;
};

}  // namespace

void SWCore::delFilesInFolderRecursive(const std::string& folder) { delFilesExcludingPatternsRecursive(folder, {}); }

void SWCore::delFilesExcludingPatternsRecursive(const std::string& folder, const SWNamePatterns& exclusions) {
    LogBatch batch(*this);
    Mode m = mode();
    SWFileDescriptor fd = SWSafePath::openDirectory(folder);
    if (!fd) return;
    std::function<bool(const char*)> filter;
    if (!exclusions.empty()) {
        filter = [&](const char* name) { return !matchDelExcludingPatterns(name, exclusions); };
    }
    FileWalker walker(filter, [&](SWDirectoryEntry& entry) {
        if (entry.isDirectory()) return;
        delItem(m, entry);
    });
    std::string root = folder;
    SWWalkDirectory(fd.get(), root, walker);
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
class EmptyFolderWalker : public SWDirectoryVisitor {
public:
    explicit EmptyFolderWalker(std::function<void(SWDirectoryEntry&)> action) : action_(std::move(action)) {
        // The root itself is never a candidate.
        levels_.push_back({false, {}});
    }

    bool enter(SWDirectoryEntry& entry) override {
        if (entry.isDirectory()) {
            levels_.push_back({true, {}});
            return true;
        }
        holdsFile(entry.dirFd(), entry.depth());
        return false;
    }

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

    std::function<void(SWDirectoryEntry&)> action_;
    std::vector<Level> levels_;
};

}  // namespace

void SWCore::delEmptyDirs(const std::string& folder) {
    LogBatch batch(*this);
    Mode m = mode();
    SWFileDescriptor fd = SWSafePath::openDirectory(folder);
    if (!fd) return;
    EmptyFolderWalker walker([&](SWDirectoryEntry& entry) {
        if (m != Mode::Deletion) {
            delrItem(m, entry);
            return;
        }
        // A folder is found empty well before it is removed (its parent's
        // fate decides), and the messages app may file a new attachment in
        // it meanwhile: only folders are removed, so such a file stays with
        // the folders that hold it.
        if (entry.isDirectory()) ItemWalker::removeFolder(*this, entry, true);
    });
    SWWalkDirectory(fd.get(), folder, walker);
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
