#include "Model/SWCore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Categories/NSFileManager+Additions.h"
#include "Categories/NSString+Additions.h"
#include "Categories/NSString+ByteFormatter.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCore+Steps.h"
#include "Model/SWFind.h"
#include "Model/SWPathSpool.h"
#include "Services/SWLogger.h"

namespace {

constexpr std::string_view kBackupSuffix = ".SweeporaBackup";

// The primitives release what they gathered (the log entries) before every
// 1999th counted file.
constexpr uint64_t kReleasePeriod = 1999;
// ... and sooner when the entries grow large (very long paths).
constexpr size_t kLogBufferLimit = 1 << 20;

// The log file takes only UTF-8; a name that is not (Linux allows any
// bytes) is logged with its stray bytes replaced, so that it cannot make the
// logger drop the entries gathered with it.
void appendLoggable(std::string& out, std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            ++i;
            continue;
        }
        size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        bool valid = length != 0 && i + length <= n;
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
        }
        if (valid && length >= 3) {
            unsigned char c1 = static_cast<unsigned char>(text[i + 1]);
            if (c == 0xE0 && c1 < 0xA0) valid = false;                 // overlong
            if (c == 0xED && c1 >= 0xA0) valid = false;                // surrogate
            if (c == 0xF0 && c1 < 0x90) valid = false;                 // overlong
            if (c == 0xF4 && c1 >= 0x90) valid = false;                // beyond U+10FFFF
        }
        if (valid) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
}

bool isBackupName(std::string_view name) {
    return name.size() > kBackupSuffix.size() && name.ends_with(kBackupSuffix);
}

std::string backupName(const char* name) { return std::string(name).append(kBackupSuffix); }

// Removes whatever is at name in the folder, a whole tree included, never
// following a link. Answers whether the item existed and is gone.
bool removeItemAt(int dirFd, const char* name) { return SWSafePath::removeItemAt(dirFd, name); }

enum class BackupMove { Moved, Taken, Failed };

