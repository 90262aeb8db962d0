#pragma once
// The catalogue of installed applications: where each bundle lies, where its
// data, group and extension containers lie, what it is called and whether it
// has an icon of its own; and which applications the user has left out of
// which kind of cleaning (the exclusion masks, kept in the standard defaults
// under "excludedApps").
//
// The applications are loaded once, at creation, and never change
// afterwards, so any thread may query them. The exclusion masks change on the
// main thread while a cleaning run reads them on a worker; they are guarded
// by one mutex.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Categories/NSUserDefaults+SWUserDefaultsSync.h"
#include "Model/SWApp.h"

inline constexpr const char* kSWExcludedAppsDefaultsKey = "excludedApps";

using SWAppArray = std::vector<std::shared_ptr<SWApp>>;

class SWAppList : public SWUserDefaultsSync {
public:
    // Loads the applications and starts the background icon check. The
    // exclusion masks arrive when the list is registered with the defaults.
    // A bundle or container is taken only when it is a folder of its own,
    // reached through no symbolic link but root's; a bundle that is not
    // leaves its application out, a container that is not counts as missing.
    SWAppList();
    SWAppList(const SWAppList&) = delete;
    SWAppList& operator=(const SWAppList&) = delete;

    // The user application with the identifier, else the system one.
    std::shared_ptr<SWApp> appWithIdentifier(const std::string& identifier) const;

    SWAppArray appListWithTypeMask(uint64_t typeMask) const;
    SWAppArray appListWithTypeMask(uint64_t typeMask, uint64_t filterMask) const;
    // The applications of the types (a user application replacing a system
    // one of the same identifier), plus the included identifiers whatever
    // their type, less the excluded identifiers and the applications whose
    // exclusion mask shares a bit with exclusionMask, less the filtered
    // ones; ordered by display name, case-insensitively.
    SWAppArray appListWithTypeMask(uint64_t typeMask, const std::vector<std::string>& includingAppsWithIdentifiers,
                                   const std::vector<std::string>& excludingAppsWithIdentifiers, uint64_t filterMask,
                                   uint64_t exclusionMask) const;

    // The bundles and containers of the applications whose exclusion mask
    // shares a bit with exclusionMask (user applications: bundle, data
    // container, bundle container, group and extension containers; system
    // applications: bundle and data container). A path may appear twice.
    std::vector<std::string> pathsForExcludedAppsWithExclusionMask(uint64_t exclusionMask, uint64_t typeMask) const;

    // The container folders of the running system; nullopt where it has none.
    static std::optional<std::string> userAppBundleContainerDir();
    static std::optional<std::string> userAppDataContainerDir();
    static std::optional<std::string> systemAppBundleContainerDir();
    static std::optional<std::string> systemAppDataContainerDir();
    static std::optional<std::string> userGroupDataContainerDir();
    static std::optional<std::string> systemGroupDataContainerDir();
    static std::optional<std::string> pluginDataContainerDir();
    // The container folders that the container manager finds disputed (of
    // every class): the mobile user moved their metadata to another of its
    // folders, or two of them name one identifier. Their applications still
    // name them, but no step cleans them and the file-type search leaves
    // them alone. Empty below iOS 8, whose folders have no metadata.
    static std::vector<std::string> disputedContainerPaths();

    // Finds each system application's icon state on the high-priority
    // global queue, so that queries filtering by icon find it known.
    void checkSystemAppIconValidityInBackground() const;

    // Exclusion masks. allExcludedApps answers a copy: the dictionary itself
    // changes under other threads.
    std::map<std::string, uint64_t> allExcludedApps() const;
    std::vector<std::string> excludedAppsIdentifiers() const;
    std::map<std::string, uint64_t> excludedAppsWithExclusionMask(uint64_t exclusionMask) const;
    uint64_t exclusionMaskForApp(const std::string& identifier) const;
    bool isAppExcluded(const std::string& identifier) const;
    bool isAppExcluded(const std::string& identifier, uint64_t withMask) const;
    // Only identifiers of installed applications are kept; a mask of 0
    // removes the entry.
    void setExclusionMask(uint64_t mask, const std::string& forApp);
    void toggleExclusionMask(uint64_t mask, const std::string& forApp);
    void removeExclusionMaskForApp(const std::string& identifier);
    void removeAllExcludedApps();

    // SWUserDefaultsSync: the masks from and to the standard defaults.
    void loadDefaults() override;
    void writeDefaults() override;

    const std::map<std::string, std::shared_ptr<SWApp>>& userApps() const { return userApps_; }
    const std::map<std::string, std::shared_ptr<SWApp>>& systemApps() const { return systemApps_; }

private:
    void loadApps();
    bool isKnownApp(const std::string& identifier) const;

    std::map<std::string, std::shared_ptr<SWApp>> userApps_;
    std::map<std::string, std::shared_ptr<SWApp>> systemApps_;

    mutable std::mutex excludedAppsMutex_;
    std::map<std::string, uint64_t> excludedApps_;  // never holds 0
};
