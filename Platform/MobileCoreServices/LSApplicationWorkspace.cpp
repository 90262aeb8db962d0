#include "MobileCoreServices/LSApplicationWorkspace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Foundation/NSFileManager.h"
#include "Foundation/PropertyList.h"
#include "Foundation/SWFileRead.h"
#include "MobileContainerManager/MCMContainer.h"
#include "MobileContainerManager/MCMFolderIndex.h"

namespace {

using NSStringPathAdditions::stringByAppendingPathComponent;

bool hasSuffix(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The real folders (never links) directly inside a folder whose names end
// with the extension, ordered by name; the folder is given opened (dirFd) and
// by path (for the paths of the result).
std::vector<std::string> bundleFoldersIn(int dirFd, const std::string& folder, const std::string& extension) {
    std::vector<std::string> result;
    if (dirFd < 0) return result;
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return result;
    }
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (!hasSuffix(name, extension)) continue;
        struct stat st;
        if (fstatat(dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) continue;
        result.push_back(stringByAppendingPathComponent(folder, name));
    }
    closedir(dir);
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<std::string> bundleFoldersIn(const std::string& folder, const std::string& extension) {
    return bundleFoldersIn(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), folder, extension);
}

// A property list inside an opened bundle folder.
std::optional<PlistValue> readPlistAt(int bundleFd, const char* name) {
    auto bytes = SWReadRegularFileAt(bundleFd, name, SWFileKind::PropertyList);
    if (!bytes) return std::nullopt;
    return PlistValue::parse(*bytes);
}

std::optional<std::string> nonEmptyString(const PlistValue& dictionary, const char* key) {
    auto value = dictionary.stringForKey(key);
    if (!value || value->empty()) return std::nullopt;
    return value;
}

// Reader of the system folders' index: the identifier of an application
// bundle, nothing for anything else.
std::optional<std::string> applicationIdentifierAtPath(const std::string& path) {
    if (!hasSuffix(path, ".app")) return std::nullopt;
    auto info = PlistValue::readFile(stringByAppendingPathComponent(path, "Info.plist"));
    if (!info) return std::nullopt;
    return nonEmptyString(*info, "CFBundleIdentifier");
}

// The strings of an array-valued entitlement.
std::vector<std::string> entitlementStrings(const std::optional<PlistValue>& entitlements, const char* key) {
    std::vector<std::string> result;
    const PlistValue* value = entitlements ? entitlements->objectForKey(key) : nullptr;
    if (!value || !value->isArray()) return result;
    for (const auto& item : value->arrayValue()) {
        if (item.isString() && !item.stringValue().empty()) result.push_back(item.stringValue());
    }
    return result;
}

}  // namespace

// Finds containers by class and identifier. Listing every installed
// application looks up thousands of containers: that works on one snapshot
// of each container folder instead of listing the folder again for each.
class LSContainerLookup {
public:
    explicit LSContainerLookup(bool snapshot) : snapshot_(snapshot) {}

    std::optional<std::string> pathFor(MCMContainerClass containerClass, const std::string& identifier) {
        if (!snapshot_) {
            auto container = MCMContainer::containerWithIdentifier(containerClass, identifier);
            return container ? std::optional<std::string>(container->url()) : std::nullopt;
        }
        auto& folder = folders_[containerClass];
        if (!folder) {
            folder.emplace();
            // Ordered by folder name: the first container naming an
            // identifier wins, as in a single lookup.
            for (auto& container : MCMContainer::containersOfClass(containerClass)) {
                folder->emplace(container->identifier(), container->url());
            }
        }
        auto it = folder->find(identifier);
        return it == folder->end() ? std::nullopt : std::optional<std::string>(it->second);
    }

private:
    bool snapshot_;
    std::map<MCMContainerClass, std::optional<std::map<std::string, std::string>>> folders_;
};

