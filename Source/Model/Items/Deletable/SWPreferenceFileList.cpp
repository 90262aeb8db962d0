/*
 * Lists the preference files in two preference folders plus Activator's settings file, titles each
 * after the app or package that owns it, and deletes them. After a deletion it restarts the
 * preferences daemon when the system needs that. preferenceFiles loads the list on first access,
 * so every accessor and deleteItemAtIndex see a filled list. configurePreferenceFile runs before
 * insertion because insertByTitle places each file by the title it has at that moment. A deletion
 * restarts the daemon at once, or under a touch interface arms a single main-run-loop timer, held
 * weakly in pendingReload_.
 */
#include "Model/Items/Deletable/SWPreferenceFileList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "Categories/NSURL+SWImageCache.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Model/SWAppList.h"
#include "Services/UIDevice+Actions.h"
#include "UIKit/UIApplication.h"

using namespace NSStringPathAdditions;

namespace {

constexpr std::string_view kPlistExtension = ".plist";

// Whether the entry is a regular file or a link: what a preference file
// may be. A link is listed and removed as a link; its target is never read.
bool isFileOrLink(int dirFd, const char* name, unsigned char type) {
    // The listing's d_type settles most entries; DT_UNKNOWN falls back to fstatat without
    // following links, so a link is judged as a link.
    if (type == DT_REG || type == DT_LNK) return true;
    if (type != DT_UNKNOWN) return false;
    struct stat st;
    return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
}

// The names of the preference files in the folder, in name order.
std::vector<std::string> preferenceFileNames(const std::string& folder) {
    std::vector<std::string> names;
    SWFileDescriptor fd = SWSafePath::openDirectory(folder);
    SWDirectoryListing listing;
    // A folder that cannot be opened or read yields no names rather than an error.
    if (!fd || !listing.read(fd.get())) return names;
    for (size_t i = 0; i < listing.size(); ++i) {
        const char* name = listing.name(i);
        if (SWPreferenceFileList::isListedName(name) && isFileOrLink(fd.get(), name, listing.type(i)))
            names.emplace_back(name);
    }
    // Name order fixes the insertion order, and insertByTitle inserts after equal titles, so files
    // with equal titles stay in name order.
    std::sort(names.begin(), names.end());
    return names;
}

bool holdsFileOrLink(const std::string& path) {
    std::string name;
    SWFileDescriptor parent = SWSafePath::openParent(path, name);
    // DT_UNKNOWN forces the fstatat check.
    return parent && isFileOrLink(parent.get(), name.c_str(), DT_UNKNOWN);
}

// Whether a touch interface turns the main run loop: it shows windows. The
// terminal and the command line make none.
bool touchInterfaceRuns() { return !UIApplication::sharedApplication().windows().empty(); }

}  // namespace

SWPreferenceFileList::SWPreferenceFileList(std::shared_ptr<SWAppList> appList,
                                           std::shared_ptr<SWPackageWorkspace> packageWorkspace)
    : appList_(std::move(appList)), packageWorkspace_(std::move(packageWorkspace)) {
    if (!appList_ || !packageWorkspace_)
        throw NSException(NSInternalInconsistencyException,
                          "Invalid parameter not satisfying: appList && packageWorkspace");
}

// Cancels any pending timer, since its block refers to this list.
SWPreferenceFileList::~SWPreferenceFileList() { cancelDelayedReload(); }

const std::map<std::string, std::string>& SWPreferenceFileList::knownPreferenceFiles() {
    // Allocated once and never freed, so the table stays valid during static destruction.
    static const auto* known = new std::map<std::string, std::string>{
        {"com.flipswitch.autolock.plist", "com.a3tweaks.flipswitch"},
        {"com.anemoneteam.anemone.plist", "com.anemonetheming.anemone"},
        {"com.anemoneteam.anemoneordering.plist", "com.anemonetheming.anemone"},
        {"jp.ashikase.crashreporter.scanner.plist", "crash-reporter"},
        {"com.saurik.WinterBoard.plist", "winterboard"},
        {"com.rbt.batteryLife.plist", "com.rbt.batterylife"},
    };
    return *known;
}

const std::set<std::string>& SWPreferenceFileList::excludedPreferenceFiles() {
    static const auto* excluded = new std::set<std::string>{
        ".GlobalPreferences.plist",
        "${PRODUCT_NAME}.plist",
        "addaily.plist",
        "DownloadsCache.plist",
        "DTPower.plist",
        "kbd.plist",
        "kNPProgressTrackerDomain.plist",
        "mediaremoted.plist",
        "nfcd.plist",
        "RadioSyncOverridePlaybackTimeoutDictionary.plist",
        "SafariCloudHistoryPushAgent.plist",
        "TVRemoteConnectionService.plist",
        "UITextInputContextIdentifiers.plist",
    };
    return *excluded;
}

bool SWPreferenceFileList::isListedName(const std::string& name) {
    // For example, "com.apple.x.plist" and "org.com.apple.plist" are both left out, while
    // "com.google." excludes a name only at its start.
    return name.ends_with(kPlistExtension) && name.find("com.apple") == std::string::npos &&
           !name.starts_with("com.google.") && !excludedPreferenceFiles().contains(name);
}

const std::vector<std::shared_ptr<SWPreferenceFile>>& SWPreferenceFileList::preferenceFiles() {
    // The first access triggers the load.
    if (!loaded_) reloadItems();
    return preferenceFiles_;
}

