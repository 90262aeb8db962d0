#include "Model/SWAppList.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSStringCompare.h"
#include "Foundation/SWSafePath.h"
#include "Model/SWAppList+SWAppListLoad.h"

namespace {

bool hasApplePrefix(const std::string& identifier) { return identifier.rfind("com.apple", 0) == 0; }

// Whether the paths of the records lead to folders of their own. The mobile
// user owns the container folders and the old installation cache, so a
// record may name a link planted in place of a bundle, a container or a
// whole container folder, and root would then clean wherever it points. Only
// root's own links on the way ("/var") are followed; the folder itself is
// never a link.
//
// A thousand applications name some four thousand such folders, nearly all
// two levels below a few container folders ("<folder>/<UUID>/<name>.app",
// "<folder>/<UUID>"): each of those is resolved once and kept open, and the
// two levels below are opened from it without following links. Anything
// else (a link below the kept folder, "." or "..", doubled slashes) is
// resolved from "/" as SWSafePath resolves every path.
class OwnFolderCheck {
public:
    bool leadsToOwnFolder(const PlistValue& path) {
        return path.isString() && isOwnFolder(path.stringValue());
    }

private:
    bool isOwnFolder(const std::string& path) {
        std::vector<std::string_view> parts;
        if (!splitPlain(path, parts) || parts.size() < 3) return SWSafePath::openDirectory(path).valid();
        const size_t keptLength = static_cast<size_t>(parts[parts.size() - 2].data() - path.data()) - 1;
        auto [kept, added] = kept_.try_emplace(path.substr(0, keptLength));
        if (added) kept->second = SWSafePath::openDirectoryTrustingRootLinks(kept->first);
        if (!kept->second) return false;
        SWFileDescriptor between(openat(kept->second.get(), std::string(parts[parts.size() - 2]).c_str(),
                                        O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // A link there is followed only if root's: SWSafePath decides.
        if (!between) return errno == ENOENT ? false : SWSafePath::openDirectory(path).valid();
        SWFileDescriptor folder(openat(between.get(), std::string(parts.back()).c_str(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        return folder.valid();
    }

    // The components of an absolute path without empty, "." or ".." ones.
    static bool splitPlain(std::string_view path, std::vector<std::string_view>& parts) {
        if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
        size_t pos = 1;
        while (pos <= path.size()) {
            size_t slash = path.find('/', pos);
            if (slash == std::string_view::npos) slash = path.size();
            std::string_view part = path.substr(pos, slash - pos);
            if (part.empty() || part == "." || part == "..") return false;
            parts.push_back(part);
            pos = slash + 1;
        }
        return true;
    }

    std::map<std::string, SWFileDescriptor> kept_;
};

// The record without the containers that lead elsewhere (they count as
// missing); nullopt when its bundle does.
std::optional<PlistValue::Dictionary> withOwnFolders(const PlistValue::Dictionary& info, OwnFolderCheck& check) {
    auto path = info.find(kSWAppInfoPathKey);
    if (path == info.end() || !check.leadsToOwnFolder(path->second)) return std::nullopt;
    PlistValue::Dictionary result = info;
    for (const char* key : {kSWAppInfoContainerKey, kSWAppInfoBundleContainerKey}) {
        auto it = result.find(key);
        if (it != result.end() && it->second.isString() && !check.leadsToOwnFolder(it->second)) result.erase(it);
    }
    for (const char* key : {kSWAppInfoGroupDataContainersKey, kSWAppInfoPluginDataContainersKey}) {
        auto it = result.find(key);
        if (it == result.end() || !it->second.isDictionary()) continue;
        auto& containers = it->second.dictionaryValue();
        for (auto entry = containers.begin(); entry != containers.end();) {
            entry = entry->second.isString() && !check.leadsToOwnFolder(entry->second) ? containers.erase(entry)
                                                                                       : std::next(entry);
        }
    }
    return result;
}

// Fills apps with the records whose bundle holds its executable.
void addApps(const SWAppInfoDictionary& records, SWAppType type, std::map<std::string, std::shared_ptr<SWApp>>& apps,
             OwnFolderCheck& check) {
    for (const auto& [key, info] : records) {
        auto path = info.find(kSWAppInfoPathKey);
        auto executable = info.find(kSWAppInfoExecutableKey);
        if (path == info.end() || executable == info.end() || !path->second.isString() ||
            !executable->second.isString())
            continue;
        std::string executablePath =
            NSStringPathAdditions::stringByAppendingPathComponent(path->second.stringValue(), executable->second.stringValue());
        if (!NSFileManager::fileExistsAtPath(executablePath)) continue;
        auto checked = withOwnFolders(info, check);
        if (!checked) continue;
        if (auto app = SWApp::initWithType(type, *checked)) apps[key] = std::move(app);
    }
}

bool foundationAtLeast(double threshold) { return NSFoundationVersionNumber() >= threshold; }

}  // namespace

SWAppList::SWAppList() {
    loadApps();
    checkSystemAppIconValidityInBackground();
}

void SWAppList::loadApps() {
    std::optional<SWAppInfoDictionary> systemInfo, userInfo;
    SWAppListLoad::loadSystemAppInfo(systemInfo, userInfo);
    if (!systemInfo || !userInfo) return;
    OwnFolderCheck check;
    addApps(*userInfo, SWAppTypeUser, userApps_, check);
    addApps(*systemInfo, SWAppTypeSystem, systemApps_, check);
}

std::shared_ptr<SWApp> SWAppList::appWithIdentifier(const std::string& identifier) const {
    if (auto it = userApps_.find(identifier); it != userApps_.end()) return it->second;
    if (auto it = systemApps_.find(identifier); it != systemApps_.end()) return it->second;
    return nullptr;
}

bool SWAppList::isKnownApp(const std::string& identifier) const {
    return userApps_.count(identifier) || systemApps_.count(identifier);
}

SWAppArray SWAppList::appListWithTypeMask(uint64_t typeMask) const { return appListWithTypeMask(typeMask, {}, {}, 0, 0); }

SWAppArray SWAppList::appListWithTypeMask(uint64_t typeMask, uint64_t filterMask) const {
    return appListWithTypeMask(typeMask, {}, {}, filterMask, 0);
}

SWAppArray SWAppList::appListWithTypeMask(uint64_t typeMask, const std::vector<std::string>& includingAppsWithIdentifiers,
                                          const std::vector<std::string>& excludingAppsWithIdentifiers,
                                          uint64_t filterMask, uint64_t exclusionMask) const {
    std::map<std::string, std::shared_ptr<SWApp>> selected;
    if (typeMask & SWAppTypeMaskSystem) {
        for (const auto& [identifier, app] : systemApps_) {
            if ((filterMask & SWAppFilterMaskSystemAppsWithIcon) && !app->hasValidIcon()) continue;
            selected[identifier] = app;
        }
    }
    if (typeMask & SWAppTypeMaskUser) {
        for (const auto& [identifier, app] : userApps_) selected[identifier] = app;
    }
    for (const auto& identifier : includingAppsWithIdentifiers) {
        if (selected.count(identifier)) continue;
        if (auto app = appWithIdentifier(identifier)) selected[identifier] = std::move(app);
    }
    for (const auto& identifier : excludingAppsWithIdentifiers) selected.erase(identifier);
    if (exclusionMask != 0) {
        std::lock_guard<std::mutex> lock(excludedAppsMutex_);
        for (const auto& [identifier, mask] : excludedApps_) {
            if (mask & exclusionMask) selected.erase(identifier);
        }
    }

    SWAppArray result;
    result.reserve(selected.size());
    for (auto& [identifier, app] : selected) {
        if ((filterMask & SWAppFilterMaskNoAppleApps) && hasApplePrefix(identifier)) continue;
        result.push_back(std::move(app));
    }
    // Ordered by display name, compared case-insensitively.
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return NSStringCompare::compare(a->displayName(), b->displayName(), NSStringCompare::CaseInsensitive) < 0;
    });
    return result;
}

std::vector<std::string> SWAppList::pathsForExcludedAppsWithExclusionMask(uint64_t exclusionMask, uint64_t typeMask) const {
    std::vector<std::string> paths;
    for (const auto& [identifier, mask] : allExcludedApps()) {
        if (!(mask & exclusionMask)) continue;
        auto app = appWithIdentifier(identifier);
        if (!app) continue;
        if ((typeMask & SWAppTypeMaskUser) && app->type() == SWAppTypeUser) {
            paths.push_back(app->bundlePath());
            if (app->dataContainer()) paths.push_back(*app->dataContainer());
            if (app->bundleContainer()) paths.push_back(*app->bundleContainer());
            for (const auto* containers : {&app->groupDataContainers(), &app->pluginDataContainers()}) {
                if (!*containers) continue;
                for (const auto& [name, path] : **containers) paths.push_back(path);
            }
        } else if ((typeMask & SWAppTypeMaskSystem) && app->type() == SWAppTypeSystem) {
            paths.push_back(app->bundlePath());
            if (app->dataContainer()) paths.push_back(*app->dataContainer());
        }
    }
    return paths;
}

std::optional<std::string> SWAppList::userAppBundleContainerDir() {
    if (foundationAtLeast(kSWFoundationVersion_iOS_9_2)) return "/var/containers/Bundle/Application";
    if (foundationAtLeast(kSWFoundationVersion_iOS_8_0)) return "/var/mobile/Containers/Bundle/Application";
    return "/var/mobile/Applications";
}

std::optional<std::string> SWAppList::userAppDataContainerDir() {
    if (foundationAtLeast(kSWFoundationVersion_iOS_8_0)) return "/var/mobile/Containers/Data/Application";
    return "/var/mobile/Applications";
}

std::optional<std::string> SWAppList::systemAppBundleContainerDir() { return "/Applications"; }

std::optional<std::string> SWAppList::systemAppDataContainerDir() {
    if (foundationAtLeast(kSWFoundationVersion_iOS_9_2)) return "/var/containers/Data/System";
    return std::nullopt;
}

std::optional<std::string> SWAppList::userGroupDataContainerDir() {
    if (foundationAtLeast(kSWFoundationVersion_iOS_8_0)) return "/var/mobile/Containers/Shared/AppGroup";
    return std::nullopt;
}

std::optional<std::string> SWAppList::systemGroupDataContainerDir() {
    if (foundationAtLeast(kSWFoundationVersion_iOS_9_2)) return "/var/containers/Shared/SystemGroup";
    return std::nullopt;
}

std::optional<std::string> SWAppList::pluginDataContainerDir() {
    if (foundationAtLeast(kSWFoundationVersion_iOS_8_0)) return "/var/mobile/Containers/Data/PluginKitPlugin";
    return std::nullopt;
}

void SWAppList::checkSystemAppIconValidityInBackground() const {
    // The block holds the applications themselves, not the list.
    std::vector<std::shared_ptr<SWApp>> apps;
    apps.reserve(systemApps_.size());
    for (const auto& [identifier, app] : systemApps_) apps.push_back(app);
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [apps = std::move(apps)] {
        for (const auto& app : apps) app->hasValidIcon();
    });
}

std::map<std::string, uint64_t> SWAppList::allExcludedApps() const {
    std::lock_guard<std::mutex> lock(excludedAppsMutex_);
    return excludedApps_;
}

std::vector<std::string> SWAppList::excludedAppsIdentifiers() const {
    std::lock_guard<std::mutex> lock(excludedAppsMutex_);
    std::vector<std::string> identifiers;
    identifiers.reserve(excludedApps_.size());
    for (const auto& [identifier, mask] : excludedApps_) identifiers.push_back(identifier);
    return identifiers;
}

std::map<std::string, uint64_t> SWAppList::excludedAppsWithExclusionMask(uint64_t exclusionMask) const {
    std::lock_guard<std::mutex> lock(excludedAppsMutex_);
    std::map<std::string, uint64_t> result;
    for (const auto& [identifier, mask] : excludedApps_) {
        if (mask & exclusionMask) result.emplace(identifier, mask);
    }
    return result;
}

uint64_t SWAppList::exclusionMaskForApp(const std::string& identifier) const {
    std::lock_guard<std::mutex> lock(excludedAppsMutex_);
    auto it = excludedApps_.find(identifier);
    return it == excludedApps_.end() ? 0 : it->second;
}

bool SWAppList::isAppExcluded(const std::string& identifier) const { return exclusionMaskForApp(identifier) != 0; }

bool SWAppList::isAppExcluded(const std::string& identifier, uint64_t withMask) const {
    return (exclusionMaskForApp(identifier) & withMask) != 0;
}

void SWAppList::setExclusionMask(uint64_t mask, const std::string& forApp) {
    if (!isKnownApp(forApp)) return;
    std::lock_guard<std::mutex> lock(excludedAppsMutex_);
    if (mask == 0) {
        excludedApps_.erase(forApp);
    } else {
        excludedApps_[forApp] = mask;
    }
}

void SWAppList::toggleExclusionMask(uint64_t mask, const std::string& forApp) {
    if (!isKnownApp(forApp)) return;
    // Read and write under one lock, so that two toggles never lose one.
    std::lock_guard<std::mutex> lock(excludedAppsMutex_);
    auto it = excludedApps_.find(forApp);
    uint64_t toggled = (it == excludedApps_.end() ? 0 : it->second) ^ mask;
    if (toggled == 0) {
        if (it != excludedApps_.end()) excludedApps_.erase(it);
    } else {
        excludedApps_[forApp] = toggled;
    }
}

void SWAppList::removeExclusionMaskForApp(const std::string& identifier) {
    std::lock_guard<std::mutex> lock(excludedAppsMutex_);
    excludedApps_.erase(identifier);
}

void SWAppList::removeAllExcludedApps() {
    std::lock_guard<std::mutex> lock(excludedAppsMutex_);
    excludedApps_.clear();
}

void SWAppList::loadDefaults() {
    auto stored = NSUserDefaults::standardUserDefaults().dictionaryForKey(kSWExcludedAppsDefaultsKey);
    if (!stored) return;
    for (const auto& [identifier, value] : *stored) {
        // Anything but a number is not a mask; it is dropped at the next
        // synchronisation like the masks of removed applications.
        if (value.isInteger()) {
            setExclusionMask(static_cast<uint64_t>(value.integerValue()), identifier);
        } else if (value.isReal() && value.realValue() >= 0 && value.realValue() < 0x1p64) {
            // Beyond the range of a mask (or infinite) no value is meant.
            setExclusionMask(static_cast<uint64_t>(value.realValue()), identifier);
        }
    }
}

void SWAppList::writeDefaults() {
    auto excluded = allExcludedApps();
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    if (excluded.empty()) {
        defaults.removeObjectForKey(kSWExcludedAppsDefaultsKey);
        return;
    }
    PlistValue::Dictionary stored;
    for (const auto& [identifier, mask] : excluded) stored.emplace(identifier, PlistValue(mask));
    defaults.setObject(PlistValue(std::move(stored)), kSWExcludedAppsDefaultsKey);
}
