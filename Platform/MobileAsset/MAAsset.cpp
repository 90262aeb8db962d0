#include "MobileAsset/MAAsset.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWFileDescriptor.h"
#include "Foundation/SWFileRead.h"

namespace {

std::mutex gMutex;
MAAssetFolderRemover gRemover;
std::set<std::string> gHiddenSelectors;

// The names of the real folders (never links) in the folder open at fd.
std::vector<std::string> folderNames(int fd) {
    std::vector<std::string> names;
    int listFd = dup(fd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) close(listFd);
        return names;
    }
    rewinddir(dir);
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

SWFileDescriptor openChild(int fd, const char* name) {
    return SWFileDescriptor(openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

}  // namespace

MAAsset::MAAsset(std::string folder, PlistValue::Dictionary attributes)
    : folder_(std::move(folder)), attributes_(std::move(attributes)) {}

std::vector<std::shared_ptr<MAAsset>> MAAsset::installedAssetsWithTypePrefix(const std::string& typePrefix) {
    std::vector<std::shared_ptr<MAAsset>> assets;
    // "/var" is the system's own link; the folders below are the mobile
    // user's and are entered only as real folders.
    SWFileDescriptor root(::open(kMAAssetsFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root) return assets;
    for (const auto& type : folderNames(root.get())) {
        if (!type.starts_with(typePrefix)) continue;
        SWFileDescriptor typeFd = openChild(root.get(), type.c_str());
        if (!typeFd) continue;
        for (const auto& name : folderNames(typeFd.get())) {
            if (!name.ends_with(".asset") || name.size() == 6) continue;
            SWFileDescriptor assetFd = openChild(typeFd.get(), name.c_str());
            if (!assetFd) continue;
            auto bytes = SWReadRegularFileAt(assetFd.get(), "Info.plist", SWFileKind::SmallPropertyList);
            if (!bytes) continue;
            auto info = PlistValue::parse(*bytes);
            const PlistValue* properties = info ? info->objectForKey(kMAAssetAttributesKey) : nullptr;
            if (!properties || !properties->isDictionary()) continue;
            std::string folder = std::string(kMAAssetsFolder) + "/" + type + "/" + name;
            assets.push_back(std::make_shared<MAAsset>(folder, properties->dictionaryValue()));
        }
    }
    return assets;
}

bool MAAsset::instancesRespondToSelector(const std::string& selector) {
    {
        std::lock_guard lock(gMutex);
        if (gHiddenSelectors.contains(selector)) return false;
    }
    if (selector == "localURL") return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_10_0;
    return selector == "getLocalUrl" || selector == "attributes" || selector == "purge:";
}

std::optional<NSURL> MAAsset::localURL() const {
    return NSURL::fileURLWithPath(folder_ + "/" + kMAAssetDataFolderName, true);
}

void MAAsset::purge(const std::function<void(MAPurgeResult)>& completion) {
    MAAssetFolderRemover remover;
    {
        std::lock_guard lock(gMutex);
        remover = gRemover;
    }
    bool removed = remover && remover(folder_);
    if (completion) completion(removed ? MAPurgeSucceeded : MAPurgeFailed);
}

void MAAssetSetFolderRemover(MAAssetFolderRemover remover) {
    std::lock_guard lock(gMutex);
    gRemover = std::move(remover);
}

void SWSetMAAssetSelectorAvailableForTesting(const std::string& selector, bool available) {
    std::lock_guard lock(gMutex);
    if (available) {
        gHiddenSelectors.erase(selector);
    } else {
        gHiddenSelectors.insert(selector);
    }
}