std::vector<std::shared_ptr<SWDeletableItem>> SWPreferenceFileList::allItems() {
    return SWDeletableItems::all(preferenceFiles());
}

NSUInteger SWPreferenceFileList::numberOfItems() { return preferenceFiles().size(); }

std::shared_ptr<SWDeletableItem> SWPreferenceFileList::itemAtIndex(NSUInteger index) {
    return SWDeletableItems::at(preferenceFiles(), index);
}

void SWPreferenceFileList::reloadItems() {
    preferenceFiles_.clear();
    // loaded_ is set before the walk, so a load that finds nothing is not retried on every access.
    loaded_ = true;
    // The mobile folder comes first, so among equal titles its files stay ahead of root's.
    for (const std::string folder : {kSWMobilePreferencesFolder, kSWRootPreferencesFolder}) {
        for (const auto& name : preferenceFileNames(folder)) {
            auto file = std::make_shared<SWPreferenceFile>(stringByAppendingPathComponent(folder, name));
            configurePreferenceFile(*file);
            addPreferenceFile(std::move(file));
        }
    }
    // The file is added only when a regular file or a link stands at the path; after
    // configuration, a title "X" becomes "X (settings)".
    if (holdsFileOrLink(kSWActivatorSettingsPath)) {
        auto file = std::make_shared<SWPreferenceFile>(kSWActivatorSettingsPath);
        configurePreferenceFile(*file);
        file->setTitle(file->title().value_or("") + " (settings)");
        addPreferenceFile(std::move(file));
    }
}

void SWPreferenceFileList::configurePreferenceFile(SWPreferenceFile& file) {
    std::string name = lastPathComponent(file.path());
    auto known = knownPreferenceFiles().find(name);
    // For example, "com.saurik.WinterBoard.plist" maps to the owner "winterboard"; any other name
    // drops its extension, so "com.foo.bar.plist" looks for "com.foo.bar".
    std::string owner = known != knownPreferenceFiles().end() ? known->second : stringByDeletingPathExtension(name);
    // An app match sets both the title and the icon and stops. Otherwise the package's name
    // replaces the title only when it is nonempty, and the icon becomes the package's, or is
    // cleared when there is no package.
    if (auto app = appList_->appWithIdentifier(owner)) {
        file.setTitle(app->displayName());
        file.setIconURL(NSURLSWImageCache::appIconURLWithIdentifier(owner));
        return;
    }
    auto info = packageWorkspace_->infoForPackageWithIdentifier(owner);
    if (info) {
        std::string packageName = info->name();
        if (!packageName.empty()) file.setTitle(packageName);
    }
    file.setIconURL(info ? info->iconURL() : std::nullopt);
}

void SWPreferenceFileList::addPreferenceFile(std::shared_ptr<SWPreferenceFile> file) {
    SWDeletableItems::insertByTitle(preferenceFiles_, std::move(file));
}

bool SWPreferenceFileList::deleteItemAtIndex(NSUInteger index) {
    // Called for its side effect, the first load, so that removeAt works on a filled vector.
    preferenceFiles();
    if (!SWDeletableItems::removeAt(preferenceFiles_, index)) return false;
    // The daemon is considered only after a file has actually gone.
    if (!shouldReloadPrefDaemon()) return true;
    // Under a touch interface, each deletion rearms the timer, so a burst of deletions leads to
    // one restart; without one, nothing would turn the run loop to fire it.
    if (touchInterfaceRuns()) {
        scheduleDelayedReload();
    } else {
        reloadPrefDaemon();
    }
    return true;
}

bool SWPreferenceFileList::shouldReloadPrefDaemon() const { return UIDeviceActions::prefDaemonReloadIsNecessary(); }

void SWPreferenceFileList::reloadPrefDaemon() {
    if (!shouldReloadPrefDaemon()) return;
    // The delegate is captured weakly, so a delegate that is gone by completion is simply not
    // told.
    std::weak_ptr<SWPrefDaemonReloadDelegate> delegate = prefDaemonReloadDelegate_;
    if (auto started = delegate.lock()) started->prefDaemonReloadStarted();
    UIDeviceActions::reloadPrefDaemonWithCompletion([delegate] {
        if (auto ended = delegate.lock()) ended->prefDaemonReloadEnded();
    });
}

bool SWPreferenceFileList::prefDaemonReloadIsPending() const {
    // The timer is held only weakly; a timer that is released or invalidated counts as not
    // pending.
    auto timer = pendingReload_.lock();
    return timer && timer->isValid();
}

void SWPreferenceFileList::scheduleDelayedReload() {
    cancelDelayedReload();
    // The run loop holds the timer; the list cancels it when it goes.
    auto timer = NSTimer::timerWithTimeInterval(kPrefDaemonReloadDelay, false, [this](NSTimer&) {
        // Cleared before the restart, so prefDaemonReloadIsPending answers false while the restart
        // runs.
        pendingReload_.reset();
        reloadPrefDaemon();
    });
    NSRunLoop::mainRunLoop().addTimer(timer, NSDefaultRunLoopMode);
    // Stored weakly after it is added, so the run loop alone keeps the timer alive.
    pendingReload_ = timer;
}

void SWPreferenceFileList::cancelDelayedReload() {
    // Invalidating stops a scheduled timer from firing; the reset drops the reference in either
    // case.
    if (auto timer = pendingReload_.lock()) timer->invalidate();
    pendingReload_.reset();
}
