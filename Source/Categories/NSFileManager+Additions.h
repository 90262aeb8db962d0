#pragma once
// The questions the system asks about storage and single items: which mount
// points hold the device's data, how large and how full they are, how large
// an item or a folder tree is, whether an item exists with or without
// following links, and changes of owner and permissions.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <sys/types.h>

#include "Foundation/NSError.h"

namespace NSFileManagerAdditions {

// "/".
std::string rootMountPoint();
// "/" when the data lives on the root file system, "/var" when it has its
// own partition. Decided once per process, on the first request.
std::string dataMountPoint();
bool hasSinglePartition();
// The root and the data mount point (one element on a single partition).
std::set<std::string> allMountPoints();

// Size and free bytes of the file system holding the path; 0 when its
// attributes cannot be read.
uint64_t storageSpaceForMountPoint(const std::string& mountPoint);
uint64_t freeSpaceForMountPoint(const std::string& mountPoint);
uint64_t totalStorageSpace();
uint64_t totalFreeSpace();

// A file's (or link's) own size, or for a folder the sum of the sizes of
// everything below it; 0 when the item cannot be read.
uint64_t sizeOfItemAtPath(const std::string& path);

// Whether an item exists. With traverseLinks a final link is followed (a
// dangling link does not exist). Without, the item itself counts, and
// isDirectory is set only for a real folder, never for a link to one. An
// empty path answers false and leaves isDirectory alone.
bool fileExistsAtPath(const std::string& path, bool* isDirectory, bool traverseLinks);

// Removes the item. Without traverseLinks a link removes only the link.
// With it, a link's target file goes first and then the link; a failure
// leaves the link. A link that leads to a folder is refused (EISDIR) and
// left as it is: removing through a link never takes a whole tree with it.
bool removeItemAtPath(const std::string& path, bool traverseLinks, std::optional<NSError>* error = nullptr);

// Owner and group by account name ("mobile", "wheel"); an empty one stays.
// Acts on the item itself, a link included, never on what it points to.
bool setOwnerOfItemAtPath(const std::string& path, const std::optional<std::string>& owner,
                          const std::optional<std::string>& group, std::optional<NSError>* error = nullptr);
// Permission bits (420 is rw-r--r--). A link's own permissions cannot be
// set, which is an error; its target is never changed.
bool setPermissionsOfItemAtPath(const std::string& path, mode_t permissions, std::optional<NSError>* error = nullptr);

// Whether two paths lie on different file systems (different device
// numbers); also true when either cannot be read, so that an unreadable
// data partition still counts as its own.
bool areOnSeparateFileSystems(const std::string& first, const std::string& second);

}  // namespace NSFileManagerAdditions