// Moves the item to its backup name in the same folder, never over anything:
// what lies there already (the backup of an earlier test run, or whatever
// the mobile user put there) is not the test run's to destroy.
BackupMove moveToBackup(int dirFd, const char* name) {
    std::string backup = backupName(name);
    if (renameat2(dirFd, name, dirFd, backup.c_str(), RENAME_NOREPLACE) == 0) return BackupMove::Moved;
    if (errno == EEXIST) return BackupMove::Taken;
    if (errno != EINVAL && errno != ENOSYS) return BackupMove::Failed;
    // A file system without the exclusive rename: the check and the rename
    // are two steps there.
    struct stat st;
    if (fstatat(dirFd, backup.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return BackupMove::Taken;
    return renameat(dirFd, name, dirFd, backup.c_str()) == 0 ? BackupMove::Moved : BackupMove::Failed;
}

}  // namespace

// Flushes the gathered log entries when a primitive or helper call ends, so
// that section titles that the steps write between calls keep their place.
class SWCore::LogBatch {
public:
    explicit LogBatch(SWCore& core) : core_(core) {}
    ~LogBatch() { core_.flushLog(); }

private:
    SWCore& core_;
};

SWCore::SWCore(std::shared_ptr<SWAppList> appList) : appList_(std::move(appList)) {}

SWCore::~SWCore() = default;

void SWCore::setFreedSpace(uint64_t bytes) {
    if (bytes != 0 && fileCount() == 0) bytes = 0;
    if (bytes == freedSpace()) return;
    freedSpace_.store(bytes, std::memory_order_relaxed);
}

const std::map<std::string, SWCore::CleanupBlock>& SWCore::cleanupBlocks() {
    if (!cleanupBlocks_) cleanupBlocks_ = makeCleanupBlocks();
    return *cleanupBlocks_;
}

const std::map<std::string, SWCore::AppBlock>& SWCore::appContainerBlocks() {
    if (!appContainerBlocks_) appContainerBlocks_ = makeAppContainerBlocks();
    return *appContainerBlocks_;
}

const std::map<std::string, SWCore::AppBlock>& SWCore::appCustomBlocks() {
    if (!appCustomBlocks_) appCustomBlocks_ = makeAppCustomBlocks();
    return *appCustomBlocks_;
}

// The steps and the per-application cleaners live in SWCore+Steps.
std::map<std::string, SWCore::CleanupBlock> SWCore::makeCleanupBlocks() { return SWCoreSteps::makeCleanupBlocks(*this); }
std::map<std::string, SWCore::AppBlock> SWCore::makeAppContainerBlocks() {
    return SWCoreSteps::makeAppContainerBlocks(*this);
}
std::map<std::string, SWCore::AppBlock> SWCore::makeAppCustomBlocks() { return SWCoreSteps::makeAppCustomBlocks(*this); }

bool SWCore::isRunningFromTerminal() {
    static const bool terminal = isatty(STDOUT_FILENO) == 1;
    return terminal;
}

SWCore::Mode SWCore::mode() const {
    if (analyze()) return Mode::Analysis;
    return backup() ? Mode::TestRun : Mode::Deletion;
}

void SWCore::countAndLog(std::string_view path) {
    uint64_t count = fileCount() + 1;
    setFileCount(count);
    appendLoggable(logBuffer_, path);
    logBuffer_.append("\n\n");
    if (count % kReleasePeriod == 0 || logBuffer_.size() >= kLogBufferLimit) flushLog();
}

void SWCore::flushLog() {
    if (logBuffer_.empty()) return;
    writeLog(logBuffer_);
    logBuffer_.clear();
}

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

bool SWCore::backUp(SWDirectoryEntry& entry) {
    if (isBackupName(entry.name())) return true;
    switch (moveToBackup(entry.dirFd(), entry.name())) {
        case BackupMove::Moved:
            return true;
        case BackupMove::Taken:
            // The item stays where it is, uncounted; the log says why.
            logBuffer_.append("Skipping ");
            appendLoggable(logBuffer_, entry.path());
            logBuffer_.append(": its backup path ");
            appendLoggable(logBuffer_, std::string(entry.path()).append(kBackupSuffix));
            logBuffer_.append(" already exists\n\n");
            return false;
        case BackupMove::Failed:
            return false;
    }
    return false;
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
        if (removeItemAt(entry.dirFd(), entry.name())) countAndLog(entry.path());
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

// ---- runs -------------------------------------------------------------------------

void SWCore::writeLog(std::string_view text) { SWLogger::file().log(text); }

std::string SWCore::humanReadableFreedSpace() const {
    return NSStringByteFormatter::humanReadableStringFromBytes(freedSpace());
}

void SWCore::resetStateWithSettings(SWRemovalSettings* settings) {
    setFileCount(0);
    freedSpace_.store(0, std::memory_order_relaxed);
    setStepCount(0);
    if (settings) setBackup(settings->testMode());
    SWFileDescriptor root(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (root) (void)!fchdir(root.get());
    logBuffer_.clear();
    SWLogger::file().close();
}

void SWCore::run(const std::function<void()>& block, const std::optional<std::string>& title,
                 SWRemovalSettings* settings, bool logFreedSpace) {
    setIsRunning(true);
    resetStateWithSettings(settings);
    std::string heading = title ? *title : (analyze() ? "Processed files" : "Deleted files");

    SWLogger& file = SWLogger::file();
    file.clear();
    file.open();
    file.logSectionTitle(heading);

    bool removing = shouldRemoveFiles();
    uint64_t freeBefore = removing ? NSFileManagerAdditions::totalFreeSpace() : 0;
    if (block) block();
    flushLog();
    if (removing) {
        uint64_t freeAfter = NSFileManagerAdditions::totalFreeSpace();
        setFreedSpace(freeAfter > freeBefore ? freeAfter - freeBefore : 0);
    }

    std::string summary = "Date: " + NSStringAdditions::timestampString() +
                          "\n\nNumber of files: " + std::to_string(fileCount());
    if (logFreedSpace) summary += "\nTotal size: " + humanReadableFreedSpace();
    file.close();
    file.log(summary, 4);
    setIsRunning(false);
}

void SWCore::run(const std::function<void()>& block, const std::optional<std::string>& title, bool logFreedSpace) {
    run(block, title, nullptr, logFreedSpace);
}

void SWCore::run(const std::function<void()>& block, SWRemovalSettings* settings) {
    run(block, std::nullopt, settings, true);
}

void SWCore::cleanWithSettings(SWCleanupSettings& settings) {
    run(
        [&] {
            for (const auto& key : settings.enabledCleanupSteps()) {
                const auto& blocks = cleanupBlocks();
                auto step = blocks.find(key);
                if (step == blocks.end()) continue;
                step->second(settings);
                flushLog();
                setStepCount(stepCount() + 1);
            }
        },
        &settings);
}

void SWCore::cleanStep(const std::string& key, SWCleanupSettings& settings) {
    const auto& blocks = cleanupBlocks();
    auto step = blocks.find(key);
    if (step == blocks.end()) return;
    const CleanupBlock& block = step->second;
    run(
        [&] {
            block(settings);
            flushLog();
            setStepCount(stepCount() + 1);
        },
        &settings);
}

// ---- backups -------------------------------------------------------------------

// Puts a backup back in its original place. The backup replaces the original
// in one rename where the kinds allow; otherwise the two are exchanged
// atomically and the displaced original removed, so that no failure leaves
// neither of them. A backup owned by an ordinary user never replaces an item
// of another owner: anyone can name a file "x.SweeporaBackup" in a shared
// folder such as /tmp.
void SWCore::restoreItem(const std::string& path) {
    std::string name;
    SWFileDescriptor parent = SWSafePath::openParent(path, name);
    if (!parent || !isBackupName(name)) return;
    std::string original = name.substr(0, name.size() - kBackupSuffix.size());
    struct stat backupStat;
    if (fstatat(parent.get(), name.c_str(), &backupStat, AT_SYMLINK_NOFOLLOW) != 0) return;
    struct stat originalStat;
    bool originalExists = fstatat(parent.get(), original.c_str(), &originalStat, AT_SYMLINK_NOFOLLOW) == 0;
    if (originalExists && backupStat.st_uid != 0 && backupStat.st_uid != originalStat.st_uid) return;

    bool restored = renameat(parent.get(), name.c_str(), parent.get(), original.c_str()) == 0;
    if (!restored && (errno == EEXIST || errno == ENOTEMPTY || errno == EISDIR || errno == ENOTDIR)) {
        if (renameat2(parent.get(), name.c_str(), parent.get(), original.c_str(), RENAME_EXCHANGE) == 0) {
            restored = true;
            removeItemAt(parent.get(), name.c_str());
        } else if (errno == EINVAL || errno == ENOSYS) {
            // No exchange on this file system: move the original aside first
            // and put it back if the backup cannot take its place.
            std::string aside = original + ".SweeporaRestore";
            removeItemAt(parent.get(), aside.c_str());
            if (renameat(parent.get(), original.c_str(), parent.get(), aside.c_str()) != 0) return;
            restored = renameat(parent.get(), name.c_str(), parent.get(), original.c_str()) == 0;
            if (restored) {
                removeItemAt(parent.get(), aside.c_str());
            } else {
                renameat(parent.get(), aside.c_str(), parent.get(), original.c_str());
            }
        }
    }
    if (!restored) return;
    std::string restoredPath = NSStringPathAdditions::stringByTrimmingTrailingSlashes(path);
    restoredPath.resize(restoredPath.size() - kBackupSuffix.size());
    countAndLog(restoredPath);
}

void SWCore::forEachBackupFileBatch(const std::function<void(const Paths&)>& action) {
    auto find = SWFind::initWithPath("/");
    if (!find) return;
    find->setName(SWFind::nameWithSuffix(std::string(kBackupSuffix)));
    // Backups inside a backed-up folder go first, so that restoring the
    // folder does not take its nested backups out of reach: the deepest
    // first, and those of one depth in the order they were found. Each
    // depth is spooled on its own, so a test run's millions of backups take
    // no more memory than a few.
    constexpr size_t kMemoryPerDepth = 32 * 1024;
    std::map<size_t, SWPathSpool, std::greater<>> byDepth;
    find->matchInBatches([&](const Paths& found) {
        for (const auto& path : found) {
            auto depth = static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
            byDepth.try_emplace(depth, kMemoryPerDepth).first->second.add(path);
        }
    });
    for (auto& [depth, spool] : byDepth) spool.forEachBatch(action);
}

void SWCore::restoreBackupFiles() {
    run(
        [&] {
            LogBatch batch(*this);
            forEachBackupFileBatch([&](const Paths& found) {
                for (const auto& path : found) restoreItem(path);
            });
        },
        std::string("Restored Files"), nullptr, false);
}

void SWCore::removeBackupFiles() {
    setBackup(false);
    run([&] { forEachBackupFileBatch([&](const Paths& found) { quickDel(found); }); }, std::string("Deleted Files"),
        nullptr, true);
}
