#pragma once
// Another user's SQLite database, copied where only root reaches before
// SQLite sees it.
//
// SQLite opened in the owner's folder is not read-only in any sense that
// matters to root: for a database in WAL mode it opens the "-wal" file for
// writing and creates the "-shm" file even on a read-only connection, and
// running as root it hands both to the database's owner (fchown), then
// writes the index into "-shm". A second name that the folder's owner put
// there for one of root's files would so give that file away and overwrite
// it. So root never lets SQLite open, create or change anything in such a
// folder: the database and the side file that holds its newest content are
// read here, by descriptor, and SQLite opens the copy.
//
// Each attempt opens the three names afresh (the database, its "-wal" and
// its "-journal"), each without following a link and without blocking, and
// takes each present one only when it is a regular file with one name, owned
// by the folder's owner; the three together must stay within one limit (and
// each side file within a smaller one). The
// database's header tells its journal mode, and only the side file of that
// mode is copied: the write-ahead log of a database in WAL mode, the
// rollback journal of any other (SQLite uses no other). Only the files'
// data is copied: their holes stay holes, so a file of gigabytes that takes
// no disk takes none in the copy either; and when the data does not fit in
// the free space of the private area (leaving a reserve for everyone
// else), nothing is copied at all. After copying, each name is looked at
// again: a file still there must be the one copied, unchanged, and a name
// that was missing must still be missing (a journal created meanwhile means
// a write is under way). Otherwise the attempt starts over, and the copy is
// given up after a few.
//
// The copies go into a fresh folder (mode 0700) made in the private area, a
// folder that root owns and only root may write: root's caches,
// "/var/root/Library/Caches", by default. The folder goes with the object.
// The folders are named "com.fernhollow.sweepora.database." and a random
// suffix. One that a killed process left behind is removed by a later copy
// once it is an hour old (a copy is in use for moments).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Foundation/SWFileDescriptor.h"

class SWDatabaseCopy {
public:
    static constexpr const char* kPrivateArea = "/var/root/Library/Caches";
    // The database, its write-ahead log and its rollback journal together,
    // by their sizes (holes included).
    static constexpr uint64_t kMaximumBytes = uint64_t{2} << 30;
    // The write-ahead log and the rollback journal, each.
    static constexpr uint64_t kMaximumSideFileBytes = uint64_t{512} << 20;
    // What a copy leaves free on the private area's file system.
    static constexpr uint64_t kFreeSpaceReserve = uint64_t{8} << 20;

    struct Limits {
        uint64_t maximumBytes = kMaximumBytes;
        uint64_t maximumSideFileBytes = kMaximumSideFileBytes;
        uint64_t freeSpaceReserve = kFreeSpaceReserve;
        // For tests: called at each attempt (from 0) once the files are
        // open, before anything is copied.
        std::function<void(int attempt)> beforeCopying;
    };

    enum class Failure {
        // A file may not be taken, is beyond the limit, kept changing, or
        // the private area is not root's alone.
        Refused,
        // The copy does not fit in the private area's free space.
        NoSpace,
    };

    // The copy of the database at path, made in the private area; nullopt
    // (and why, when failure is given) when it cannot be made.
    static std::optional<SWDatabaseCopy> make(const std::string& path, const std::string& privateArea,
                                              const Limits& limits, Failure* failure = nullptr);

    SWDatabaseCopy(SWDatabaseCopy&& other) noexcept;
    SWDatabaseCopy& operator=(SWDatabaseCopy&&) = delete;
    SWDatabaseCopy(const SWDatabaseCopy&) = delete;
    SWDatabaseCopy& operator=(const SWDatabaseCopy&) = delete;
    // Removes the copy's folder with everything in it (what SQLite added).
    ~SWDatabaseCopy();

    // The copied database, for SQLite to open.
    const std::string& path() const { return path_; }
    // The bytes of data copied (holes left out): what the copy takes on disk.
    uint64_t dataBytes() const { return dataBytes_; }

private:
    SWDatabaseCopy(SWFileDescriptor area, std::string folderName, std::string path)
        : area_(std::move(area)), folderName_(std::move(folderName)), path_(std::move(path)) {}

    SWFileDescriptor area_;
    std::string folderName_;
    std::string path_;
    uint64_t dataBytes_ = 0;
};
