#include "Model/SWAppList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <unordered_set>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSStringCompare.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"
#include "MobileContainerManager/MCMContainer.h"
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
// two levels below are opened from it in one step through no link at all.
// A folder between that many paths share ("Data/Application" for every data
// container) is opened that way and listed once: its real folders (never
// links) are the containers it holds. Anything else (a link below the kept
// folder, "." or "..", doubled slashes) is resolved from "/" as SWSafePath
// resolves every path. A folder found to be its own, and the one holding it
// when both levels were opened without links (the bundle container, or the
// old layout's application folder, that holds the bundle), is known for the
// rest of the load, so a group's container shared by many applications and
// the folder around each bundle cost nothing more.
class OwnFolderCheck {
public:
    bool leadsToOwnFolder(const PlistValue& path) {
        return path.isString() && isOwnFolder(path.stringValue(), nullptr);
    }

    // Whether the bundle at the path is a folder of its own in which the
    // executable is found (as a path, links followed as anywhere else).
    bool holdsExecutable(const std::string& bundlePath, const std::string& executable) {
        std::string executablePath = NSStringPathAdditions::stringByAppendingPathComponent(bundlePath, executable);
        SWFileDescriptor bundle;
        if (!isOwnFolder(bundlePath, &bundle)) return false;
        const size_t length = bundlePath.size();
        if (bundle && executablePath.size() > length + 1 && executablePath.compare(0, length, bundlePath) == 0 &&
            executablePath[length] == '/') {
            // The bundle was reached through no link but root's: its
            // descriptor stands for its path.
            struct stat st;
            return fstatat(bundle.get(), executablePath.c_str() + length + 1, &st, 0) == 0;
        }
        return NSFileManager::fileExistsAtPath(executablePath);
    }

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };
    using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

    // A folder below a kept one that paths lead through.
    struct Between {
        unsigned uses = 0;
        bool listed = false;
        bool unlisted = false;  // not to be listed: a link, or no folder
        NameSet folders;        // its real folders, once listed
    };
    struct Kept {
        SWFileDescriptor fd;
        std::map<std::string, Between, std::less<>> betweens;
    };
    // Folders between seen more often than once are listed; a kept folder
    // whose paths each pass a folder of their own (the bundle containers)
    // stops counting after a few.
    static constexpr size_t kTrackedBetweens = 8;

    // Opened receives the folder when it was opened here.
    bool isOwnFolder(const std::string& path, SWFileDescriptor* opened) {
        if (known_.count(path)) return true;
        size_t keptEnd = 0, parentEnd = 0;
        if (!lastTwoSlashesOfPlain(path, keptEnd, parentEnd)) return SWSafePath::openDirectory(path).valid();
        auto kept = kept_.find(std::string_view(path.data(), keptEnd));
        if (kept == kept_.end()) {
            std::string keptPath = path.substr(0, keptEnd);
            Kept opening;
            opening.fd = SWSafePath::openDirectoryTrustingRootLinks(keptPath);
            kept = kept_.emplace(std::move(keptPath), std::move(opening)).first;
        }
        if (!kept->second.fd) return false;
        if (const Between* between = listedBetween(kept->second, path, keptEnd, parentEnd)) {
            return between->folders.count(std::string_view(path).substr(parentEnd + 1)) != 0;
        }
        if (SWFileDescriptor folder = SWSafePath::openDirectoryBeneath(kept->second.fd.get(), path.c_str() + keptEnd + 1)) {
            // Both levels below the kept folder are real folders.
            known_.insert(path);
            known_.emplace(path, 0, parentEnd);
            if (opened) *opened = std::move(folder);
            return true;
        }
        // A link there is followed only if root's: SWSafePath decides.
        if (errno == ENOENT || !SWSafePath::openDirectory(path).valid()) return false;
        known_.insert(path);
        return true;
    }

    // The listing of the folder between the kept one and the path's last
    // component, when paths lead through it often enough to list it and it
    // is a real folder.
    const Between* listedBetween(Kept& kept, const std::string& path, size_t keptEnd, size_t parentEnd) {
        std::string_view name(path.data() + keptEnd + 1, parentEnd - keptEnd - 1);
        auto it = kept.betweens.find(name);
        if (it == kept.betweens.end()) {
            if (kept.betweens.size() >= kTrackedBetweens) return nullptr;
            it = kept.betweens.emplace(std::string(name), Between()).first;
        }
        Between& between = it->second;
        if (between.listed) return &between;
        if (between.unlisted || ++between.uses < 2) return nullptr;
        // Reached through a link, or gone: each path is resolved on its own.
        between.unlisted = true;
        SWFileDescriptor folder = SWSafePath::openDirectoryBeneath(kept.fd.get(), it->first.c_str());
        if (!folder) return nullptr;
        SWFileDescriptor readable(openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        SWDirectoryListing listing;
        if (!readable || !listing.read(readable.get())) return nullptr;
        for (size_t i = 0; i < listing.size(); ++i) {
            bool isFolder = listing.type(i) == DT_DIR;
            if (listing.type(i) == DT_UNKNOWN) {
                struct stat st;
                isFolder = fstatat(readable.get(), listing.name(i), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
            if (isFolder) between.folders.emplace(listing.name(i));
        }
        between.unlisted = false;
        between.listed = true;
        return &between;
    }

    // For an absolute path of at least three components, none of them empty,
    // "." or "..": where the last two begin (the slashes before them).
    static bool lastTwoSlashesOfPlain(std::string_view path, size_t& keptEnd, size_t& parentEnd) {
        if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
        size_t slashes[3] = {0, 0, 0};
        size_t count = 0;
        size_t pos = 1;
        while (pos <= path.size()) {
            size_t slash = path.find('/', pos);
            if (slash == std::string_view::npos) slash = path.size();
            std::string_view part = path.substr(pos, slash - pos);
            if (part.empty() || part == "." || part == "..") return false;
            slashes[0] = slashes[1];
            slashes[1] = slashes[2];
            slashes[2] = pos - 1;
            ++count;
            pos = slash + 1;
        }
        if (count < 3) return false;
        keptEnd = slashes[1];
        parentEnd = slashes[2];
        return true;
    }

    std::map<std::string, Kept, std::less<>> kept_;
    NameSet known_;
};

// The record without the containers that lead elsewhere (they count as
// missing); nullopt when its bundle does.
std::optional<PlistValue::Dictionary> withOwnFolders(PlistValue::Dictionary info, OwnFolderCheck& check) {
    auto path = info.find(kSWAppInfoPathKey);
    if (path == info.end() || !check.leadsToOwnFolder(path->second)) return std::nullopt;
    for (const char* key : {kSWAppInfoContainerKey, kSWAppInfoBundleContainerKey}) {
        auto it = info.find(key);
        if (it != info.end() && it->second.isString() && !check.leadsToOwnFolder(it->second)) info.erase(it);
    }
    for (const char* key : {kSWAppInfoGroupDataContainersKey, kSWAppInfoPluginDataContainersKey}) {
        auto it = info.find(key);
        if (it == info.end() || !it->second.isDictionary()) continue;
        auto& containers = it->second.dictionaryValue();
        for (auto entry = containers.begin(); entry != containers.end();) {
            entry = entry->second.isString() && !check.leadsToOwnFolder(entry->second) ? containers.erase(entry)
                                                                                       : std::next(entry);
        }
    }
    return info;
}

// Fills apps with the records whose bundle holds its executable.
void addApps(SWAppInfoDictionary&& records, SWAppType type, std::map<std::string, std::shared_ptr<SWApp>>& apps,
             OwnFolderCheck& check) {
    for (auto& [key, info] : records) {
        auto path = info.find(kSWAppInfoPathKey);
        auto executable = info.find(kSWAppInfoExecutableKey);
        if (path == info.end() || executable == info.end() || !path->second.isString() ||
            !executable->second.isString())
            continue;
        if (!check.holdsExecutable(path->second.stringValue(), executable->second.stringValue())) continue;
        auto checked = withOwnFolders(std::move(info), check);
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
    addApps(std::move(*userInfo), SWAppTypeUser, userApps_, check);
    addApps(std::move(*systemInfo), SWAppTypeSystem, systemApps_, check);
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

std::vector<std::string> SWAppList::disputedContainerPaths() {
    std::vector<std::string> paths;
    if (!foundationAtLeast(kSWFoundationVersion_iOS_8_0)) return paths;
    for (MCMContainerClass containerClass :
         {MCMContainerClass::AppData, MCMContainerClass::PluginKitPluginData, MCMContainerClass::SharedData,
          MCMContainerClass::SystemData, MCMContainerClass::SharedSystemData}) {
        auto disputed = MCMContainer::disputedContainersOfClass(containerClass);
        paths.insert(paths.end(), disputed.begin(), disputed.end());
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
