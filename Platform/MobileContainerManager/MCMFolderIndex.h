#pragma once
// An index of the folders directly inside one folder, each named by an
// identifier that a file inside it holds: the container manager's containers
// (named by their metadata) and the system's application folders (named by
// each bundle's Info.plist).
//
// The index is kept per process and brought up to date on every lookup: the
// folder is listed again, which is cheap, and only entries not seen before,
// changed since (their change time: a file moved in or out), or that had no
// identifier yet are read. An entry that is a symbolic link
// or not a folder is never indexed, so a link named like a container or an
// application cannot lead a lookup out of the folder.

#include <dirent.h>
#include <sys/types.h>

#include <cstdint>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class MCMFolderIndex {
public:
    // What one entry says it is: the identifier it stands for and, where the
    // file holding it records one, the inode of the folder it was written
    // for. A file that records no folder speaks for the folder it lies in.
    struct Claim {
        std::string identifier;
        std::optional<uint64_t> folderInode;
    };
    // Reads the claim of one entry, given the entry's full path.
    using Reader = std::optional<Claim> (*)(const std::string& entryPath);

    struct Item {
        std::string identifier;
        std::string path;  // folder + "/" + entry name
    };

    // What one listing found. A listing that finds the folder as it was
    // answers the same snapshot again, so many lookups share one.
    //
    // An identifier is answered by the folder its claim was written for:
    // the folder holding the claim, or the one whose inode the claim
    // records, wherever the claim now lies (the folders' owner may move
    // files and rename folders, but no folder takes another's inode). An
    // identifier claimed by a file moved out of its folder, or claimed
    // twice, is still answered (by the first claim in entry-name order),
    // but every folder involved is disputed: its owner has changed what the
    // folders say, so none of them is to be cleaned.
    struct Snapshot {
        std::vector<Item> items;  // every identifier answered, ordered by its folder's name
        std::map<std::string, size_t, std::less<>> byIdentifier;  // identifier -> index in items
        std::vector<std::string> disputed;  // folders (folder + "/" + name) of disputed claims, by name

        const std::string* pathForIdentifier(std::string_view identifier) const {
            auto it = byIdentifier.find(identifier);
            return it == byIdentifier.end() ? nullptr : &items[it->second].path;
        }
    };

    // The process-wide index of a folder read with a reader; created on
    // first use and never destroyed.
    static MCMFolderIndex& indexFor(const std::string& folder, Reader reader);

    // The entry that answers the identifier (see Snapshot).
    std::optional<std::string> pathForIdentifier(const std::string& identifier);

    // Every identifier answered, ordered by its entry's name.
    std::vector<Item> items();

    // The folder as it is now.
    std::shared_ptr<const Snapshot> snapshot();

    const std::string& folder() const { return folder_; }

private:
    MCMFolderIndex(std::string folder, Reader reader) : folder_(std::move(folder)), reader_(reader) {}
    void refresh_noLock();
    bool unchanged_noLock(DIR* dir) const;

    struct Entry {
        ino_t inode = 0;
        int64_t changed = 0;  // the folder's change time, nanoseconds
        std::optional<Claim> claim;
    };
    std::shared_ptr<const Snapshot> makeSnapshot_noLock() const;

    std::mutex mutex_;
    std::string folder_;
    Reader reader_;
    std::map<std::string, Entry, std::less<>> byName_;
    std::shared_ptr<const Snapshot> snapshot_;
};
