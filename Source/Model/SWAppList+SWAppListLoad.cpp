#include "Model/SWAppList+SWAppListLoad.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <set>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "MobileContainerManager/MCMContainer.h"
#include "MobileCoreServices/LSApplicationWorkspace.h"
#include "Model/SWApp.h"

namespace {

using NSStringPathAdditions::stringByAppendingPathComponent;

struct Probe {
    bool done = false;
    bool registry = false;           // the workspace answers what the loader needs
    bool containerFallback = false;  // the container manager finds data containers
};

std::mutex gProbeMutex;
Probe gProbe;

Probe probe() {
    std::lock_guard<std::mutex> lock(gProbeMutex);
    if (!gProbe.done) {
        gProbe = Probe{};
        gProbe.done = true;
        // The classes and their methods are linked in; what a system may
        // lack is the registry itself and the container manager's framework.
        gProbe.registry = LSApplicationWorkspace::defaultWorkspace() != nullptr;
        if (gProbe.registry) gProbe.containerFallback = MCMContainer::loadFramework(kSWMobileContainerManagerPath);
    }
    return gProbe;
}

bool hasSuffix(const std::string& text, const char* suffix) {
    size_t length = std::char_traits<char>::length(suffix);
    return text.size() > length && text.compare(text.size() - length, length, suffix) == 0;
}

// Whether the path names a folder of its own: not a symbolic link, so that
// a link named like an application or a container cannot lead the catalogue
// (and the deletions it drives) out of the application folders.
bool isRealFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<PlistValue::Dictionary> readInfo(const std::string& bundlePath) {
    auto info = PlistValue::readFile(stringByAppendingPathComponent(bundlePath, "Info.plist"), nullptr,
                                     SWFileKind::SmallPropertyList);
    if (!info || !info->isDictionary()) return std::nullopt;
    return std::move(info->dictionaryValue());
}

SWAppInfoDictionary recordsOf(const PlistValue& cache, const char* key) {
    SWAppInfoDictionary result;
    const PlistValue* part = cache.objectForKey(key);
    if (!part || !part->isDictionary()) return result;
    for (const auto& [identifier, record] : part->dictionaryValue()) {
        if (record.isDictionary()) result.emplace(identifier, record.dictionaryValue());
    }
    return result;
}

std::optional<std::string> stringIn(const PlistValue::Dictionary& record, const char* key) {
    auto it = record.find(key);
    if (it == record.end() || !it->second.isString()) return std::nullopt;
    return it->second.stringValue();
}

// The installation cache lies in the mobile user's folder, so whatever it says
// may have been written by the mobile user, and what it names is cleaned as
// root. A user application's folder can only be one of the application
// folders, with its bundle inside it; a system application's bundle lies in
// the system applications folder and its data is the mobile user's home.
// Records that say otherwise would let the mobile user choose where root
// cleans: a user record is left out, a system record loses its container.
std::string withPrivatePrefix(const std::string& path) { return path.rfind("/var/", 0) == 0 ? "/private" + path : path; }

bool isLegacyApplicationFolder(const std::string& path) {
    std::string folder = withPrivatePrefix(path);
    std::string name = NSStringPathAdditions::lastPathComponent(folder);
    return NSStringPathAdditions::stringByDeletingLastPathComponent(folder) == kSWLegacyUserApplicationsPath &&
           !name.empty() && name != "." && name != "..";
}

bool isInside(const std::string& path, const std::string& folder) {
    return withPrivatePrefix(NSStringPathAdditions::stringByDeletingLastPathComponent(path)) == withPrivatePrefix(folder);
}

void keepPlausibleCacheRecords(SWAppInfoDictionary& user, SWAppInfoDictionary& system) {
    for (auto it = user.begin(); it != user.end();) {
        auto path = stringIn(it->second, kSWAppInfoPathKey);
        auto container = stringIn(it->second, kSWAppInfoContainerKey);
        std::string folder = container ? *container : (path ? NSStringPathAdditions::stringByDeletingLastPathComponent(*path) : "");
        bool plausible = path && isLegacyApplicationFolder(folder) && isInside(*path, folder);
        it = plausible ? std::next(it) : user.erase(it);
    }
    for (auto it = system.begin(); it != system.end();) {
        auto path = stringIn(it->second, kSWAppInfoPathKey);
        if (!path || !isInside(*path, kSWSystemApplicationsPath)) {
            it = system.erase(it);
            continue;
        }
        auto container = stringIn(it->second, kSWAppInfoContainerKey);
        if (container && *container != "/private/var/mobile" && *container != "/var/mobile")
            it->second.erase(kSWAppInfoContainerKey);
        ++it;
    }
}

}  // namespace

