#include "Model/SWAptSourcesClearer.h"

#include <fcntl.h>
#include <unistd.h>

#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"
#include "Model/SWAppId.h"

namespace {

// Removes the folder's regular files, never descending.
class ListFileRemoval : public SWDirectoryVisitor {
public:
    bool enter(SWDirectoryEntry& entry) override {
        if (entry.isRegularFile()) unlinkat(entry.dirFd(), entry.name(), 0);
        return false;
    }
};

}  // namespace

std::vector<std::string> SWAptSourcesClearer::listsDirs() {
    return {"/var/lib/apt/lists", "/var/mobile/Library/Caches/" + SWAppId::Cydia() + "/lists"};
}

void SWAptSourcesClearer::clear() const {
    for (const auto& folder : listsDirs()) {
        SWFileDescriptor fd = SWSafePath::openDirectory(folder);
        if (!fd) continue;
        ListFileRemoval removal;
        SWWalkDirectory(fd.get(), folder, removal);
    }
}
