#pragma once
// The container manager (MobileContainerManager, iOS 8 on): the folders that
// hold applications, their data, their extensions' data and their shared
// groups. Each container is a folder named by a UUID inside the folder of its
// class, and carries ".com.apple.mobile_container_manager.metadata.plist",
// whose MCMMetadataIdentifier names what the container belongs to (a bundle
// identifier or a group identifier).
//
// On Linux the stand-in reads exactly those folders of the device image.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MobileContainerManager/MCMFolderIndex.h"

inline constexpr const char* kMCMFrameworkPath = "/System/Library/PrivateFrameworks/MobileContainerManager.framework";
inline constexpr const char* kMCMMetadataFileName = ".com.apple.mobile_container_manager.metadata.plist";
inline constexpr const char* kMCMMetadataIdentifierKey = "MCMMetadataIdentifier";
inline constexpr const char* kMCMMetadataContentClassKey = "MCMMetadataContentClass";
inline constexpr const char* kMCMMetadataUUIDKey = "MCMMetadataUUID";
inline constexpr const char* kMCMMetadataSchemaVersionKey = "MCMMetadataSchemaVersion";
// The inode of the folder the metadata was written for, recorded by the
// container manager when it made the container: the folder's owner may move
// the metadata file to another of its folders, or rename the folders, but
// cannot give a folder another's inode.
inline constexpr const char* kMCMMetadataFolderInodeKey = "MCMMetadataFolderInode";

// Where the device keeps each class of container. Application bundles moved
// out of the mobile user's home with iOS 9.2.
inline constexpr const char* kMCMAppBundleFolder = "/private/var/containers/Bundle/Application";
inline constexpr const char* kMCMLegacyAppBundleFolder = "/private/var/mobile/Containers/Bundle/Application";
inline constexpr const char* kMCMAppDataFolder = "/private/var/mobile/Containers/Data/Application";
inline constexpr const char* kMCMPluginKitPluginDataFolder = "/private/var/mobile/Containers/Data/PluginKitPlugin";
inline constexpr const char* kMCMSharedDataFolder = "/private/var/mobile/Containers/Shared/AppGroup";
inline constexpr const char* kMCMSystemDataFolder = "/private/var/containers/Data/System";
inline constexpr const char* kMCMSharedSystemDataFolder = "/private/var/containers/Shared/SystemGroup";

// The container classes, numbered as the metadata's MCMMetadataContentClass.
enum class MCMContainerClass : int {
    AppBundle = 1,
    AppData = 2,
    PluginKitPluginData = 4,
    SharedData = 7,
    SystemData = 12,
    SharedSystemData = 13,
};

class MCMContainer {
public:
    virtual ~MCMContainer() = default;

    // Whether the framework bundle is part of the running system, which is
    // what loading it decides on a device (iOS 8 on).
    static bool loadFramework(const std::string& bundlePath = kMCMFrameworkPath);

    // The folder that holds the containers of a class on the running system.
    static std::string folderForClass(MCMContainerClass containerClass);

    // The container of a class that belongs to an identifier; nullptr (and a
    // description in error, when given) when there is none.
    static std::unique_ptr<MCMContainer> containerWithIdentifier(MCMContainerClass containerClass,
                                                                 const std::string& identifier,
                                                                 std::string* error = nullptr);

    // Every container of a class, ordered by folder name.
    static std::vector<std::unique_ptr<MCMContainer>> containersOfClass(MCMContainerClass containerClass);

    // The containers of a class as one listing of their folder finds them,
    // for many lookups by identifier at once (each answers what
    // containerWithIdentifier would at that moment).
    static std::shared_ptr<const MCMFolderIndex::Snapshot> containerIndexOfClass(MCMContainerClass containerClass);

    // The folders of a class whose metadata was moved out of its folder, or
    // names an identifier another folder's also names (see
    // MCMFolderIndex::Snapshot): each identifier still answers the folder its
    // metadata was written for, but none of these folders is to be cleaned.
    static std::vector<std::string> disputedContainersOfClass(MCMContainerClass containerClass);

    // The identifier in a container's metadata; nullopt when the folder has
    // no readable metadata naming one.
    static std::optional<std::string> identifierInMetadataOfContainerAtPath(const std::string& path);
    // The same with the folder the metadata was written for.
    static std::optional<MCMFolderIndex::Claim> claimInMetadataOfContainerAtPath(const std::string& path);

    MCMContainerClass containerClass() const { return containerClass_; }
    const std::string& identifier() const { return identifier_; }
    // The container's folder (the path of its file URL).
    const std::string& url() const { return url_; }

protected:
    MCMContainer(MCMContainerClass containerClass, std::string identifier, std::string url)
        : containerClass_(containerClass), identifier_(std::move(identifier)), url_(std::move(url)) {}

private:
    MCMContainerClass containerClass_;
    std::string identifier_;
    std::string url_;
};

// An application's data container.
class MCMAppDataContainer : public MCMContainer {
public:
    static std::unique_ptr<MCMAppDataContainer> containerWithIdentifier(const std::string& identifier,
                                                                        std::string* error = nullptr);

private:
    using MCMContainer::MCMContainer;
};
