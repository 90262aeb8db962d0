/*
 * Builds, on a background queue, one SWPackageInfo per installed package, pairing it with the
 * system application, preference bundle and add-ons whose files it owns. The constructor starts
 * the worker; a shared LoadState holds the mutex, the condition variable and the loading and
 * finished flags. Every locked accessor waits on that state, then reads the lazily made objects
 * under the mutex. The worker reaches the same objects through the _noLock twins only, and a guard
 * object clears loading and wakes the waiters however the worker ends.
 */
#include "Model/Packages/SWPackageWorkspace.h"

#include <exception>
#include <unordered_map>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSFileManager.h"
#include "Services/SWLogger.h"

SWPackageWorkspace::SWPackageWorkspace(std::shared_ptr<SWAppList> appList)
    : SWPackageWorkspace(std::move(appList), nullptr) {}

SWPackageWorkspace::SWPackageWorkspace(std::shared_ptr<SWAppList> appList, std::function<void()> workerHook)
    : appList_(std::move(appList)), workerHook_(std::move(workerHook)) {
    // If startWorker throws, the exception leaves the constructor after loading has been cleared,
    // so no half-built workspace is destroyed by this destructor.
    aggregateInBackground();
}

SWPackageWorkspace::~SWPackageWorkspace() {
    // The worker uses this object until it releases the waiting threads.
    std::unique_lock lock(state_->mutex);
    // The worker's own copy of state_ keeps the mutex and condition variable alive until its last
    // notify, even after this destructor returns.
    state_->loaded.wait(lock, [&] { return !state_->loading; });
}

// An atomic read with no lock and no wait: false while the worker runs and also after a run that
// threw.
bool SWPackageWorkspace::finishedLoading() const { return state_->finished.load(); }

std::unique_lock<std::mutex> SWPackageWorkspace::lockLoaded() {
    std::unique_lock lock(state_->mutex);
    // The predicate form also covers spurious wake-ups; when no worker was started, loading is
    // false and this returns at once.
    state_->loaded.wait(lock, [&] { return !state_->loading; });
    return lock;
}

// ---- accessors ---------------------------------------------------------------------

std::shared_ptr<SWCSAddonList> SWPackageWorkspace::CSAddonList() {
    // The lock lives until the result is built, so the twin's lazy creation also happens under the
    // mutex.
    auto lock = lockLoaded();
    return CSAddonList_noLock();
}

std::shared_ptr<SWPreferenceBundleList> SWPackageWorkspace::prefBundleList() {
    auto lock = lockLoaded();
    return prefBundleList_noLock();
}

std::shared_ptr<SWPackageList> SWPackageWorkspace::packageList() {
    auto lock = lockLoaded();
    return packageList_noLock();
}

SWPackageInfoDictionary SWPackageWorkspace::packageInfoByPkgId() {
    auto lock = lockLoaded();
    // Answers a copy of the map made under the lock; the SWPackageInfo objects in it are shared,
    // not copied.
    return packageInfoByPkgId_noLock();
}

std::shared_ptr<SWCSAddonList> SWPackageWorkspace::CSAddonList_noLock() {
    if (!CSAddonList_) CSAddonList_ = std::make_shared<SWCSAddonList>();
    return CSAddonList_;
}

std::shared_ptr<SWPreferenceBundleList> SWPackageWorkspace::prefBundleList_noLock() {
    if (!prefBundleList_) prefBundleList_ = std::make_shared<SWPreferenceBundleList>();
    return prefBundleList_;
}

std::shared_ptr<SWPackageList> SWPackageWorkspace::packageList_noLock() {
    if (!packageList_) packageList_ = std::make_shared<SWPackageList>();
    return packageList_;
}

SWPackageInfoDictionary& SWPackageWorkspace::packageInfoByPkgId_noLock() {
    // After a failed aggregation, or when read before one stored its result, an empty map is made
    // here and kept.
    if (!packageInfoByPkgId_) packageInfoByPkgId_.emplace();
    return *packageInfoByPkgId_;
}

std::shared_ptr<SWPackageInfo> SWPackageWorkspace::infoForPackageWithIdentifier(const std::string& identifier) {
    auto lock = lockLoaded();
    const SWPackageInfoDictionary& infos = packageInfoByPkgId_noLock();
    auto found = infos.find(identifier);
    return found == infos.end() ? nullptr : found->second;
}

