#include "MobileContainerManager/MCMFolderIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

namespace {

// The next entry of the listing that is a folder (never a link), with its
// inode; nullptr at the end.
const char* nextFolder(DIR* dir, ino_t& inode) {
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        unsigned char type = entry->d_type;
        inode = entry->d_ino;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
            inode = st.st_ino;
        }
        if (type == DT_DIR) return name;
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

// Whether the listing holds exactly the folders indexed, each with the inode
// it had and an identifier read: then nothing would be read again.
bool MCMFolderIndex::unchanged_noLock(DIR* dir) const {
    size_t count = 0;
    ino_t inode = 0;
    while (const char* name = nextFolder(dir, inode)) {
        auto known = byName_.find(std::string_view(name));
        if (known == byName_.end() || known->second.inode != inode || !known->second.identifier) return false;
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
        ino_t inode = 0;
        while (const char* name = nextFolder(dir, inode)) {
            Entry fresh;
            fresh.inode = inode;
            auto known = byName_.find(std::string_view(name));
            if (known != byName_.end() && known->second.inode == inode && known->second.identifier) {
                fresh.identifier = std::move(known->second.identifier);
            } else {
                fresh.identifier = reader_(folder_ + "/" + name);
            }
            current.emplace(name, std::move(fresh));
        }
        closedir(dir);
    }
    byName_ = std::move(current);
    auto snapshot = std::make_shared<Snapshot>();
    snapshot->items.reserve(byName_.size());
    for (const auto& [name, entry] : byName_) {
        if (!entry.identifier) continue;
        snapshot->byIdentifier.emplace(*entry.identifier, snapshot->items.size());
        snapshot->items.push_back({*entry.identifier, folder_ + "/" + name});
    }
    snapshot_ = std::move(snapshot);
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
