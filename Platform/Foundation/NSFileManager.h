#pragma once
// The file manager's operations the system uses. Paths are plain POSIX
// paths: inside the device sandbox they are the device's own paths.
//
// Changing operations never act through a symbolic link they are handed:
// removal removes the link, not what it points to.

#include <string>
#include <optional>
#include <vector>
#include <sys/types.h>

namespace NSFileManager {

// The whole content of a regular file (following links, as reading does on
// the device); nullopt when it is missing or unreadable.
std::optional<std::string> contentsAtPath(const std::string& path);

// Writes bytes to a temporary file in the target's folder and renames it
// over the target, so readers see the old or the new content, never a part.
// The target, if it is a link, is replaced by the new file rather than
// written through. mode applies to the new file.
bool writeAtomically(const std::string& path, const std::string& bytes, mode_t mode = 0644);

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

}  // namespace NSFileManager

// Path helpers that NSString offers on the device.
namespace NSStringPathAdditions {
std::string lastPathComponent(const std::string& path);
std::string stringByDeletingLastPathComponent(const std::string& path);
std::string stringByAppendingPathComponent(const std::string& path, const std::string& component);
std::string pathExtension(const std::string& path);
std::string stringByDeletingPathExtension(const std::string& path);
std::string stringByAppendingPathExtension(const std::string& path, const std::string& extension);
}  // namespace NSStringPathAdditions