SWCSAddonArray SWPackageWorkspace::dependenciesForPkgId(const std::string& identifier) {
    return addonsOfPackages(identifier, &SWPackage::recursiveDependencies);
}

SWCSAddonArray SWPackageWorkspace::dependantsForPkgId(const std::string& identifier) {
    return addonsOfPackages(identifier, &SWPackage::recursiveDependants);
}

// walk selects the traversal. For example, if the package's walk yields [b, c], b's add-ons come
// first, then c's; a package in the walk that has no entry in the map is skipped.
SWCSAddonArray SWPackageWorkspace::addonsOfPackages(const std::string& identifier,
                                                    SWPackageArray (SWPackage::*walk)() const) {
    auto lock = lockLoaded();
    const SWPackageInfoDictionary& infos = packageInfoByPkgId_noLock();
    auto start = infos.find(identifier);
    if (start == infos.end()) return {};
    SWCSAddonArray addons;
    for (const auto& package : (*start->second->package().*walk)()) {
        auto info = infos.find(package->identifier());
        if (info == infos.end()) continue;
        const SWCSAddonArray& own = info->second->CSAddons();
        addons.insert(addons.end(), own.begin(), own.end());
    }
    return addons;
}

// ---- aggregation -------------------------------------------------------------------

void SWPackageWorkspace::aggregateInBackground() {
    {
        std::lock_guard lock(state_->mutex);
        // A second worker beside a running one would fill the same objects.
        if (state_->finished.load() || state_->loading) return;
        state_->loading = true;
    }
    try {
        startWorker();
    } catch (...) {
        // No worker: nobody else would ever wake the waiting threads.
        std::lock_guard lock(state_->mutex);
        state_->loading = false;
        state_->loaded.notify_all();
        // Rethrows to the caller only after the waiters have been released.
        throw;
    }
}

void SWPackageWorkspace::startWorker() {
    // Releases the waiting threads however the worker ends; holds the
    // shared state, not the workspace, so it may run after the destructor
    // has stopped waiting.
    struct Release {
        std::shared_ptr<LoadState> state;
        bool finished = false;
        ~Release() {
            std::lock_guard lock(state->mutex);
            if (finished) state->finished.store(true);
            state->loading = false;
            // Told under the lock: once the lock is free the destructor may
            // go on, and the workspace with it.
            state->loaded.notify_all();
        }
    };
    // Capturing this is sound only because the destructor waits until Release clears loading.
    // Release is made first, so its destructor runs last, after the try block and any catch.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [this, state = state_] {
        Release release{state};
        try {
            if (workerHook_) workerHook_();
            aggregate();
            // Set only when aggregate returns normally; an exception leaves finished false.
            release.finished = true;
        } catch (const std::exception& exception) {
            SWLogger::error().logf("The package workspace could not load the packages: {}\n", exception.what());
        } catch (...) {
            SWLogger::error().log("The package workspace could not load the packages.\n");
        }
    });
}