bool LSBundleProxy::readBundleAtPath(const std::string& bundlePath) {
    SWFileDescriptor bundle(::open(bundlePath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return bundle && readBundle(bundle.get(), bundlePath);
}

bool LSBundleProxy::readBundle(int bundleFd, const std::string& bundlePath) {
    auto info = readPlistAt(bundleFd, "Info.plist");
    if (!info || !info->isDictionary()) return false;
    bundleIdentifier_ = nonEmptyString(*info, "CFBundleIdentifier");
    if (!bundleIdentifier_) return false;
    bundleURL_ = bundlePath;
    bundleExecutable_ = nonEmptyString(*info, "CFBundleExecutable");
    localizedName_ = nonEmptyString(*info, "CFBundleDisplayName");
    if (!localizedName_) localizedName_ = nonEmptyString(*info, "CFBundleName");
    return true;
}

std::shared_ptr<LSPlugInKitProxy> LSPlugInKitProxy::pluginKitProxyForBundleAtPath(const std::string& bundlePath) {
    LSContainerLookup lookup(false);
    return make(bundlePath, lookup);
}

std::shared_ptr<LSPlugInKitProxy> LSPlugInKitProxy::make(const std::string& bundlePath, LSContainerLookup& lookup) {
    std::shared_ptr<LSPlugInKitProxy> proxy(new LSPlugInKitProxy());
    if (!proxy->readBundleAtPath(bundlePath)) return nullptr;
    proxy->dataContainerURL_ = lookup.pathFor(MCMContainerClass::PluginKitPluginData, *proxy->bundleIdentifier_);
    return proxy;
}

std::shared_ptr<LSApplicationProxy> LSApplicationProxy::applicationProxyForBundleAtPath(
    const std::string& bundlePath, const std::string& applicationType,
    const std::optional<std::string>& bundleContainer) {
    LSContainerLookup lookup(false);
    return make(bundlePath, applicationType, bundleContainer, lookup);
}

std::shared_ptr<LSApplicationProxy> LSApplicationProxy::make(const std::string& bundlePath,
                                                             const std::string& applicationType,
                                                             const std::optional<std::string>& bundleContainer,
                                                             LSContainerLookup& lookup) {
    // The bundle's files are read from the folder opened once.
    SWFileDescriptor bundle(::open(bundlePath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::shared_ptr<LSApplicationProxy> proxy(new LSApplicationProxy());
    if (!bundle || !proxy->readBundle(bundle.get(), bundlePath)) return nullptr;
    proxy->applicationType_ = applicationType;
    proxy->bundleContainerURL_ = bundleContainer;
    const std::string& identifier = *proxy->bundleIdentifier_;
    if (applicationType == kLSApplicationTypeUser) {
        proxy->dataContainerURL_ = lookup.pathFor(MCMContainerClass::AppData, identifier);
    }

    auto entitlements = readPlistAt(bundle.get(), kLSEntitlementsFileName);
    const std::pair<const char*, MCMContainerClass> groupKinds[] = {
        {kLSApplicationGroupsEntitlement, MCMContainerClass::SharedData},
        {kLSSystemGroupsEntitlement, MCMContainerClass::SharedSystemData},
    };
    for (const auto& [key, containerClass] : groupKinds) {
        for (const auto& group : entitlementStrings(entitlements, key)) {
            if (auto path = lookup.pathFor(containerClass, group)) proxy->groupContainerURLs_.emplace(group, *path);
        }
    }

    int plugins = openat(bundle.get(), "PlugIns", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (const auto& pluginPath : bundleFoldersIn(plugins, stringByAppendingPathComponent(bundlePath, "PlugIns"), ".appex")) {
        if (auto plugin = LSPlugInKitProxy::make(pluginPath, lookup)) {
            proxy->plugInKitPlugins_.push_back(std::move(plugin));
        }
    }
    return proxy;
}

std::shared_ptr<LSApplicationProxy> LSApplicationProxy::applicationProxyForIdentifier(const std::string& identifier) {
    if (!LSApplicationWorkspace::defaultWorkspace()) return nullptr;
    if (auto container = MCMContainer::containerWithIdentifier(MCMContainerClass::AppBundle, identifier)) {
        auto bundles = bundleFoldersIn(container->url(), ".app");
        if (!bundles.empty()) {
            auto proxy = applicationProxyForBundleAtPath(bundles.front(), kLSApplicationTypeUser, container->url());
            if (proxy && proxy->bundleIdentifier() == identifier) return proxy;
        }
    }
    const std::pair<const char*, const char*> systemFolders[] = {
        {kLSSystemApplicationsFolder, kLSApplicationTypeSystem},
        {kLSCoreServicesApplicationsFolder, kLSApplicationTypeCoreServices},
    };
    for (const auto& [folder, type] : systemFolders) {
        auto path = MCMFolderIndex::indexFor(folder, &applicationIdentifierAtPath).pathForIdentifier(identifier);
        if (path) return applicationProxyForBundleAtPath(*path, type);
    }
    return nullptr;
}

LSApplicationWorkspace* LSApplicationWorkspace::defaultWorkspace() {
    static LSApplicationWorkspace* const workspace = new LSApplicationWorkspace();
    bool isDirectory = false;
    if (!NSFileManager::fileExistsAtPath(kLSFrameworkPath, isDirectory) || !isDirectory) return nullptr;
    return workspace;
}

std::vector<std::shared_ptr<LSApplicationProxy>> LSApplicationWorkspace::allInstalledApplications() const {
    std::vector<std::shared_ptr<LSApplicationProxy>> result;
    LSContainerLookup lookup(true);
    const std::pair<const char*, const char*> systemFolders[] = {
        {kLSSystemApplicationsFolder, kLSApplicationTypeSystem},
        {kLSCoreServicesApplicationsFolder, kLSApplicationTypeCoreServices},
    };
    for (const auto& [folder, type] : systemFolders) {
        for (const auto& item : MCMFolderIndex::indexFor(folder, &applicationIdentifierAtPath).items()) {
            if (auto proxy = LSApplicationProxy::make(item.path, type, std::nullopt, lookup)) {
                result.push_back(std::move(proxy));
            }
        }
    }
    for (const auto& container : MCMContainer::containersOfClass(MCMContainerClass::AppBundle)) {
        // A bundle container holds exactly one application.
        auto bundles = bundleFoldersIn(container->url(), ".app");
        if (bundles.empty()) continue;
        if (auto proxy = LSApplicationProxy::make(bundles.front(), kLSApplicationTypeUser, container->url(), lookup)) {
            result.push_back(std::move(proxy));
        }
    }
    return result;
}

std::vector<std::shared_ptr<LSPlugInKitProxy>> LSApplicationWorkspace::installedPlugins() const {
    std::vector<std::shared_ptr<LSPlugInKitProxy>> result;
    for (const auto& application : allInstalledApplications()) {
        const auto& plugins = application->plugInKitPlugins();
        result.insert(result.end(), plugins.begin(), plugins.end());
    }
    return result;
}
