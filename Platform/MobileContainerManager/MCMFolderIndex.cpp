#include "MobileContainerManager/MCMFolderIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>

namespace {

// What an entry's claim was read against: a folder is the same one, with
// the same files, while its inode and change time stay (moving a file in or
// out changes the time; the owner may set the modification time back, but
// not this one).
struct FolderState {
    ino_t inode = 0;
    int64_t changed = 0;
    bool operator==(const FolderState&) const = default;
};

// The next entry of the listing that is a folder (never a link), with its
// state; nullptr at the end.
const char* nextFolder(DIR* dir, FolderState& state) {
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
        struct stat st;
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
        state = {st.st_ino, int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec};
        return name;
    }
    return nullptr;
}

}  // namespace

MCMFolderIndex& MCMFolderIndex::indexFor(const std::string& folder, Reader reader) {
    static std::mutex registryMutex;
    static auto* registry = new std::map<std::pair<std::string, Reader>, std::unique_ptr<MCMFolderIndex>>();
    std::lock_guard<std::mutex> lock(registryMutex);
    auto& slot = (*registry)[{folder, reader}];
    if (!slot) slot.reset(new MCMFolderIndex(folder, reader));
    return *slot;
}

// Whether the listing holds exactly the folders indexed, each as it was
// and with a claim read: then nothing would be read again.
bool MCMFolderIndex::unchanged_noLock(DIR* dir) const {
    size_t count = 0;
    FolderState state;
    while (const char* name = nextFolder(dir, state)) {
        auto known = byName_.find(std::string_view(name));
        if (known == byName_.end() || known->second.inode != state.inode || known->second.changed != state.changed ||
            !known->second.claim)
            return false;
        ++count;
    }
    return count == byName_.size();
}

void MCMFolderIndex::refresh_noLock() {
    // The folder itself may be reached through a link (jailbreaks have moved
    // /Applications that way); its entries may not.
    int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir && fd >= 0) ::close(fd);
    if (dir && snapshot_ && unchanged_noLock(dir)) {
        closedir(dir);
        return;
    }
    std::map<std::string, Entry, std::less<>> current;
    if (dir) {
        rewinddir(dir);
        FolderState state;
        while (const char* name = nextFolder(dir, state)) {
            Entry fresh;
            fresh.inode = state.inode;
            fresh.changed = state.changed;
            auto known = byName_.find(std::string_view(name));
            if (known != byName_.end() && known->second.inode == state.inode && known->second.changed == state.changed &&
                known->second.claim) {
                fresh.claim = std::move(known->second.claim);
            } else {
                fresh.claim = reader_(folder_ + "/" + name);
            }
            current.emplace(name, std::move(fresh));
        }
        closedir(dir);
    }
    byName_ = std::move(current);
    snapshot_ = makeSnapshot_noLock();
}

std::shared_ptr<const MCMFolderIndex::Snapshot> MCMFolderIndex::makeSnapshot_noLock() const {
    using EntryRef = std::map<std::string, Entry, std::less<>>::const_iterator;
    std::map<uint64_t, EntryRef> byInode;
    std::map<std::string_view, std::vector<EntryRef>> claimsOf;  // each identifier's claims, in entry-name order
    for (auto it = byName_.begin(); it != byName_.end(); ++it) {
        byInode.emplace(it->second.inode, it);
        if (it->second.claim) claimsOf[it->second.claim->identifier].push_back(it);
    }
    // The folder a claim was written for; byName_.end() when it is gone.
    auto folderOf = [&](EntryRef entry) {
        const auto& recorded = entry->second.claim->folderInode;
        if (!recorded) return entry;
        auto found = byInode.find(*recorded);
        return found == byInode.end() ? byName_.end() : found->second;
    };
    std::map<std::string_view, std::string_view> answers;  // entry name -> identifier, in the items' order
    std::set<std::string_view> disputed;
    for (const auto& [identifier, claims] : claimsOf) {
        EntryRef answer = byName_.end();
        bool moved = false;
        for (EntryRef claim : claims) {
            EntryRef folder = folderOf(claim);
            moved = moved || folder != claim;
            if (answer == byName_.end()) answer = folder;
        }
        if (claims.size() > 1 || moved) {
            for (EntryRef claim : claims) {
                disputed.insert(claim->first);
                if (EntryRef folder = folderOf(claim); folder != byName_.end()) disputed.insert(folder->first);
            }
        }
        // A folder that two identifiers' claims lead to (a moved claim and
        // its own) is disputed, and answers the first identifier.
        if (answer != byName_.end()) answers.emplace(answer->first, identifier);
    }
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->items.reserve(answers.size());
    for (const auto& [name, identifier] : answers) {
        snapshot->byIdentifier.emplace(std::string(identifier), snapshot->items.size());
        snapshot->items.push_back({std::string(identifier), folder_ + "/" + std::string(name)});
    }
    for (std::string_view name : disputed) snapshot->disputed.push_back(folder_ + "/" + std::string(name));
    return snapshot;
}

std::shared_ptr<const MCMFolderIndex::Snapshot> MCMFolderIndex::snapshot() {
    std::lock_guard<std::mutex> lock(mutex_);
    refresh_noLock();
    return snapshot_;
}

std::optional<std::string> MCMFolderIndex::pathForIdentifier(const std::string& identifier) {
    auto current = snapshot();
    const std::string* path = current->pathForIdentifier(identifier);
    return path ? std::optional<std::string>(*path) : std::nullopt;
}

std::vector<MCMFolderIndex::Item> MCMFolderIndex::items() { return snapshot()->items; }
