#include "Model/Items/Togglable/SWTogglableFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "Categories/NSFileManager+Additions.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/SWSafePath.h"

using namespace NSStringPathAdditions;

bool SWTogglableFile::holdsFile(const std::string& path) {
    bool isDirectory = false;
    return NSFileManagerAdditions::fileExistsAtPath(path, &isDirectory, false) && !isDirectory;
}

SWTogglableFile::SWTogglableFile(Key, std::string identifier, std::string enabledPath, std::string disabledPath)
    : enabledState_(holdsFile(enabledPath)),
      disabledPath_(std::move(disabledPath)),
      enabledPath_(std::move(enabledPath)),
      identifier_(std::move(identifier)) {}

std::optional<std::pair<std::string, std::string>> SWTogglableFile::pathsWithExtensions(
    const std::string& path, const std::optional<std::string>& enabledExtension,
    const std::optional<std::string>& disabledExtension) {
    if (!enabledExtension || !disabledExtension) return std::nullopt;
    const std::string extension = pathExtension(path);
    if (extension != *enabledExtension && extension != *disabledExtension) return std::nullopt;
    const std::string base = stringByDeletingPathExtension(path);
    return std::make_pair(stringByAppendingPathExtension(base, *enabledExtension),
                          stringByAppendingPathExtension(base, *disabledExtension));
}

std::optional<std::string> SWTogglableFile::currentPath() const {
    if (holdsFile(enabledPath_)) return enabledPath_;
    if (holdsFile(disabledPath_)) return disabledPath_;
    return std::nullopt;
}

bool SWTogglableFile::currentEnabledState() const { return holdsFile(enabledPath_); }

bool SWTogglableFile::discardChanges() {
    const bool current = currentEnabledState();
    return enabledState_.exchange(current) != current;
}

bool SWTogglableFile::applyChanges() { return moveToState(enabledState()); }

bool SWTogglableFile::moveToState(bool wanted) {
    if (currentEnabledState() == wanted) return false;
    std::optional<std::string> source = currentPath();
    if (!source) return false;
    const std::string& target = wanted ? enabledPath_ : disabledPath_;
    if (*source == target) return false;

    // The target's folder: a root's link to a folder is one (add-on folders
    // are links on some systems); anything else in its place is replaced by
    // a new folder.
    SWFileDescriptor targetFolder =
        SWSafePath::openOrReplaceDirectory(stringByDeletingLastPathComponent(target), SWFinalLink::RootOwned);
    if (!targetFolder) return false;
    const std::string targetName = lastPathComponent(target);

    std::string sourceName;
    SWFileDescriptor sourceFolder = SWSafePath::openParent(*source, sourceName);
    if (!sourceFolder) return false;
    struct stat sourceStat, targetStat;
    if (fstatat(sourceFolder.get(), sourceName.c_str(), &sourceStat, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(sourceStat.st_mode))
        return false;
    // A file or link at the target is replaced by the rename itself; a
    // folder there is never taken away.
    const bool targetExists = fstatat(targetFolder.get(), targetName.c_str(), &targetStat, AT_SYMLINK_NOFOLLOW) == 0;
    if (targetExists && S_ISDIR(targetStat.st_mode)) return false;
    // Two names of one file (hard links): a rename between them does
    // nothing and succeeds, so the source name is taken away instead and
    // the file stays under the target's name alone.
    if (targetExists && sourceStat.st_dev == targetStat.st_dev && sourceStat.st_ino == targetStat.st_ino)
        return unlinkat(sourceFolder.get(), sourceName.c_str(), 0) == 0;
    return renameat(sourceFolder.get(), sourceName.c_str(), targetFolder.get(), targetName.c_str()) == 0;
}
