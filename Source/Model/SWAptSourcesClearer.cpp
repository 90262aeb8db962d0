#include "Model/SWAptSourcesClearer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"
#include "Model/SWAppId.h"

namespace {

// Removes the folder's regular files, never descending; remembers whether a
// removal failed.
class ListFileRemoval : public SWDirectoryVisitor {
public:
    bool enter(SWDirectoryEntry& entry) override {
        if (entry.isRegularFile() && unlinkat(entry.dirFd(), entry.name(), 0) != 0 && errno != ENOENT) failed = true;
        return false;
    }
    bool failed = false;
};

}  // namespace

std::vector<std::string> SWAptSourcesClearer::listsDirs() {
    return {"/var/lib/apt/lists", "/var/mobile/Library/Caches/" + SWAppId::Cydia() + "/lists"};
}

bool SWAptSourcesClearer::clear() const {
    bool cleared = true;
    for (const auto& folder : listsDirs()) {
        SWFileDescriptor fd = SWSafePath::openDirectory(folder);
        if (!fd) {
            // No folder, nothing to clear; one that is there but cannot be
            // opened as root's (behind another user's link) keeps its lists.
            struct stat st {};
            if (::lstat(folder.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR)) cleared = false;
            continue;
        }
        ListFileRemoval removal;
        SWWalkDirectory(fd.get(), folder, removal);
        if (removal.failed) cleared = false;
    }
    return cleared;
}
