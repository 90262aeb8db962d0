#include "Categories/NSFileManager+Additions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "Foundation/NSFileManager.h"

namespace NSFileManagerAdditions {

std::string rootMountPoint() { return "/"; }

bool areOnSeparateFileSystems(const std::string& first, const std::string& second) {
    // The device number tells file systems apart; two partitions of the same
    // size are still two.
    auto a = NSFileManager::attributesOfFileSystemForPath(first);
    auto b = NSFileManager::attributesOfFileSystemForPath(second);
    return !a || !b || a->systemNumber != b->systemNumber;
}

std::string dataMountPoint() {
    static std::once_flag once;
    static std::string mountPoint;
    std::call_once(once, [] { mountPoint = areOnSeparateFileSystems("/", "/var") ? "/var" : "/"; });
    return mountPoint;
}

bool hasSinglePartition() { return rootMountPoint() == dataMountPoint(); }

std::set<std::string> allMountPoints() { return {rootMountPoint(), dataMountPoint()}; }

uint64_t storageSpaceForMountPoint(const std::string& mountPoint) {
    auto attributes = NSFileManager::attributesOfFileSystemForPath(mountPoint);
    return attributes ? attributes->systemSize : 0;
}

uint64_t freeSpaceForMountPoint(const std::string& mountPoint) {
    auto attributes = NSFileManager::attributesOfFileSystemForPath(mountPoint);
    return attributes ? attributes->systemFreeSize : 0;
}

uint64_t totalStorageSpace() {
    uint64_t total = 0;
    for (const auto& mountPoint : allMountPoints()) total += storageSpaceForMountPoint(mountPoint);
    return total;
}

uint64_t totalFreeSpace() {
    uint64_t total = 0;
    for (const auto& mountPoint : allMountPoints()) total += freeSpaceForMountPoint(mountPoint);
    return total;
}

uint64_t sizeOfItemAtPath(const std::string& path) {
    auto attributes = NSFileManager::attributesOfItemAtPath(path);
    if (!attributes) return 0;
    if (attributes->fileType != NSFileManager::NSFileType::Directory) return attributes->fileSize;
    auto subpaths = NSFileManager::subpathsOfDirectoryAtPath(path);
    if (!subpaths) return 0;
    uint64_t size = 0;
    for (const auto& subpath : *subpaths) {
        auto entry =
            NSFileManager::attributesOfItemAtPath(NSStringPathAdditions::stringByAppendingPathComponent(path, subpath));
        if (entry) size += entry->fileSize;
    }
    return size;
}

bool fileExistsAtPath(const std::string& path, bool* isDirectory, bool traverseLinks) {
    if (path.empty()) return false;
    if (traverseLinks) {
        bool directory = false;
        bool exists = NSFileManager::fileExistsAtPath(path, directory);
        if (isDirectory && exists) *isDirectory = directory;
        return exists;
    }
    auto attributes = NSFileManager::attributesOfItemAtPath(path);
    if (isDirectory) *isDirectory = attributes && attributes->fileType == NSFileManager::NSFileType::Directory;
    return attributes.has_value();
}

bool removeItemAtPath(const std::string& path, bool traverseLinks, std::optional<NSError>* error) {
    if (!traverseLinks) return NSFileManager::removeItemAtPath(path, error);

    auto attributes = NSFileManager::attributesOfItemAtPath(path, error);
    if (!attributes) return false;
    if (attributes->fileType != NSFileManager::NSFileType::SymbolicLink)
        return NSFileManager::removeItemAtPath(path, error);

    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(errno, path));
        return false;
    }
    // Only a single item goes through a link: unlink() never removes a
    // folder, so a target that is (or has just become) a folder stays.
    if (::unlink(resolved) != 0) {
        NSErrorAssign(error, NSError::errorWithPOSIXCode(errno, resolved));
        return false;
    }
    return NSFileManager::removeItemAtPath(path, error);
}

bool setOwnerOfItemAtPath(const std::string& path, const std::optional<std::string>& owner,
                          const std::optional<std::string>& group, std::optional<NSError>* error) {
    NSFileManager::NSFileAttributeChanges changes;
    changes.ownerAccountName = owner;
    changes.groupOwnerAccountName = group;
    return NSFileManager::setAttributes(changes, path, error);
}

bool setPermissionsOfItemAtPath(const std::string& path, mode_t permissions, std::optional<NSError>* error) {
    NSFileManager::NSFileAttributeChanges changes;
    changes.posixPermissions = permissions;
    return NSFileManager::setAttributes(changes, path, error);
}

}  // namespace NSFileManagerAdditions
