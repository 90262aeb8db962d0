#pragma once
// The file manager's operations the system uses. Paths are plain POSIX
// paths: inside the device sandbox they are the device's own paths.
//
// Changing operations never act through a symbolic link they are handed:
// removal removes the link, not what it points to.

#include <cstddef>
#include <functional>
#include <string>
#include <optional>
#include <vector>
#include <sys/types.h>
#include <time.h>

#include "Foundation/NSError.h"

namespace NSFileManager {

// The whole content of a regular file, read as SWFileRead.h says (no
// blocking open, only root's final links followed, at most 64 MiB);
// nullopt when it is missing, unreadable or larger.
std::optional<std::string> contentsAtPath(const std::string& path);
// The same within a limit of the caller's: nullopt when the file is larger
// than maxBytes.
std::optional<std::string> contentsAtPath(const std::string& path, size_t maxBytes);

// Writes bytes to a temporary file in the target's folder and renames it
// over the target, so readers see the old or the new content, never a part.
// The target, if it is a link, is replaced by the new file rather than
// written through. mode applies to the new file. When check is given it is
// handed the new file, open for reading, before the rename; when it answers
// NO (the file does not read back as it must) the target stays as it was.
bool writeAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0644,
                     const std::function<bool(int fd)>& check = {});

// Creates the folder, with all missing parents when intermediate is set.
bool createDirectoryAtPath(const std::string& path, bool withIntermediateDirectories, mode_t mode = 0755);

// Existence, following a final link (a dangling link does not exist).
bool fileExistsAtPath(const std::string& path);
bool fileExistsAtPath(const std::string& path, bool& isDirectory);

// Removes the item at path (a whole folder tree included) without following
// links anywhere in it. A missing item is no error.
bool removeItemAtPath(const std::string& path);

// The names in a folder, without "." and "..", in no particular order.
std::optional<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path);

// ---- attributes, listings and changes with errors --------------------------

enum class NSFileType { Regular, Directory, SymbolicLink, Socket, CharacterSpecial, BlockSpecial, Unknown };

// The attributes of an item itself: a final symbolic link is not followed.
struct NSFileAttributes {
    NSFileType fileType = NSFileType::Unknown;
    uint64_t fileSize = 0;
    mode_t posixPermissions = 0;  // the permission bits only (07777)
    uid_t ownerAccountID = 0;
    gid_t groupOwnerAccountID = 0;
    dev_t systemNumber = 0;      // the device of the file system holding it
    ino_t systemFileNumber = 0;
    struct timespec modificationDate {};
};

// The attributes of the file system that holds a path (links followed).
struct NSFileSystemAttributes {
    uint64_t systemSize = 0;      // bytes
    uint64_t systemFreeSize = 0;  // bytes available
    dev_t systemNumber = 0;       // the file system's device number
};

// What setAttributes changes; an empty field stays as it is.
struct NSFileAttributeChanges {
    std::optional<std::string> ownerAccountName;
    std::optional<std::string> groupOwnerAccountName;
    std::optional<mode_t> posixPermissions;
};

std::optional<NSFileAttributes> attributesOfItemAtPath(const std::string& path,
                                                       std::optional<NSError>* error = nullptr);
std::optional<NSFileSystemAttributes> attributesOfFileSystemForPath(const std::string& path,
                                                                    std::optional<NSError>* error = nullptr);

// Every path below a folder, relative to it, each folder before what it
// holds. Links are listed but never followed, so the walk stays inside the
// tree; subfolders that cannot be read are listed without their contents.
// nullopt when the folder itself cannot be read.
std::optional<std::vector<std::string>> subpathsOfDirectoryAtPath(const std::string& path,
                                                                  std::optional<NSError>* error = nullptr);

// Changes owner, group (by account name, through the system's accounts) and
// permissions of the item itself, never of what a link points to: owner and
// group of a link are the link's own, and a link's permissions cannot be
// changed (an error). Answers true when every asked change was made.
bool setAttributes(const NSFileAttributeChanges& changes, const std::string& path,
                   std::optional<NSError>* error = nullptr);

// Removes the item as removeItemAtPath(path) does, but as the device's file
// manager reports it: a missing item is an error, and so is any part of a
// tree that could not be removed (the first failure is reported).
bool removeItemAtPath(const std::string& path, std::optional<NSError>* error);

}  // namespace NSFileManager

// Path helpers that NSString offers on the device.
namespace NSStringPathAdditions {
std::string lastPathComponent(const std::string& path);
std::string stringByDeletingLastPathComponent(const std::string& path);
std::string stringByAppendingPathComponent(const std::string& path, const std::string& component);
std::string pathExtension(const std::string& path);
std::string stringByDeletingPathExtension(const std::string& path);
std::string stringByAppendingPathExtension(const std::string& path, const std::string& extension);
// The path without the slashes it ends with; "/" stays "/".
std::string stringByTrimmingTrailingSlashes(std::string path);
}  // namespace NSStringPathAdditions
