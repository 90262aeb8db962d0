/*
 * Builds the registry's application and extension proxies from the device image. Each
 * application's record comes from the registration database while its folder stamps still match,
 * and otherwise is read from the bundle on disk. LSApplicationProxy::make turns each record into a
 * proxy and asks an LSContainerLookup for its data and group containers. A lookup by identifier
 * tries bundle containers through the container manager first, then the system folders through
 * their MCMFolderIndex. Listing every application shares one lookup that takes one snapshot per
 * container class, while single lookups ask the container manager each time.
 */
#include "MobileCoreServices/LSApplicationWorkspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "Foundation/NSFileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/SWFileRead.h"
#include "MobileContainerManager/MCMContainer.h"
#include "MobileContainerManager/MCMFolderIndex.h"
#include "MobileCoreServices/LSRegistrationDatabase.h"

namespace {

using NSStringPathAdditions::stringByAppendingPathComponent;
using NSStringPathAdditions::lastPathComponent;
using NSStringPathAdditions::stringByDeletingLastPathComponent;

// True only when the text is longer than the suffix, so an entry named just ".app" does not count
// as a bundle.
bool hasSuffix(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Reader of the system folders' index: the identifier of an application
// bundle, nothing for anything else.
std::optional<MCMFolderIndex::Claim> applicationIdentifierAtPath(const std::string& path) {
    // The reader sees every entry of the system folder, but only names ending in ".app" whose
    // Info.plist gives a non-empty CFBundleIdentifier are indexed. The claim records no folder
    // inode, so it speaks for the folder it lies in.
    if (!hasSuffix(path, ".app")) return std::nullopt;
    auto info = PlistValue::readFile(stringByAppendingPathComponent(path, "Info.plist"), nullptr,
                                     SWFileKind::SmallPropertyList);
    if (!info) return std::nullopt;
    auto identifier = info->stringForKey("CFBundleIdentifier");
    if (!identifier || identifier->empty()) return std::nullopt;
    return MCMFolderIndex::Claim{std::move(*identifier), std::nullopt};
}

// A folder of applications or bundle containers, opened (the folder itself
// may be reached through a link), with the names of the real folders in it
// (never links), ordered by name.
struct FolderListing {
    // Kept open so the database check and LSApplicationRecord::read work relative to the folder
    // that was listed, not a path resolved again.
    SWFileDescriptor fd;
    std::vector<std::string> names;
};

// A null extension keeps every folder (bundle containers); otherwise only names longer than the
// extension and ending with it are kept. When the folder cannot be opened, the listing has no
// descriptor and no names.
FolderListing listFolder(const std::string& folder, const char* extension) {
    FolderListing listing;
    listing.fd = SWFileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.fd) return listing;
    // The directory stream gets its own duplicate, because closedir closes the descriptor it was
    // given and listing.fd must stay open for the caller.
    DIR* dir = fdopendir(fcntl(listing.fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!dir) return listing;
    while (struct dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (extension && !hasSuffix(name, extension)) continue;
        unsigned char type = entry->d_type;
        // Some file systems report no type. The entry is then looked at without following a link,
        // so a link, like any non-folder, is left out.
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_DIR) listing.names.emplace_back(name);
    }
    closedir(dir);
    // Sorted so applications come out by folder name, whatever order readdir gave them in.
    std::sort(listing.names.begin(), listing.names.end());
    return listing;
}

// The application at a path: the bundle, or (inContainer) the bundle
// container holding it.
std::optional<LSApplicationRecord> readApplicationAt(const std::string& path, bool inContainer) {
    // The parent folder is opened and the last component is read through it. With inContainer, the
    // path is a bundle container and the record's bundleName names the .app inside it.
    SWFileDescriptor folder(
        ::open(stringByDeletingLastPathComponent(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) return std::nullopt;
    return LSApplicationRecord::read(folder.get(), lastPathComponent(path), inContainer);
}

}  // namespace

// Finds containers by class and identifier. Listing every installed
// application looks up thousands of containers: that works on one snapshot
// of each container folder instead of listing the folder again for each.
class LSContainerLookup {
public:
    // With snapshot false, every lookup asks the container manager afresh. With true, each
    // container class is indexed once and reused for the lookup's lifetime.
    explicit LSContainerLookup(bool snapshot) : snapshot_(snapshot) {}

    std::optional<std::string> pathFor(MCMContainerClass containerClass, const std::string& identifier) {
        if (!snapshot_) {
            auto container = MCMContainer::containerWithIdentifier(containerClass, identifier);
            return container ? std::optional<std::string>(container->url()) : std::nullopt;
        }
        // operator[] makes an empty pointer for a class not yet seen; it is filled with that
        // class's snapshot on first use.
        auto& folder = folders_[containerClass];
        if (!folder) folder = MCMContainer::containerIndexOfClass(containerClass);
        const std::string* path = folder->pathForIdentifier(identifier);
        return path ? std::optional<std::string>(*path) : std::nullopt;
    }

private:
    bool snapshot_;
    std::map<MCMContainerClass, std::shared_ptr<const MCMFolderIndex::Snapshot>> folders_;
};

// The bundle URL is the path given by the caller, not one taken from the record; the container
// URLs are left to the caller.
void LSBundleProxy::setBundle(const LSBundleRecord& record, const std::string& bundlePath) {
    bundleIdentifier_ = record.identifier;
    bundleURL_ = bundlePath;
    bundleExecutable_ = record.executable;
    localizedName_ = record.localizedName;
    claimedURLSchemes_ = record.urlSchemes;
}

std::shared_ptr<LSPlugInKitProxy> LSPlugInKitProxy::pluginKitProxyForBundleAtPath(const std::string& bundlePath) {
    SWFileDescriptor bundle(::open(bundlePath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    auto record = bundle ? LSBundleRecord::read(bundle.get()) : std::nullopt;
    if (!record) return nullptr;
    // A single extension needs at most one container lookup, so no snapshot is taken.
    LSContainerLookup lookup(false);
    return make(*record, bundlePath, lookup);
}

std::shared_ptr<LSPlugInKitProxy> LSPlugInKitProxy::make(const LSBundleRecord& record, const std::string& bundlePath,
                                                         LSContainerLookup& lookup) {
    std::shared_ptr<LSPlugInKitProxy> proxy(new LSPlugInKitProxy());
    proxy->setBundle(record, bundlePath);
    // Only the plug-in data container class is asked, by the extension's own identifier; the value
    // stays empty when none is found.
    proxy->dataContainerURL_ = lookup.pathFor(MCMContainerClass::PluginKitPluginData, record.identifier);
    return proxy;
}

std::shared_ptr<LSApplicationProxy> LSApplicationProxy::applicationProxyForBundleAtPath(
    const std::string& bundlePath, const std::string& applicationType,
    const std::optional<std::string>& bundleContainer) {
    SWFileDescriptor bundle(::open(bundlePath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    auto record = bundle ? LSApplicationRecord::readBundle(bundle.get()) : std::nullopt;
    if (!record) return nullptr;
    LSContainerLookup lookup(false);
    return make(*record, bundlePath, applicationType, bundleContainer, lookup);
}

std::shared_ptr<LSApplicationProxy> LSApplicationProxy::make(const LSApplicationRecord& record,
                                                             const std::string& bundlePath,
                                                             const std::string& applicationType,
                                                             const std::optional<std::string>& bundleContainer,
                                                             LSContainerLookup& lookup) {
    std::shared_ptr<LSApplicationProxy> proxy(new LSApplicationProxy());
    proxy->setBundle(record.info, bundlePath);
    proxy->applicationType_ = applicationType;
    proxy->bundleContainerURL_ = bundleContainer;
    // Only user applications get their data container here; a system application's stays empty
    // even when one exists.
    if (applicationType == kLSApplicationTypeUser) {
        proxy->dataContainerURL_ = lookup.pathFor(MCMContainerClass::AppData, record.info.identifier);
    }
    // Application groups are looked up among shared data containers and system groups among shared
    // system data containers. A group with no container is skipped, and emplace keeps the first
    // path if a group is listed twice.
    const std::pair<const std::vector<std::string>*, MCMContainerClass> groupKinds[] = {
        {&record.applicationGroups, MCMContainerClass::SharedData},
        {&record.systemGroups, MCMContainerClass::SharedSystemData},
    };
    for (const auto& [groups, containerClass] : groupKinds) {
        for (const auto& group : *groups) {
            if (auto path = lookup.pathFor(containerClass, group)) proxy->groupContainerURLs_.emplace(group, *path);
        }
    }
    std::string plugInsPath = stringByAppendingPathComponent(bundlePath, "PlugIns");
    // Each extension's path is PlugIns/<name> inside the bundle. The record holds only extensions
    // whose Info.plist was read.
    for (const auto& plugIn : record.plugIns) {
        proxy->plugInKitPlugins_.push_back(
            LSPlugInKitProxy::make(plugIn.bundle, stringByAppendingPathComponent(plugInsPath, plugIn.name), lookup));
    }
    return proxy;
}

std::shared_ptr<LSApplicationProxy> LSApplicationProxy::applicationProxyForIdentifier(const std::string& identifier) {
    if (!LSApplicationWorkspace::defaultWorkspace()) return nullptr;
    LSContainerLookup lookup(false);
    // The container manager's metadata names the container, but the bundle inside must also carry
    // that identifier. Otherwise the container is passed over and the system folders are searched.
    if (auto container = MCMContainer::containerWithIdentifier(MCMContainerClass::AppBundle, identifier)) {
        auto record = readApplicationAt(container->url(), true);
        if (record && record->info.identifier == identifier) {
            return make(*record, stringByAppendingPathComponent(container->url(), record->bundleName),
                        kLSApplicationTypeUser, container->url(), lookup);
        }
    }
    const std::pair<const char*, const char*> systemFolders[] = {
        {kLSSystemApplicationsFolder, kLSApplicationTypeSystem},
        {kLSCoreServicesApplicationsFolder, kLSApplicationTypeCoreServices},
    };
    // /Applications is searched before /System/Library/CoreServices. The first folder whose index
    // answers decides, and an unreadable bundle there gives nullptr without trying the next
    // folder.
    for (const auto& [folder, type] : systemFolders) {
        auto path = MCMFolderIndex::indexFor(folder, &applicationIdentifierAtPath).pathForIdentifier(identifier);
        if (!path) continue;
        auto record = readApplicationAt(*path, false);
        return record ? make(*record, *path, type, std::nullopt, lookup) : nullptr;
    }
    return nullptr;
}

LSApplicationWorkspace* LSApplicationWorkspace::defaultWorkspace() {
    // Created once and kept for the process. The framework folder is checked on every call, so the
    // answer follows the file system.
    static LSApplicationWorkspace* const workspace = new LSApplicationWorkspace();
    bool isDirectory = false;
    if (!NSFileManager::fileExistsAtPath(kLSFrameworkPath, isDirectory) || !isDirectory) return nullptr;
    return workspace;
}

std::vector<std::shared_ptr<LSApplicationProxy>> LSApplicationWorkspace::allInstalledApplications() const {
    std::vector<std::shared_ptr<LSApplicationProxy>> result;
    // Registered applications are answered from the database; the others
    // (never registered, or changed since) are read from their bundles.
    auto database = LSRegistrationDatabase::registered();
    // One snapshotting lookup serves the whole listing, so each container class is listed once
    // rather than once per application.
    LSContainerLookup lookup(true);
    auto listApplications = [&](const std::string& folder, const char* type, bool inContainers) {
        // System folders keep only .app folders; bundle containers are taken whatever their names.
        FolderListing listing = listFolder(folder, inContainers ? nullptr : ".app");
        // Bundle containers the registry does not know are listed only with
        // the container manager's metadata naming them.
        std::optional<std::set<std::string>> namedContainers;
        for (const auto& name : listing.names) {
            const LSApplicationRecord* record =
                database ? database->currentRecord(folder, listing.fd.get(), name) : nullptr;
            std::optional<LSApplicationRecord> read;
            std::string path = stringByAppendingPathComponent(folder, name);
            if (!record) {
                if (inContainers) {
                    // The container manager's list of bundle containers is fetched at most once
                    // per folder, and only when some container has no current record. A container
                    // the database answers for is listed without this check.
                    if (!namedContainers) {
                        namedContainers.emplace();
                        for (const auto& container : MCMContainer::containersOfClass(MCMContainerClass::AppBundle))
                            namedContainers->insert(container->url());
                    }
                    // Compared by full path, so the container manager's url for the container must
                    // equal folder/name exactly.
                    if (!namedContainers->count(path)) continue;
                }
                read = LSApplicationRecord::read(listing.fd.get(), name, inContainers);
                if (!read) continue;
                record = &*read;
            }
            // A container's bundle lies one level inside it, under the name the record holds, and
            // the container itself becomes the bundle container URL.
            if (inContainers) {
                result.push_back(LSApplicationProxy::make(
                    *record, stringByAppendingPathComponent(path, record->bundleName), type, path, lookup));
            } else {
                result.push_back(LSApplicationProxy::make(*record, path, type, std::nullopt, lookup));
            }
        }
    };
    // The order of these calls gives the result's order: /Applications, then CoreServices, then
    // user containers.
    listApplications(kLSSystemApplicationsFolder, kLSApplicationTypeSystem, false);
    listApplications(kLSCoreServicesApplicationsFolder, kLSApplicationTypeCoreServices, false);
    listApplications(MCMContainer::folderForClass(MCMContainerClass::AppBundle), kLSApplicationTypeUser, true);
    return result;
}

std::vector<std::shared_ptr<LSPlugInKitProxy>> LSApplicationWorkspace::installedPlugins() const {
    std::vector<std::shared_ptr<LSPlugInKitProxy>> result;
    // Each call lists every application again; extensions follow their applications' order.
    for (const auto& application : allInstalledApplications()) {
        const auto& plugins = application->plugInKitPlugins();
        result.insert(result.end(), plugins.begin(), plugins.end());
    }
    return result;
}
