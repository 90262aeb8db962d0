#pragma once
// Ties every installed package to what the user sees of it: the application
// it installed, its add-ons and its preference bundle, with a name and an
// icon for each (SWPackageInfo). The add-on and preference-bundle screens
// show package names and icons and switch an add-on's dependencies and
// dependants with it; the preference-file list names files after their
// packages.
//
// One workspace lives for the whole process. It loads everything once, on
// the high-priority global queue, with one owner lookup for every path of
// interest; there is no reload, so packages installed later are seen by the
// next process only.
//
// Threads: the constructor puts the workspace into its loading state before
// it returns, so every accessor called from then on (on any thread) waits
// until the worker has finished, then answers under the workspace's mutex.
// The worker itself uses the unlocked twins only and never waits for the
// main queue. Whatever way the worker ends (an exception included) it
// releases the waiting accessors; destroying the workspace waits for it.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Model/Items/Togglable/SWCSAddonList.h"
#include "Model/Items/Togglable/SWPreferenceBundleList.h"
#include "Model/Packages/SWPackageInfo.h"
#include "Model/Packages/SWPackageList.h"
#include "Model/SWAppList.h"

using SWPackageInfoDictionary = std::map<std::string, std::shared_ptr<SWPackageInfo>>;

class SWPackageWorkspace {
public:
    // Keeps the application list and starts the aggregation.
    explicit SWPackageWorkspace(std::shared_ptr<SWAppList> appList);
    // For tests: hook runs on the worker's thread before it reads anything,
    // so a test can hold the worker there, or make it fail.
    SWPackageWorkspace(std::shared_ptr<SWAppList> appList, std::function<void()> workerHook);
    // Waits for a worker still running.
    ~SWPackageWorkspace();
    SWPackageWorkspace(const SWPackageWorkspace&) = delete;
    SWPackageWorkspace& operator=(const SWPackageWorkspace&) = delete;

    // Whether an aggregation has run to its end.
    bool finishedLoading() const;
    const std::shared_ptr<SWAppList>& appList() const { return appList_; }

    // These wait until the aggregation has ended, then answer the object
    // (made on the first access).
    std::shared_ptr<SWCSAddonList> CSAddonList();
    std::shared_ptr<SWPreferenceBundleList> prefBundleList();
    std::shared_ptr<SWPackageList> packageList();
    // Every installed package's information, by identifier.
    SWPackageInfoDictionary packageInfoByPkgId();

    // The information of the package, or nullptr.
    std::shared_ptr<SWPackageInfo> infoForPackageWithIdentifier(const std::string& identifier);
    // The add-ons of every package in the package's recursive dependencies
    // (dependants), in that order; empty for an unknown package.
    SWCSAddonArray dependenciesForPkgId(const std::string& identifier);
    SWCSAddonArray dependantsForPkgId(const std::string& identifier);

    // Starts the aggregation unless one has finished or is running.
    void aggregateInBackground();

private:
    // What the worker shares with the workspace. The worker holds it too,
    // so that releasing the waiting threads (the last thing it does) never
    // touches a workspace that its destructor has already let go.
    struct LoadState {
        std::mutex mutex;  // guards loading and the workspace's objects
        std::condition_variable loaded;
        bool loading = false;
        std::atomic<bool> finished{false};
    };

    // The unlocked twins: make the object on the first access.
    std::shared_ptr<SWCSAddonList> CSAddonList_noLock();
    std::shared_ptr<SWPreferenceBundleList> prefBundleList_noLock();
    std::shared_ptr<SWPackageList> packageList_noLock();
    SWPackageInfoDictionary& packageInfoByPkgId_noLock();

    // Waits while the worker runs; answers the lock, held.
    std::unique_lock<std::mutex> lockLoaded();
    void startWorker();
    void aggregate();
    SWCSAddonArray addonsOfPackages(const std::string& identifier, SWPackageArray (SWPackage::*walk)() const);

    const std::shared_ptr<SWAppList> appList_;
    const std::function<void()> workerHook_;
    const std::shared_ptr<LoadState> state_ = std::make_shared<LoadState>();

    std::shared_ptr<SWCSAddonList> CSAddonList_;
    std::shared_ptr<SWPreferenceBundleList> prefBundleList_;
    std::shared_ptr<SWPackageList> packageList_;
    std::optional<SWPackageInfoDictionary> packageInfoByPkgId_;
};
