#include "MobileContainerManager/MCMFolderIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>

MCMFolderIndex& MCMFolderIndex::indexFor(const std::string& folder, Reader reader) {
    static std::mutex registryMutex;
    static auto* registry = new std::map<std::pair<std::string, Reader>, std::unique_ptr<MCMFolderIndex>>();
    std::lock_guard<std::mutex> lock(registryMutex);
    auto& slot = (*registry)[{folder, reader}];
    if (!slot) slot.reset(new MCMFolderIndex(folder, reader));
    return *slot;
}

void MCMFolderIndex::refresh_noLock() {
    std::map<std::string, Entry> current;
    // The folder itself may be reached through a link (jailbreaks have moved
    // /Applications that way); its entries may not.
    int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir && fd >= 0) ::close(fd);
    if (dir) {
        while (struct dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            unsigned char type = entry->d_type;
            ino_t inode = entry->d_ino;
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
                type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
                inode = st.st_ino;
            }
            if (type != DT_DIR) continue;
            Entry fresh;
            fresh.inode = inode;
            auto known = byName_.find(name);
            if (known != byName_.end() && known->second.inode == inode && known->second.identifier) {
                fresh.identifier = known->second.identifier;
            } else {
                fresh.identifier = reader_(folder_ + "/" + name);
            }
            current.emplace(name, std::move(fresh));
        }
        closedir(dir);
    }
    byName_ = std::move(current);
    byIdentifier_.clear();
    for (const auto& [name, entry] : byName_) {
        if (entry.identifier) byIdentifier_.emplace(*entry.identifier, name);
    }
}

std::optional<std::string> MCMFolderIndex::pathForIdentifier(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(mutex_);
    refresh_noLock();
    auto it = byIdentifier_.find(identifier);
    if (it == byIdentifier_.end()) return std::nullopt;
    return folder_ + "/" + it->second;
}

std::vector<MCMFolderIndex::Item> MCMFolderIndex::items() {
    std::lock_guard<std::mutex> lock(mutex_);
    refresh_noLock();
    std::vector<Item> result;
    result.reserve(byName_.size());
    for (const auto& [name, entry] : byName_) {
        if (entry.identifier) result.push_back({*entry.identifier, folder_ + "/" + name});
    }
    return result;
}
