#include "Model/SWCore+Internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "Foundation/NSFileManager.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"
#include "Model/SWBackupRecord.h"
#include "Model/SWFind.h"
#include "Model/SWPathSpool.h"

using SWCoreBackupNames::isBackupName;
using SWCoreBackupNames::isInBackup;
using SWCoreLogText::appendLoggable;
using SWCoreLogText::kReachedThroughOthersItem;
using SWCoreLogText::pathInWhy;

namespace {

constexpr std::string_view kBackupSuffix = ".SweeporaBackup";


std::string backupName(const char* name) { return std::string(name).append(kBackupSuffix); }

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

bool SWCoreBackupNames::isBackupName(std::string_view name) {
    return name.size() > kBackupSuffix.size() && name.ends_with(kBackupSuffix);
}

bool SWCoreBackupNames::isInBackup(std::string_view path) {
    while (!path.empty()) {
        size_t slash = path.find('/');
        if (isBackupName(path.substr(0, slash))) return true;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return false;
}

// ---- test runs: the move to the backup path -----------------------------------------

namespace {

SWBackupRecord::Identity identityOf(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

}  // namespace

bool SWCore::firstMeetingOfBackup(const struct stat& st) const { return testRunBackups_->meet(identityOf(st)); }

bool SWCore::firstCountOfEntryInBackup(SWDirectoryEntry& entry) const {
    const struct stat* st = entry.attributes();
    if (!st) return false;
    // A backup met here for the first time is met from now on; an entry of
    // one is left out only when the run counted it on its own before.
    if (isBackupName(entry.name())) return testRunBackups_->meet(identityOf(*st));
    return !testRunBackups_->met(identityOf(*st));
}

SWCore::BackupAction SWCore::backUp(SWDirectoryEntry& entry, Output& out, bool insideBackup) const {
    const struct stat* st = entry.attributes();
    if (!st) return BackupAction::Skipped;
    // A backup, which a deletion would remove, is counted once and never
    // moved again; nor is anything backed up inside one.
    if (insideBackup || isBackupName(entry.name()))
        return firstMeetingOfBackup(*st) ? BackupAction::Counted : BackupAction::Skipped;

    // What cannot be moved is known before anything is recorded: a name
    // with no room for the suffix, and a backup name that is taken (an
    // earlier run's backup, or the mobile user's doing). Either stays where
    // it is, uncounted, unrecorded; the log says why.
    if (std::strlen(entry.name()) + kBackupSuffix.size() > SWBackupRecord::kMaximumNameBytes) {
        out.skipping(entry.path(), "its name is too long to take the backup suffix");
        return BackupAction::Skipped;
    }
    auto taken = [&] {
        out.skipping(entry.path(), "its backup path " + pathInWhy(std::string(entry.path()).append(kBackupSuffix)) +
                                       " already exists");
        return BackupAction::Skipped;
    };
    struct stat existing;
    if (fstatat(entry.dirFd(), backupName(entry.name()).c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) return taken();

    struct stat folder;
    if (fstat(entry.dirFd(), &folder) != 0) return BackupAction::Skipped;
    SWBackupRecord::Entry record;
    record.item = identityOf(*st);
    record.folder = identityOf(folder);
    record.owner = st->st_uid;
    record.name = entry.name();
    if (!entry.path().empty() && entry.path().front() == '/') {
        record.path = entry.path();
    } else if (auto where = SWSafePath::pathOfDescriptor(entry.dirFd())) {
        record.path = *where + "/" + entry.name();
    } else {
        record.path = entry.path();
    }
    // The move is recorded before it is made: only recorded backups are
    // ever restored or removed.
    SWBackupRecord::Added added;
    if (!backupRecord_->add(record, &added)) {
        out.skipping(entry.path(), "the record of test-run backups cannot be written");
        return BackupAction::Skipped;
    }
    BackupMove move = moveToBackup(entry.dirFd(), entry.name());
    if (move == BackupMove::Moved) {
        testRunBackups_->meet(record.item);
        return BackupAction::Moved;
    }
    // A move that did not happen leaves no entry.
    backupRecord_->cancel(record, added);
    return move == BackupMove::Taken ? taken() : BackupAction::Skipped;
}

// ---- restoring and removing backups -------------------------------------------------------------------

struct SWCore::BackupPass {
    SWBackupRecord& record;
    // Backups found and left where they are: their entries stay.
    std::set<SWBackupRecord::Identity> kept;
};

// A found backup that the record holds.
struct SWCore::FoundBackup {
    const std::string& path;
    int parent;  // the folder it lies in
    std::string name;
    struct stat st;
    SWBackupRecord::Entry entry;
};

namespace {

// The found backup at name in the folder open at parent, when it is one
// that a test run moved there: its record entry. A name that any user may
// give anything proves nothing; the item, the folder it lies in and its
// name must all be what was recorded.
const SWBackupRecord::Entry* recordedBackup(const SWBackupRecord& record, int parent, const std::string& name,
                                            const struct stat& backup) {
    const SWBackupRecord::Entry* entry = record.find(identityOf(backup));
    struct stat folder;
    if (!entry || fstat(parent, &folder) != 0 || identityOf(folder) != entry->folder ||
        name != entry->name + std::string(kBackupSuffix))
        return nullptr;
    return entry;
}

// Whether the item at name, and everything below it when it is a folder,
// belongs to owner. Links are looked at, never followed.
class OwnerCheck final : public SWDirectoryVisitor {
public:
    explicit OwnerCheck(uid_t owner) : owner_(owner) {}
    bool enter(SWDirectoryEntry& entry) override {
        const struct stat* st = entry.attributes();
        if (!st || st->st_uid != owner_) {
            onlyOwners_ = false;
            return false;
        }
        return onlyOwners_ && S_ISDIR(st->st_mode);
    }
    void leave(SWDirectoryEntry&, bool listed) override {
        if (!listed) onlyOwners_ = false;
    }
    bool onlyOwners() const { return onlyOwners_; }

private:
    uid_t owner_;
    bool onlyOwners_ = true;
};

bool belongsWhollyTo(int parent, const std::string& name, const struct stat& item, uid_t owner) {
    if (item.st_uid != owner) return false;
    if (!S_ISDIR(item.st_mode)) return true;
    SWSafePath::CheckedFolder folder = SWSafePath::openDecidedChildDirectory(parent, name.c_str(), &item);
    if (!folder.fd) return false;
    OwnerCheck check(owner);
    SWWalkDirectory(folder.fd.get(), name, check);
    return check.onlyOwners();
}

}  // namespace

// Puts a recorded backup back in its original place. The backup replaces
// the original in one rename where the kinds allow; otherwise the two are
// exchanged atomically and the displaced original removed, so that no
// failure leaves neither of them. What stands at the original path is
// displaced only when it, and all it holds, belongs to the owner the item
// had when it was moved aside (the application that wrote it again).
void SWCore::restoreItem(const FoundBackup& found, BackupPass& pass) {
    const std::string& path = found.path;
    const std::string& name = found.name;
    const std::string& original = found.entry.name;
    const SWBackupRecord::Identity id = found.entry.item;
    const int parent = found.parent;
    struct stat originalStat;
    bool originalExists = false;
    // Looks at what stands at the original name: false when something does
    // that is not wholly the recorded owner's, which then stays with the
    // backup (the log says why).
    auto lookAtOriginal = [&] {
        originalExists = fstatat(parent, original.c_str(), &originalStat, AT_SYMLINK_NOFOLLOW) == 0;
        if (!originalExists || belongsWhollyTo(parent, original, originalStat, found.entry.owner)) return true;
        pass.kept.insert(id);
        appendSkippingLine(path, "what stands at " + pathInWhy(std::string_view(path).substr(0, path.size() - kBackupSuffix.size())) +
                                     " is not wholly its owner's");
        return false;
    };
    if (!lookAtOriginal()) return;

    bool restored = renameat(parent, name.c_str(), parent, original.c_str()) == 0;
    if (!restored && (errno == EEXIST || errno == ENOTEMPTY || errno == EISDIR || errno == ENOTDIR)) {
        // Nothing stood at the original name when it was looked at, and
        // something does now: it is looked at in its turn, and displaced
        // only on the same terms.
        if (!originalExists && (!lookAtOriginal() || !originalExists)) {
            pass.kept.insert(id);
            return;
        }
        if (renameat2(parent, name.c_str(), parent, original.c_str(), RENAME_EXCHANGE) == 0) {
            restored = true;
            // Only the item looked at above goes; anything swapped in for
            // it meanwhile stays, at the backup's name.
            SWSafePath::removeItemAtIfSame(parent, name.c_str(), originalStat.st_dev, originalStat.st_ino,
                                           keptItemLogger(path));
        } else if (errno == EINVAL || errno == ENOSYS) {
            // No exchange on this file system: move the original aside first
            // and put it back if the backup cannot take its place.
            std::string aside = original + ".SweeporaRestore";
            struct stat asideStat;
            if (fstatat(parent, aside.c_str(), &asideStat, AT_SYMLINK_NOFOLLOW) == 0) return;
            if (renameat(parent, original.c_str(), parent, aside.c_str()) != 0) return;
            restored = renameat(parent, name.c_str(), parent, original.c_str()) == 0;
            if (restored) {
                SWSafePath::removeItemAtIfSame(parent, aside.c_str(), originalStat.st_dev, originalStat.st_ino,
                                               keptItemLogger(path));
            } else {
                renameat(parent, aside.c_str(), parent, original.c_str());
            }
        }
    }
    if (!restored) {
        pass.kept.insert(id);
        return;
    }
    pass.record.drop(id);
    std::string restoredPath = NSStringPathAdditions::stringByTrimmingTrailingSlashes(path);
    restoredPath.resize(restoredPath.size() - kBackupSuffix.size());
    countAndLog(restoredPath);
}

// Removes (or, analysing, counts) a recorded backup as one item.
void SWCore::removeBackupItem(const FoundBackup& found, BackupPass& pass) {
    const SWBackupRecord::Identity id = found.entry.item;
    if (analyze()) {
        countAndLog(found.path);
        addFreedSpace(static_cast<uint64_t>(found.st.st_size));
        return;
    }
    if (!SWSafePath::removeItemAtIfSame(found.parent, found.name.c_str(), found.st.st_dev, found.st.st_ino,
                                        keptItemLogger(found.path))) {
        pass.kept.insert(id);
        return;
    }
    pass.record.drop(id);
    countAndLog(found.path);
}

bool SWCore::forEachBackupFileBatch(const std::function<void(const Paths&)>& action) {
    auto find = SWFind::initWithPath("/");
    if (!find) return false;
    find->setName(SWFind::nameWithSuffix(std::string(kBackupSuffix)));
    // Backups inside a backed-up folder go first, so that restoring the
    // folder does not take its nested backups out of reach: the deepest
    // first, and those of one depth in the order they were found. Each
    // depth is spooled on its own, so a test run's millions of backups take
    // no more memory than a few.
    constexpr size_t kMemoryPerDepth = 32 * 1024;
    std::map<size_t, SWPathSpool, std::greater<>> byDepth;
    bool answered = find->matchInBatches([&](const Paths& found) {
        for (const auto& path : found) {
            auto depth = static_cast<size_t>(std::count(path.begin(), path.end(), '/'));
            byDepth.try_emplace(depth, kMemoryPerDepth).first->second.add(path);
        }
    });
    for (auto& [depth, spool] : byDepth) spool.forEachBatch(action);
    return answered;
}

void SWCore::forEachRecordedBackup(bool changes,
                                   const std::function<void(const FoundBackup& found, BackupPass& pass)>& action) {
    SWBackupRecord& record = *backupRecord_;
    LogBatch batch(*this);
    // Entries read in part would be lost when the record is written back:
    // a record that is there but not read whole is left exactly as it is.
    if (record.load() == SWBackupRecord::Load::Unreadable) {
        noteInSummary(std::string(kBackupRecordUnreadableNote));
        return;
    }
    BackupPass pass{record, {}};
    // Every recorded item the search met, wherever: its backup is not gone.
    std::set<SWBackupRecord::Identity> met;
    bool answered = forEachBackupFileBatch([&](const Paths& found) {
        for (const auto& path : found) {
            if (shouldStop()) return;
            std::string name;
            SWFileDescriptor parent = SWSafePath::openParent(path, name);
            struct stat st;
            if (!parent || !isBackupName(name) || fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (record.find(identityOf(st))) met.insert(identityOf(st));
            const SWBackupRecord::Entry* entry = recordedBackup(record, parent.get(), name, st);
            if (!entry) {
                appendSkippingLine(path, "not a backup made by a test run");
                continue;
            }
            // The recorded folder may since have been moved by the user
            // whose folder holds it, below a folder of another owner's
            // there: nothing is put back or removed in such a place.
            if (SWSafePath::isReachedThroughOthersItem(parent.get())) {
                pass.kept.insert(entry->item);
                appendSkippingLine(path, kReachedThroughOthersItem);
                continue;
            }
            action(FoundBackup{path, parent.get(), std::move(name), st, *entry}, pass);
        }
    });
    if (!answered) noteInSummary(std::string(kBackupSearchFailedNote));
    // Counting changes nothing, the record included.
    if (!changes) return;
    // Each restored or removed entry has left the record. The others go
    // only when their backup is known to be gone: the whole search ran
    // (neither stopped nor failed) without meeting it, and it is not at its
    // recorded place either (the search may miss an unreadable folder). A
    // stopped pass keeps them all, nested backups that a later run moved
    // with their folder included.
    if (answered && !wasStopped()) {
        std::vector<SWBackupRecord::Identity> gone;
        for (const auto& [id, entry] : record.entries()) {
            if (pass.kept.count(id) || met.count(id)) continue;
            std::string name;
            SWFileDescriptor parent;
            // A path kept only in part ("…/...") names no place.
            if (!entry.path.empty() && entry.path.front() == '/')
                parent = SWSafePath::openParent(entry.path + std::string(kBackupSuffix), name);
            struct stat st;
            if (parent && fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && identityOf(st) == id)
                continue;
            gone.push_back(id);
        }
        for (const auto& id : gone) record.drop(id);
    }
    record.save();
}

void SWCore::restoreBackupFiles() {
    run([&] { forEachRecordedBackup(true, [&](const FoundBackup& found, BackupPass& pass) { restoreItem(found, pass); }); },
        std::string("Restored Files"), nullptr, false);
}

void SWCore::removeBackupFiles() {
    setBackup(false);
    run(
        [&] {
            forEachRecordedBackup(!analyze(),
                                  [&](const FoundBackup& found, BackupPass& pass) { removeBackupItem(found, pass); });
        },
        std::string("Deleted Files"), nullptr, true);
}