void SWPackageWorkspace::aggregate() {
    // Packages install their applications into the system applications'
    // folder.
    const SWAppArray apps = appList_ ? appList_->appListWithTypeMask(SWAppTypeMaskSystem) : SWAppArray{};

    std::vector<std::shared_ptr<SWCSAddon>> addons;
    // Items of the add-on list that are not SWCSAddon are skipped.
    for (const auto& [key, item] : CSAddonList_noLock()->protectedItems())
        if (auto addon = std::dynamic_pointer_cast<SWCSAddon>(item)) addons.push_back(std::move(addon));

    std::vector<std::shared_ptr<SWPreferenceBundle>> bundles;
    // The preference list has two levels: groups of type SWTogglableItemList, each holding the
    // bundles; anything else at either level is skipped.
    for (const auto& [groupKey, groupItem] : prefBundleList_noLock()->protectedItems()) {
        auto group = std::dynamic_pointer_cast<SWTogglableItemList>(groupItem);
        if (!group) continue;
        for (const auto& [key, item] : group->protectedItems())
            if (auto bundle = std::dynamic_pointer_cast<SWPreferenceBundle>(item)) bundles.push_back(std::move(bundle));
    }

    // Every path to look up, in one owner lookup. A package may have
    // installed an add-on into any of the add-on folders, which often lead
    // to one folder through links, so each add-on is asked for under all
    // three.
    const std::vector<std::string>& addonsDirs = SWCSAddonList::addonsDirs();
    std::vector<std::string> paths;
    // For example, 2 applications, 3 add-ons, 3 add-on folders and 1 bundle reserve 2 + 9 + 1 = 12
    // paths.
    paths.reserve(apps.size() + addons.size() * addonsDirs.size() + bundles.size());
    for (const auto& app : apps) paths.push_back(app->bundlePath());
    std::vector<std::vector<std::string>> addonPaths;
    addonPaths.reserve(addons.size());
    for (const auto& addon : addons) {
        // Only the file name of the enabled path is kept. An add-on at D/x.dylib with folders A
        // and B is asked for as A/x.dylib and B/x.dylib.
        const std::string fileName = NSStringPathAdditions::lastPathComponent(addon->enabledPath());
        // addonPaths[i] belongs to addons[i]; the loop further down relies on this index match.
        std::vector<std::string>& candidates = addonPaths.emplace_back();
        for (const auto& dir : addonsDirs) candidates.push_back(NSStringPathAdditions::stringByAppendingPathComponent(dir, fileName));
        paths.insert(paths.end(), candidates.begin(), candidates.end());
    }
    for (const auto& bundle : bundles) paths.push_back(bundle->enabledPath());

    std::shared_ptr<SWPackageList> packages = packageList_noLock();
    // An empty path list skips the lookup. A lookup that answers nullopt leaves every item without
    // an owner, yet every package still gets an info below.
    const SWPackageOwners owners = paths.empty() ? SWPackageOwners{} : packages->packagesForFilesAtPaths(paths).value_or(SWPackageOwners{});
    auto firstOwner = [&](const std::string& path) -> std::shared_ptr<SWPackage> {
        auto found = owners.find(path);
        // When several packages claim one path, the first one listed wins.
        return found == owners.end() || found->second.empty() ? nullptr : found->second.front();
    };

    std::unordered_map<std::string, std::shared_ptr<SWApp>> appByPackage;
    for (const auto& app : apps)
        if (auto owner = firstOwner(app->bundlePath())) appByPackage[owner->identifier()] = app;

    std::unordered_map<std::string, std::shared_ptr<SWPreferenceBundle>> bundleByPackage;
    for (const auto& bundle : bundles) {
        auto owner = firstOwner(bundle->enabledPath());
        if (!owner) continue;
        // The owner is set even on a bundle that is not for the current system version; only the
        // info mapping is limited to current ones.
        bundle->setPackage(owner);
        // A later bundle of the same package replaces an earlier one.
        if (bundle->isForCurrentiOSVersion()) bundleByPackage[owner->identifier()] = bundle;
    }

    std::unordered_map<std::string, SWCSAddonArray> addonsByPackage;
    for (size_t i = 0; i < addons.size(); ++i) {
        std::shared_ptr<SWPackage> owner;
        for (const auto& candidate : addonPaths[i])
            if ((owner = firstOwner(candidate))) break;
        if (!owner) continue;
        const auto& addon = addons[i];
        addon->setPackage(owner);
        // The add-on keeps its own title when the package has no name or an empty one.
        if (auto name = owner->name(); name && !name->empty()) addon->setTitle(*name);
        addonsByPackage[owner->identifier()].push_back(addon);
    }

    SWPackageInfoDictionary infos;
    for (const auto& [identifier, package] : packages->allPackages()) {
        auto take = [&id = identifier](auto& map) {
            auto found = map.find(id);
            // A missing entry gives a default value (nullptr or an empty array); a found one is
            // moved out of the map.
            return found == map.end() ? typename std::decay_t<decltype(map)>::mapped_type{} : std::move(found->second);
        };
        auto info = std::make_shared<SWPackageInfo>(package, take(appByPackage), take(bundleByPackage),
                                                    take(addonsByPackage));
        // One icon URL is handed to the package, its bundle and each of its add-ons, so all of
        // them show the same icon.
        std::optional<NSURL> icon = info->iconURL();
        package->setIconURL(icon);
        if (const auto& bundle = info->preferenceBundle()) bundle->setIconURL(icon);
        for (const auto& addon : info->CSAddons()) addon->setIconURL(icon);
        infos.emplace(identifier, std::move(info));
    }
    // The whole map is replaced at the end. Items owned by an identifier missing from allPackages
    // have their package set, but they are in no info.
    packageInfoByPkgId_noLock() = std::move(infos);
}