namespace SWAppListLoad {

void load() { probe(); }

void resetForTesting() {
    std::lock_guard<std::mutex> lock(gProbeMutex);
    gProbe = Probe{};
}

void loadSystemAppInfo(std::optional<SWAppInfoDictionary>& systemAppInfo,
                       std::optional<SWAppInfoDictionary>& userAppInfo) {
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_8_0) {
        storageLoadSystemAppInfo(systemAppInfo, userAppInfo);
    } else {
        privateAPILoadSystemAppInfo(systemAppInfo, userAppInfo);
    }
}

void installationCacheRecords(const PlistValue& cache, SWAppInfoDictionary& systemAppInfo,
                              SWAppInfoDictionary& userAppInfo) {
    userAppInfo = recordsOf(cache, "User");
    systemAppInfo = recordsOf(cache, "System");
    keepPlausibleCacheRecords(userAppInfo, systemAppInfo);
}

void storageLoadSystemAppInfo(std::optional<SWAppInfoDictionary>& systemAppInfo,
                              std::optional<SWAppInfoDictionary>& userAppInfo) {
    SWAppInfoDictionary system, user;
    if (auto cache = PlistValue::readFile(kSWInstallationCachePath)) installationCacheRecords(*cache, system, user);

    std::set<std::string> known;
    for (const auto& [identifier, record] : user) {
        if (auto container = stringIn(record, kSWAppInfoContainerKey)) {
            known.insert(*container);
        } else if (auto path = stringIn(record, kSWAppInfoPathKey)) {
            known.insert(NSStringPathAdditions::stringByDeletingLastPathComponent(*path));
        }
    }
    for (const auto& [identifier, record] : system) {
        if (auto path = stringIn(record, kSWAppInfoPathKey)) known.insert(*path);
        if (auto container = stringIn(record, kSWAppInfoContainerKey)) known.insert(*container);
    }

    // Applications the cache does not know: copied in by hand or by a
    // package, or installed after the cache was written.
    if (auto entries = NSFileManager::contentsOfDirectoryAtPath(kSWLegacyUserApplicationsPath)) {
        for (const auto& entry : *entries) {
            std::string folder = stringByAppendingPathComponent(kSWLegacyUserApplicationsPath, entry);
            // The same folder without its leading "/private".
            if (known.count(folder) || known.count(folder.substr(8))) continue;
            if (!isRealFolder(folder)) continue;
            auto items = NSFileManager::contentsOfDirectoryAtPath(folder);
            if (!items) continue;
            for (const auto& item : *items) {
                if (!hasSuffix(item, ".app")) continue;
                std::string bundlePath = stringByAppendingPathComponent(folder, item);
                if (!isRealFolder(bundlePath)) continue;
                auto info = readInfo(bundlePath);
                if (!info) continue;
                (*info)[kSWAppInfoPathKey] = bundlePath;
                (*info)[kSWAppInfoContainerKey] = folder;
                if (auto identifier = stringIn(*info, kSWAppInfoIdentifierKey)) user[*identifier] = std::move(*info);
            }
        }
    }
    if (auto entries = NSFileManager::contentsOfDirectoryAtPath(kSWSystemApplicationsPath)) {
        for (const auto& entry : *entries) {
            if (!hasSuffix(entry, ".app")) continue;
            std::string bundlePath = stringByAppendingPathComponent(kSWSystemApplicationsPath, entry);
            if (known.count(bundlePath) || !isRealFolder(bundlePath)) continue;
            auto info = readInfo(bundlePath);
            if (!info) continue;
            (*info)[kSWAppInfoPathKey] = bundlePath;
            if (auto identifier = stringIn(*info, kSWAppInfoIdentifierKey)) system[*identifier] = std::move(*info);
        }
    }
    systemAppInfo = std::move(system);
    userAppInfo = std::move(user);
}

