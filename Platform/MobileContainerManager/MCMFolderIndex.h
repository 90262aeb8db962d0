#pragma once
// An index of the folders directly inside one folder, each named by an
// identifier that a file inside it holds: the container manager's containers
// (named by their metadata) and the system's application folders (named by
// each bundle's Info.plist).
//
// The index is kept per process and brought up to date on every lookup: the
// folder is listed again, which is cheap, and only entries not seen before
// (or that had no identifier yet) are read. An entry that is a symbolic link
// or not a folder is never indexed, so a link named like a container or an
// application cannot lead a lookup out of the folder.

#include <dirent.h>
#include <sys/types.h>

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
    // Reads the identifier of one entry, given the entry's full path.
    using Reader = std::optional<std::string> (*)(const std::string& entryPath);

    struct Item {
        std::string identifier;
        std::string path;  // folder + "/" + entry name
    };

    // What one listing found. A listing that finds the folder as it was
    // answers the same snapshot again, so many lookups share one.
    struct Snapshot {
        std::vector<Item> items;  // every entry with an identifier, ordered by entry name
        // Identifier -> index in items; for an identifier two entries
        // claim, the one whose name sorts first.
        std::map<std::string, size_t, std::less<>> byIdentifier;

        const std::string* pathForIdentifier(std::string_view identifier) const {
            auto it = byIdentifier.find(identifier);
            return it == byIdentifier.end() ? nullptr : &items[it->second].path;
        }
    };

    // The process-wide index of a folder read with a reader; created on
    // first use and never destroyed.
    static MCMFolderIndex& indexFor(const std::string& folder, Reader reader);

    // The entry named by the identifier. Two entries claiming the same
    // identifier: the one whose name sorts first.
    std::optional<std::string> pathForIdentifier(const std::string& identifier);

    // Every entry with an identifier, ordered by entry name.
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
        std::optional<std::string> identifier;
    };

    std::mutex mutex_;
    std::string folder_;
    Reader reader_;
    std::map<std::string, Entry, std::less<>> byName_;
    std::shared_ptr<const Snapshot> snapshot_;
};
