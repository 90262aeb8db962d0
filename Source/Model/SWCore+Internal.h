#pragma once
// What the core's own sources share (SWCore.cpp: runs and counters;
// SWCore+Primitives.cpp; SWCore+Backups.cpp; SWCore+LogText.cpp) and nothing
// else includes.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "Model/SWBackupRecord.h"
#include "Model/SWCore.h"

class SWDirectoryEntry;

namespace SWCoreLogText {

// The log file takes only UTF-8; a name that is not (Linux allows any
// bytes) is logged with its stray bytes replaced, so that it cannot make the
// logger drop the entries gathered with it.
void appendLoggable(std::string& out, std::string_view text);
// Why a removal keeps an item (SWSafePath::isOthersItemInUsersFolder), for
// its "Skipping PATH: WHY" line.
std::string keptItemWhy(const struct stat& folder, const struct stat& item);
// A path named again inside a why: whole, or "…/NAME" where the line's own
// path is long enough to be logged below its folder's line.
std::string pathInWhy(std::string_view path);
// Why a folder to start from, or a recorded backup's folder, is left: it
// lies below another owner's item in a user's folder.
inline constexpr std::string_view kReachedThroughOthersItem =
    "it is, or lies in, a folder of another owner in a user's folder, which root does not empty";
// Why a folder decided on that another took the place of before it was
// opened (SWSafePath::openDecidedChildDirectory) is left: neither is entered.
inline constexpr std::string_view kReplacedFolder =
    "another folder took its place before it was opened, which root does not enter";

}  // namespace SWCoreLogText

namespace SWCoreBackupNames {

// Whether the name is a test run's backup name ("x.SweeporaBackup").
bool isBackupName(std::string_view name);
// Whether the path names a backup or anything inside one: what a test run
// moved already, which it never moves nor counts again.
bool isInBackup(std::string_view path);

}  // namespace SWCoreBackupNames

// Flushes the gathered log entries when a primitive or helper call ends, so
// that section titles that the steps write between calls keep their place.
// The folder of long paths is forgotten with it: what follows (another
// step, another current directory) names its own.
class SWCore::LogBatch {
public:
    explicit LogBatch(SWCore& core) : core_(core) {}
    ~LogBatch() { core_.endLogBatch(); }

private:
    SWCore& core_;
};

// Where what one item's handling finds goes: the log entry of an item that
// was counted, the "Skipping PATH: WHY" lines, and bytes for the freed-space
// figure.
// Straight into the run (DirectOutput), or into a piece of a parallel walk
// that is committed in the one-thread walk's order.
class SWCore::Output {
public:
    virtual ~Output() = default;
    // One counted item (the path as found; made loggable here).
    virtual void entry(std::string_view path) = 0;
    // "Skipping PATH: WHY" (the path as found, made loggable and put below
    // its folder's line when long; the why loggable already), counting
    // nothing.
    virtual void skipping(std::string_view path, std::string_view why) = 0;
    virtual void bytes(uint64_t count) = 0;
};

// Into the run on the calling thread; the bytes are summed for the caller,
// which adds them to the figure when its item is done.
class SWCore::DirectOutput final : public SWCore::Output {
public:
    explicit DirectOutput(SWCore& core) : core_(core) {}
    void entry(std::string_view path) override { core_.countAndLog(path); }
    void skipping(std::string_view path, std::string_view why) override { core_.appendSkippingLine(path, why); }
    void bytes(uint64_t count) override { bytes_ += count; }
    uint64_t total() const { return bytes_; }

private:
    SWCore& core_;
    uint64_t bytes_ = 0;
};

// What a walk does with each entry. enter() runs on any of the walk's
// threads, several at once, and must touch nothing but the entry and out;
// leave() runs on the thread that commits, once a folder's contents are
// committed.
class SWCore::WalkVisitor {
public:
    virtual ~WalkVisitor() = default;
    // Answers whether to walk into the entry when it is a folder.
    virtual bool enter(SWDirectoryEntry& entry, Output& out) const = 0;
    // As SWDirectoryVisitor::leave.
    virtual void leave(SWDirectoryEntry& entry, bool listed, Output& out) const {}

    // Whether enter() removes or renames entries. The kernel changes one
    // folder at a time (its lock), so the walk then hands each folder to one
    // thread at a time and has the threads work on different folders.
    bool changesFolders = true;
};

// A visitor made of a function for enter() (called as enter(entry, out),
// const and safe to call from several threads at once) and optionally one
// for leave().
template <typename Enter, typename Leave = std::nullptr_t>
class SWCoreWalkVisitor final : public SWCore::WalkVisitor {
public:
    explicit SWCoreWalkVisitor(Enter enter, Leave leave = nullptr) : enter_(std::move(enter)), leave_(std::move(leave)) {}
    bool enter(SWDirectoryEntry& entry, SWCore::Output& out) const override { return enter_(entry, out); }
    void leave(SWDirectoryEntry& entry, bool listed, SWCore::Output& out) const override {
        if constexpr (!std::is_same_v<Leave, std::nullptr_t>) leave_(entry, listed, out);
    }

private:
    Enter enter_;
    Leave leave_;
};

struct SWBackupIdentityHash {
    size_t operator()(const SWBackupRecord::Identity& id) const {
        return std::hash<uint64_t>()(id.inode * 0x9E3779B97F4A7C15ULL ^ id.device);
    }
};

// What one test run has moved, and the backups of earlier runs it has met:
// each is counted once in a run, however many steps reach it.
class SWCore::TestRunBackups {
public:
    void clear() {
        std::lock_guard lock(mutex_);
        seen_ = {};
    }
    // Whether the item was neither moved nor met before in this run; it is
    // met from now on.
    bool meet(const SWBackupRecord::Identity& id) {
        std::lock_guard lock(mutex_);
        return seen_.insert(id).second;
    }

    // Whether the item was moved or met before in this run.
    bool met(const SWBackupRecord::Identity& id) {
        std::lock_guard lock(mutex_);
        return seen_.count(id) != 0;
    }

private:
    std::mutex mutex_;
    std::unordered_set<SWBackupRecord::Identity, SWBackupIdentityHash> seen_;
};

