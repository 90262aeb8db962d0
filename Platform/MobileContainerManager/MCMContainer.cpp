#include "MobileContainerManager/MCMContainer.h"

#include <sys/stat.h>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/PropertyList.h"
#include "Foundation/SWFileRead.h"
#include "MobileContainerManager/MCMFolderIndex.h"

namespace {

// A generic container of any class; the classes differ only in their folder.
class MCMAnyContainer : public MCMContainer {
public:
    MCMAnyContainer(MCMContainerClass containerClass, std::string identifier, std::string url)
        : MCMContainer(containerClass, std::move(identifier), std::move(url)) {}
};

MCMFolderIndex& indexForClass(MCMContainerClass containerClass) {
    return MCMFolderIndex::indexFor(MCMContainer::folderForClass(containerClass),
                                    &MCMContainer::claimInMetadataOfContainerAtPath);
}

}  // namespace

bool MCMContainer::loadFramework(const std::string& bundlePath) {
    bool isDirectory = false;
    return NSFileManager::fileExistsAtPath(bundlePath, isDirectory) && isDirectory;
}

std::string MCMContainer::folderForClass(MCMContainerClass containerClass) {
    switch (containerClass) {
        case MCMContainerClass::AppBundle:
            return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_9_2 ? kMCMAppBundleFolder
                                                                               : kMCMLegacyAppBundleFolder;
        case MCMContainerClass::AppData: return kMCMAppDataFolder;
        case MCMContainerClass::PluginKitPluginData: return kMCMPluginKitPluginDataFolder;
        case MCMContainerClass::SharedData: return kMCMSharedDataFolder;
        case MCMContainerClass::SystemData: return kMCMSystemDataFolder;
        case MCMContainerClass::SharedSystemData: return kMCMSharedSystemDataFolder;
    }
    return kMCMAppDataFolder;
}

std::optional<MCMFolderIndex::Claim> MCMContainer::claimInMetadataOfContainerAtPath(const std::string& path) {
    // The container manager writes the metadata as root. The container's
    // owner may put a file of its own there, naming any application (an
    // excluded one's, so that its real container sorts second), or a
    // second name of another container's file: only root's file with one
    // name names a container. It may also move root's file from one of its
    // folders to another: the file records the folder it was written for.
    SWFileDescriptor fd =
        SWOpenRegularFile(NSStringPathAdditions::stringByAppendingPathComponent(path, kMCMMetadataFileName));
    struct stat st;
    if (!fd || fstat(fd.get(), &st) != 0 || !SWIsSoleRegularFileOf(st, 0)) return std::nullopt;
    auto bytes = SWReadOpenRegularFile(fd.get(), SWFileKind::SmallPropertyList);
    auto metadata = bytes ? PlistValue::parse(*bytes) : std::nullopt;
    if (!metadata) return std::nullopt;
    auto identifier = metadata->stringForKey(kMCMMetadataIdentifierKey);
    if (!identifier || identifier->empty()) return std::nullopt;
    MCMFolderIndex::Claim claim{std::move(*identifier), std::nullopt};
    if (const PlistValue* inode = metadata->objectForKey(kMCMMetadataFolderInodeKey)) {
        // A value that is no inode records a folder that no folder is (0).
        uint64_t value = 0;
        if (inode->isInteger() && (inode->isUnsignedInteger() || inode->integerValue() > 0))
            value = inode->unsignedIntegerValue();
        claim.folderInode = value;
    }
    return claim;
}

std::optional<std::string> MCMContainer::identifierInMetadataOfContainerAtPath(const std::string& path) {
    auto claim = claimInMetadataOfContainerAtPath(path);
    if (!claim) return std::nullopt;
    return std::move(claim->identifier);
}

std::vector<std::string> MCMContainer::disputedContainersOfClass(MCMContainerClass containerClass) {
    return indexForClass(containerClass).snapshot()->disputed;
}

std::unique_ptr<MCMContainer> MCMContainer::containerWithIdentifier(MCMContainerClass containerClass,
                                                                    const std::string& identifier, std::string* error) {
    auto path = indexForClass(containerClass).pathForIdentifier(identifier);
    if (!path) {
        if (error) *error = "no container for " + identifier;
        return nullptr;
    }
    return std::make_unique<MCMAnyContainer>(containerClass, identifier, *path);
}

std::vector<std::unique_ptr<MCMContainer>> MCMContainer::containersOfClass(MCMContainerClass containerClass) {
    std::vector<std::unique_ptr<MCMContainer>> result;
    for (auto& item : indexForClass(containerClass).items()) {
        result.push_back(std::make_unique<MCMAnyContainer>(containerClass, std::move(item.identifier),
                                                           std::move(item.path)));
    }
    return result;
}

std::shared_ptr<const MCMFolderIndex::Snapshot> MCMContainer::containerIndexOfClass(MCMContainerClass containerClass) {
    return indexForClass(containerClass).snapshot();
}

std::unique_ptr<MCMAppDataContainer> MCMAppDataContainer::containerWithIdentifier(const std::string& identifier,
                                                                                  std::string* error) {
    auto path = indexForClass(MCMContainerClass::AppData).pathForIdentifier(identifier);
    if (!path) {
        if (error) *error = "no data container for " + identifier;
        return nullptr;
    }
    return std::unique_ptr<MCMAppDataContainer>(
        new MCMAppDataContainer(MCMContainerClass::AppData, identifier, *path));
}