void privateAPILoadSystemAppInfo(std::optional<SWAppInfoDictionary>& systemAppInfo,
                                 std::optional<SWAppInfoDictionary>& userAppInfo) {
    SWAppInfoDictionary system, user;
    Probe state = probe();
    LSApplicationWorkspace* workspace = state.registry ? LSApplicationWorkspace::defaultWorkspace() : nullptr;
    if (workspace) {
        // Data containers of applications the registry reports none for,
        // from one listing of their folder (the first by name for an
        // identifier, as a single lookup answers).
        std::shared_ptr<const MCMFolderIndex::Snapshot> dataContainers;
        auto dataContainerOf = [&](const std::string& identifier) -> std::optional<std::string> {
            if (!dataContainers) dataContainers = MCMContainer::containerIndexOfClass(MCMContainerClass::AppData);
            const std::string* path = dataContainers->pathForIdentifier(identifier);
            return path ? std::optional<std::string>(*path) : std::nullopt;
        };
        for (const auto& proxy : workspace->allInstalledApplications()) {
            const auto& path = proxy->bundleURL();
            const auto& executable = proxy->bundleExecutable();
            const auto& identifier = proxy->bundleIdentifier();
            const auto& type = proxy->applicationType();
            if (!path || !executable || !identifier || !type) continue;

            PlistValue::Dictionary info{
                {kSWAppInfoPathKey, *path},
                {kSWAppInfoExecutableKey, *executable},
                {kSWAppInfoIdentifierKey, *identifier},
            };
            if (proxy->localizedName()) info[kSWAppInfoDisplayNameKey] = *proxy->localizedName();
            if (proxy->bundleContainerURL()) info[kSWAppInfoBundleContainerKey] = *proxy->bundleContainerURL();
            if (proxy->dataContainerURL()) {
                info[kSWAppInfoContainerKey] = *proxy->dataContainerURL();
            } else if (state.containerFallback) {
                if (auto container = dataContainerOf(*identifier)) info[kSWAppInfoContainerKey] = *container;
            }
            if (!proxy->groupContainerURLs().empty()) {
                PlistValue::Dictionary groups;
                for (const auto& [group, groupPath] : proxy->groupContainerURLs()) {
                    if (!groupPath.empty()) groups[group] = groupPath;
                }
                info[kSWAppInfoGroupDataContainersKey] = std::move(groups);
            }
            if (!proxy->plugInKitPlugins().empty()) {
                PlistValue::Dictionary plugins;
                for (const auto& plugin : proxy->plugInKitPlugins()) {
                    if (plugin->bundleIdentifier() && plugin->dataContainerURL()) {
                        plugins[*plugin->bundleIdentifier()] = *plugin->dataContainerURL();
                    }
                }
                info[kSWAppInfoPluginDataContainersKey] = std::move(plugins);
            }
            if (*type == "User") {
                user[*identifier] = std::move(info);
            } else if (*type == "System") {
                system[*identifier] = std::move(info);
            }
        }
    }
    systemAppInfo = std::move(system);
    userAppInfo = std::move(user);
}

}  // namespace SWAppListLoad
