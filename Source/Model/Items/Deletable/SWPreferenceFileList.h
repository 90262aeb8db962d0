#pragma once
// The preference files the user may delete: the ".plist" files directly in
// the mobile user's and root's preference folders, but not the system's
// ("com.apple" anywhere in the name), Google's ("com.google." at the start)
// or the names of excludedPreferenceFiles, and Activator's settings file in
// the mobile user's caches. Only regular files and links are preference
// files (a link is removed as a link); a folder named "x.plist" is none.
// Kept sorted by title (case-insensitive).
//
// Each file is named after its owner: the application of that identifier
// (with its icon), else the package, through the package workspace, which
// the first load waits for. The owner is the file name without extension,
// or for the files of knownPreferenceFiles the identifier given there.
//
// From iOS 8 the preferences daemon caches preferences: after a deletion it
// is restarted, two seconds after the last of a burst of deletions (a timer
// on the main run loop), and the delegate is told when the restart starts
// and ends. Where no touch interface runs (the terminal, the command line)
// nothing turns the main run loop, so there the restart runs at once.
//
// Main thread only.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Model/Items/Deletable/SWDeletableItemList.h"
#include "Model/Items/Deletable/SWPrefDaemonReloadDelegate.h"
#include "Model/Items/Deletable/SWPreferenceFile.h"

class NSTimer;
class SWAppList;
class SWPackageWorkspace;

inline constexpr const char* kSWMobilePreferencesFolder = "/var/mobile/Library/Preferences";
inline constexpr const char* kSWRootPreferencesFolder = "/var/root/Library/Preferences";
inline constexpr const char* kSWActivatorSettingsPath = "/var/mobile/Library/Caches/libactivator.plist";

class SWPreferenceFileList : public SWDeletableItemList {
public:
    // Seconds from the last deletion to the daemon's restart.
    static constexpr double kPrefDaemonReloadDelay = 2;

    // Both are required (NSException "Invalid parameter not satisfying:
    // appList && packageWorkspace").
    SWPreferenceFileList(std::shared_ptr<SWAppList> appList, std::shared_ptr<SWPackageWorkspace> packageWorkspace);
    ~SWPreferenceFileList() override;
    SWPreferenceFileList(const SWPreferenceFileList&) = delete;
    SWPreferenceFileList& operator=(const SWPreferenceFileList&) = delete;

    std::vector<std::shared_ptr<SWDeletableItem>> allItems() override;
    NSUInteger numberOfItems() override;
    std::shared_ptr<SWDeletableItem> itemAtIndex(NSUInteger index) override;
    // Removes the file and, once it is gone, arranges the daemon's restart
    // and takes the item out of the list.
    bool deleteItemAtIndex(NSUInteger index) override;
    void reloadItems() override;

    // Filled on first access.
    const std::vector<std::shared_ptr<SWPreferenceFile>>& preferenceFiles();
    // File name to the identifier of its owner, for files whose name does
    // not spell it.
    static const std::map<std::string, std::string>& knownPreferenceFiles();
    // File names never listed.
    static const std::set<std::string>& excludedPreferenceFiles();
    // Whether a file of that name in a preference folder is listed (by its
    // name alone).
    static bool isListedName(const std::string& name);

    const std::shared_ptr<SWAppList>& appList() const { return appList_; }
    const std::shared_ptr<SWPackageWorkspace>& packageWorkspace() const { return packageWorkspace_; }

    // Not owned: held weakly.
    std::shared_ptr<SWPrefDaemonReloadDelegate> prefDaemonReloadDelegate() const {
        return prefDaemonReloadDelegate_.lock();
    }
    void setPrefDaemonReloadDelegate(const std::shared_ptr<SWPrefDaemonReloadDelegate>& delegate) {
        prefDaemonReloadDelegate_ = delegate;
    }

    // Whether the running system needs the daemon restarted after a deletion.
    bool shouldReloadPrefDaemon() const;
    // Restarts the daemon, telling the delegate; nothing when no restart is
    // needed.
    void reloadPrefDaemon();
    // Whether a delayed restart is waiting.
    bool prefDaemonReloadIsPending() const;

    // Names the file after its owner.
    void configurePreferenceFile(SWPreferenceFile& file);
    // Inserts after the files whose titles sort before or equal to its own.
    void addPreferenceFile(std::shared_ptr<SWPreferenceFile> file);

private:
    void scheduleDelayedReload();
    void cancelDelayedReload();

    const std::shared_ptr<SWAppList> appList_;
    const std::shared_ptr<SWPackageWorkspace> packageWorkspace_;
    std::weak_ptr<SWPrefDaemonReloadDelegate> prefDaemonReloadDelegate_;
    bool loaded_ = false;
    std::vector<std::shared_ptr<SWPreferenceFile>> preferenceFiles_;
    std::weak_ptr<NSTimer> pendingReload_;
};
