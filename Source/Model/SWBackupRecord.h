#pragma once
// Root's record of what its test runs moved aside.
//
// A backup is found on the device by its name ("x.SweeporaBackup"), but a
// name proves nothing: the mobile user may rename, in any folder it owns, an
// item of root's to such a name, and with a second name any file of root's
// serves. So restoring and removing act only on what this record holds: one
// entry per move, written before the rename (a run killed between the two
// leaves an entry that still matches what was moved, since a rename keeps
// the inode), naming the item by its device and inode, the folder it was
// moved in by its device and inode, its name there, its owner at the time
// and its path as the run named it.
//
// The record lives in a folder that root owns and nobody else may write
// ("/var/root/Library/Sweepora" by default); a folder
// or file that is not root's alone is neither read nor written. It is read
// line by line, each line bounded, so what it costs follows the backups made.
// The path an entry keeps serves the log and is bounded: a move deep in a
// tree costs the record no more than one near its top.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "Foundation/SWFileDescriptor.h"

class SWBackupRecord {
public:
    static constexpr const char* kDefaultFolder = "/var/root/Library/Sweepora";
    static constexpr const char* kFileName = "Backups.record";
    // The longest line read: two path lengths escaped, and the numbers
    // (what earlier records may hold).
    static constexpr size_t kMaximumLineBytes = 3 * (4096 + 255) + 128;
    // The most of an entry's path that is written: a longer one keeps its
    // end, after "…".
    static constexpr size_t kMaximumPathBytes = 1024;
    static constexpr size_t kMaximumNameBytes = 255;
    // Every line written is one that is read back.
    static_assert(3 * (kMaximumPathBytes + kMaximumNameBytes) + 128 <= kMaximumLineBytes);

    struct Identity {
        uint64_t device = 0;
        uint64_t inode = 0;
        auto operator<=>(const Identity&) const = default;
    };

    struct Entry {
        Identity item;
        Identity folder;  // the folder the item was moved in
        uid_t owner = 0;
        std::string name;  // its name before the move
        std::string path;  // as the run named it, for the log
    };

    explicit SWBackupRecord(std::string folder = kDefaultFolder) : folder_(std::move(folder)) {}

    // ---- test runs -------------------------------------------------------
    // Where an added entry's line went, to take it back.
    struct Added {
        off_t start = 0;
        off_t end = 0;
    };
    // Appends one entry, at once (any thread). False when the record cannot
    // be written: the item must then stay where it is.
    bool add(const Entry& entry, Added* added = nullptr);
    // Takes back an entry whose move did not happen: its line goes when
    // nothing was appended after it, else a line that cancels it follows.
    void cancel(const Entry& entry, const Added& added);
    // Closes the file appended to (at the end of a run).
    void close();

    // ---- restoring and removing ------------------------------------------
    enum class Load {
        Read,        // every line read (the entries may be none)
        Missing,     // no record: nothing was moved
        Unreadable,  // there, but not root's alone, or not read whole
    };
    // Reads the record. Unless it was read whole, restoring and removing
    // must not go on: entries read in part would be lost at the next save.
    Load load();
    // The entry of the item with that identity, or null.
    const Entry* find(const Identity& item) const;
    void drop(const Identity& item);
    const std::map<Identity, Entry>& entries() const { return entries_; }
    // Writes back what is left (one name again); removes the file when
    // nothing is.
    bool save();
    size_t size() const { return entries_.size(); }

    const std::string& folder() const { return folder_; }

    // The path as an entry keeps it: whole up to kMaximumPathBytes, else
    // "…" and its end from a "/" on.
    static std::string boundedPath(std::string_view path);
    // One entry as a line, and back (for tests and fuzzing); a line that
    // cancels an entry parses as nothing.
    static std::string format(const Entry& entry);
    static std::optional<Entry> parse(std::string_view line);

private:
    // The record's folder, made when missing when create is set; invalid
    // when it is not root's alone.
    SWFileDescriptor openFolder(bool create) const;

    std::string folder_;
    std::mutex mutex_;
    SWFileDescriptor appending_;  // under mutex_
    std::map<Identity, Entry> entries_;
};
