/*
 * Holds the cleanup step bodies and the tables that map step keys and bundle identifiers to
 * lambdas calling them; every body hands device paths to the core's deletion primitives (del,
 * delr, delFolderContents, delWithPattern and the rest). The attachments step reads the
 * still-referenced folders from the messages database, indexes them in SWAttachmentReferences,
 * walks both attachment folders with AttachmentWalker into a path spool, and deletes only after
 * both walks end. The application steps build one SharedContainers per step and pass it to
 * cleanApp for each application, so containers are compared by device and inode across
 * applications. Many bodies use relative paths that are valid only after the changeDir guarding
 * them has succeeded.
 */
#include "Model/SWCore+Steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWDirectoryWalker.h"
#include "Foundation/SWSafePath.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWApp.h"
#include "Model/SWAppId.h"
#include "Model/SWAppList.h"
#include "Model/SWCustomFile.h"
#include "Model/SWFind.h"
#include "Model/SWPathSpool.h"
#include "Services/SWConfig.h"
#include "Services/SWLogger.h"
#include "Services/SWTask.h"
#include "Services/SWTaskManager.h"

namespace {

using Paths = SWCore::Paths;

// An empty text also counts as blank: find_first_not_of then finds nothing and gives npos.
bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }

// ---- message attachments ------------------------------------------------------------------

class AttachmentWalker : public SWDirectoryVisitor {
public:
    // The walk's root as its text and normalised. Below it the walk joins
    // plain names, so an entry's normalised path is the normalised root's
    // with the rest of the entry's path.
    AttachmentWalker(SWAttachmentReferences& references, const std::string& root, std::string normalisedRoot,
                     SWPathSpool& collected)
        : references_(references),
          rootLength_(root.size()),
          normalisedRoot_(std::move(normalisedRoot)),
          rootNamed_(references_.matches(normalisedRoot_, false)),
          collected_(collected) {}

    // Returns whether the walk goes below the entry. A referenced entry, a file or anything
    // neither file nor folder is never entered.
    bool enter(SWDirectoryEntry& entry) override {
        // A referenced entry is kept with everything below it.
        std::string_view rest = entry.path().substr(rootLength_);
        // With the root at the home itself the normalised root is empty, so the slash is dropped
        // to keep the path relative. For example, root "/var/mobile" and entry "/var/mobile/ab"
        // give "ab" and not "/ab".
        if (normalisedRoot_.empty()) rest.remove_prefix(1);
        // The member buffer is reused for every entry, so its capacity carries over and a deep
        // walk does not allocate once per entry.
        normalised_.assign(normalisedRoot_).append(rest);
        // take is set, so the matching reference is used up by this entry; the entry itself is
        // neither collected nor walked below.
        if (references_.matches(normalised_, true)) return false;
        if (entry.isRegularFile()) {
            // A file whose own folder is named stays, also when that folder
            // is the root, which is never an entry of its own.
            if (!(rootNamed_ && entry.depth() == 1)) collected_.add(entry.path());
            return false;
        }
        return entry.isDirectory();
    }

private:
    // Shared with the caller and changed by matches(…, true) as references are used up.
    SWAttachmentReferences& references_;
    // The length of the root's text; each entry's path begins with that text, so cutting this many
    // bytes leaves "/name/…".
    size_t rootLength_;
    std::string normalisedRoot_;
    // Computed once with take unset, so the root's own reference is not used up by the check.
    bool rootNamed_;
    // Owned by cleanMessages, which deletes its batches after every walk has finished.
    SWPathSpool& collected_;
    // Scratch space for the entry currently judged; only its current value is meaningful.
    std::string normalised_;
};

// ---- processes ---------------------------------------------------------------------------

std::optional<std::string> runCapturing(const std::string& launchPath, const std::vector<std::string>& arguments) {
    // Both standard output and standard error are captured, so the text the caller logs holds the
    // tool's error lines as well.
    SWTask task(launchPath, arguments);
    task.setStdOutAction(SWTaskStreamCapture);
    task.setStdErrAction(SWTaskStreamCapture);
    task.launchSync();
    return task.output();
}

// Section titles and error lines in these steps go through this logger; per-application and APT
// subtitles go to SWLogger::file() only.
SWLogger& compound() { return SWLogger::compound(); }

}  // namespace

namespace SWCoreSteps {

// ---- the tables ------------------------------------------------------------------------

std::map<std::string, SWCore::CleanupBlock> makeCleanupBlocks(SWCore& core) {
    // The lambdas hold a raw pointer to the core, so the core must outlive the tables built from
    // it.
    SWCore* c = &core;
    // Only the attachments, file-type and custom-file blocks read the settings. An unset
    // custom-file list becomes an empty one, so that step logs its title and deletes nothing.
    return {
        {"ATTACHMENTS", [c](SWCleanupSettings& s) { cleanMessages(*c, s.messageAttachmentsMode()); }},
        {"SAFARI", [c](SWCleanupSettings&) { cleanSafari(*c); }},
        {"APPLICATIONS", [c](SWCleanupSettings&) { cleanApplications(*c); }},
        {"OTAUPDATES", [c](SWCleanupSettings&) { cleanUpdates(*c); }},
        {"BATTERYDATA", [c](SWCleanupSettings&) { cleanBatteryData(*c); }},
        {"DEPENDENCIES", [c](SWCleanupSettings&) { cleanDependencies(*c); }},
        {"LOGFILES", [c](SWCleanupSettings&) { cleanLogFiles(*c); }},
        {"CACHEFILES", [c](SWCleanupSettings&) { cleanCacheFiles(*c); }},
        {"TEMPFILES", [c](SWCleanupSettings&) { cleanTempFiles(*c); }},
        {"FILETYPECLEANUP", [c](SWCleanupSettings& s) { cleanFileTypes(*c, s); }},
        {"CUSTOMFILES",
         [c](SWCleanupSettings& s) { cleanCustomFiles(*c, s.customFiles().value_or(std::vector<SWCustomFile>{})); }},
    };
}

// cleanApp runs these blocks after the generic container cleaning, with the application's data
// container as the current directory, and only when it has entered that container.
std::map<std::string, SWCore::AppBlock> makeAppContainerBlocks(SWCore& core) {
    SWCore* c = &core;
    return {
        {SWAppId::Chrome(), [c] { cleanChromeContainer(*c); }},
        {SWAppId::Facebook(), [c] { cleanFacebookContainer(*c); }},
        {SWAppId::FacebookMessenger(), [c] { cleanFacebookMessengerContainer(*c); }},
        {SWAppId::Google(), [c] { cleanGoogleContainer(*c); }},
        {SWAppId::GoogleMaps(), [c] { cleanGoogleMapsContainer(*c); }},
        {SWAppId::Instagram(), [c] { cleanInstagramContainer(*c); }},
        {SWAppId::Safari(), [c] { cleanSafariContainer(*c); }},
        {SWAppId::Spotify(), [c] { cleanSpotifyContainer(*c); }},
        {SWAppId::Twitter(), [c] { cleanTwitterContainer(*c); }},
    };
}

// cleanApp runs these blocks last, whether or not any container was entered. Their bodies use
// absolute paths or their own changeDir.
std::map<std::string, SWCore::AppBlock> makeAppCustomBlocks(SWCore& core) {
    SWCore* c = &core;
    return {
        {SWAppId::Safari(), [c] { cleanSafariCustom(*c); }},
        {SWAppId::Cydia(), [c] { cleanCydiaCustom(*c); }},
        {SWAppId::Filza(), [c] { cleanFilzaCustom(*c); }},
        {SWAppId::iFile(), [c] { cleanIFileCustom(*c); }},
    };
}

// ---- message attachments -------------------------------------------------------------------

void cleanMessages(SWCore& core, uint64_t mode) {
    compound().logSSectionTitle(kSWAttachmentsTitle);
    static const std::string folders[] = {"/var/mobile/Library/SMS/Attachments", "/var/mobile/Library/SMS/Parts"};
    // In this mode both folders are emptied outright and the database is never read.
    if (mode == SWMessageAttachmentsModeOn) {
        // The second argument is the only-files flag, as cleanCustomFile passes it; false removes
        // subfolders too.
        for (const auto& folder : folders) core.delFolderContents(folder, false);
        return;
    }
    // The whole database is read before anything is deleted. The run's stop checkpoint lets the
    // reading process be ended early.
    auto read = attachmentPathsFromSMSDatabase(core.stopCheckpoint());
    // Stopped: the run ends, its summary says why.
    if (read.failure == SWMessagesDatabaseFailure::Stopped) return;
    // Any other failure deletes nothing: without a complete list of references, no attachment can
    // be known to be unreferenced.
    if (read.failure) {
        compound().logfc(kSWConsoleColorRed, "{}", kSWMessagesDatabaseErrorMessage);
        return;
    }
    // One index serves both folders, so a reference used up in the first walk no longer protects
    // anything in the second.
    SWAttachmentReferences index(read.folders);
    // Every unreferenced attachment, however many the messages left.
    SWPathSpool collected;
    for (const auto& folder : folders) {
        // A folder that is missing or cannot be opened as a directory is skipped, and the other
        // folder is still walked.
        SWFileDescriptor fd = SWSafePath::openDirectory(folder);
        if (!fd) continue;
        // If normalisation gives nullopt, the folder's own text is compared instead.
        AttachmentWalker walker(index, folder, normalisedAttachmentPath(folder).value_or(folder), collected);
        SWWalkDirectory(fd.get(), folder, walker);
    }
    // Deleting only after both walks means no walk meets its own deletions.
    collected.forEachBatch([&](const Paths& files) { core.del(files); });
    // This runs after the files are gone, so folders emptied by the deletion are removed too.
    for (const auto& folder : folders) core.delEmptyDirs(folder);
}

// ---- applications ------------------------------------------------------------------------

void cleanGenericDataContainer(SWCore& core) {
    // All paths are relative: cleanApp has made the container the current directory before calling
    // this.
    for (const char* folder :
         {"./Library/Application Support/FlurryFiles", "./Library/FlurryFiles", "./Library/Caches", "./tmp",
          "./Library/Saved Application State", "./Library/SplashBoard", "./Library/SystemData/com.apple.SafariViewService",
          "./Library/WebKit/Cookies", "./Library/WebKit/Databases", "./Library/WebKit/LocalStorage",
          "./Library/WebKit/WebsiteData"})
        core.delFolderContents(folder, false);
    // Names beginning with these prefixes are deleted wherever they occur under Documents and
    // Library.
    const SWNamePatterns trackers{.prefixes = {".flurry", ".initialTimestamp", "googleanalytics"}};
    core.delWithPatterns("./Documents", trackers, true);
    core.delWithPatterns("./Library", trackers, true);
}

namespace {

// A container folder's device and inode; nullopt when it is no folder of
// its own reached through no link but root's.
std::optional<std::pair<dev_t, ino_t>> containerIdentity(const std::string& container) {
    if (!SWApp::isUsableContainerPath(container)) return std::nullopt;
    SWFileDescriptor fd = SWSafePath::openDirectoryTrustingRootLinks(container);
    struct stat st;
    // The identity is taken with fstat on the descriptor actually opened, not from the path again.
    // Two spellings of one folder, such as a path under "/var" and one under "/private/var",
    // therefore give the same pair.
    if (!fd || fstat(fd.get(), &st) != 0) return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

}  // namespace

SharedContainers sharedContainersOfStep(SWCore& core) {
    SharedContainers containers;
    // Filled before the app-list check, so disputed containers are known even without a catalogue.
    for (const auto& container : SWAppList::disputedContainerPaths()) {
        if (auto identity = containerIdentity(container)) containers.disputed.insert(*identity);
    }
    // Without an app list, nothing is kept, and only the disputed set is filled.
    if (!core.appList()) return containers;
    for (const auto& [identifier, mask] : core.appList()->allExcludedApps()) {
        // Only applications whose exclusion mask has the cleaning bit mark their shared containers
        // as kept.
        if (!(mask & SWAppExclusionMaskClean)) continue;
        auto app = core.appList()->appWithIdentifier(identifier);
        if (!app) continue;
        // Group and extension containers are optional maps; an absent map adds nothing.
        for (const auto* shared : {&app->groupDataContainers(), &app->pluginDataContainers()}) {
            if (!*shared) continue;
            for (const auto& [name, container] : **shared) {
                // emplace leaves an existing key alone, so a container shared by two excluded
                // applications stays with the first identifier seen.
                if (auto identity = containerIdentity(container)) containers.kept.emplace(*identity, identifier);
            }
        }
    }
    return containers;
}

void cleanApp(SWCore& core, const SWApp& app, SharedContainers& shared) {
    // The application could rewrite what is being removed: it goes first,
    // unless nothing is removed or someone at a terminal runs the cleaning.
    // Its executable's name comes from files the mobile user can write (a
    // forged bundle may call itself "lockdownd"), so only processes running
    // the program in the application's own bundle are stopped.
    if (!core.analyze() && !SWCore::isRunningFromTerminal() && !app.executableFileName().empty()) {
        // If the bundle cannot be opened as a directory, no process is stopped and the cleaning
        // still goes on.
        if (SWFileDescriptor bundle = SWSafePath::openDirectory(app.bundlePath()))
            SWTaskManager::killTaskInFolder(app.executableFileName(), bundle.get());
    }

    // A container path comes from the registry; one that is "/" or relative
    // would turn the container cleaning into a cleaning of the whole device.
    auto enter = [&](const std::string& container) {
        // The && operator stops evaluation at the first false operand, so changeDir is never tried
        // on a path that is not usable.
        return SWApp::isUsableContainerPath(container) && core.changeDir(container);
    };
    // The mobile user moved this container's metadata, or another's names
    // the same identifier: what the folders say of their owners cannot be
    // trusted, so none of them is cleaned.
    auto disputed = [&](const std::optional<std::pair<dev_t, ino_t>>& identity, const std::string& container,
                        const std::string& identifier) {
        // A container whose identity cannot be read is not reported as disputed here; for the data
        // container, enter() still checks the path.
        if (!identity || !shared.disputed.count(*identity)) return false;
        compound().logfc(kSWConsoleColorRed,
                         "\nSkipping the container \"{}\" of {}: its metadata was moved from another folder, "
                         "or another folder's names the same\n",
                         container, identifier);
        return true;
    };
    // The dispute check comes before enter(), so the current directory never moves into a disputed
    // container.
    if (app.dataContainer() && !disputed(containerIdentity(*app.dataContainer()), *app.dataContainer(), app.identifier()) &&
        enter(*app.dataContainer())) {
        cleanGenericDataContainer(core);
        const auto& blocks = core.appContainerBlocks();
        // The application's own block runs only inside its entered data container, because its
        // paths are relative.
        if (auto block = blocks.find(app.identifier()); block != blocks.end()) block->second();
    }
    for (const auto* containers : {&app.groupDataContainers(), &app.pluginDataContainers()}) {
        if (!*containers) continue;
        for (const auto& [identifier, container] : **containers) {
            // A group container that several applications share is cleaned
            // with the first of them, and never when one of them is left
            // out of cleaning.
            auto identity = containerIdentity(container);
            // Unlike the data container, a group or extension container with no readable identity
            // is skipped, since it could not be tracked as shared.
            if (!identity || disputed(identity, container, identifier)) continue;
            // A container kept by the application being cleaned is not skipped, so an excluded
            // application cleaned directly by cleanSafari still cleans its own containers.
            if (auto kept = shared.kept.find(*identity); kept != shared.kept.end() && kept->second != app.identifier()) {
                compound().logfc(kSWConsoleColorRed,
                                 "\nSkipping the container \"{}\" of {}: {} shares it and is left out of cleaning\n",
                                 container, identifier, kept->second);
                continue;
            }
            // The identity is recorded before enter() is tried, so a container whose changeDir
            // fails is not retried by a later application in the same step.
            if (!shared.cleaned.insert(*identity).second) continue;
            if (enter(container)) cleanGenericDataContainer(core);
        }
    }
    const auto& custom = core.appCustomBlocks();
    // The custom block runs even when no container was entered, since its paths do not depend on
    // the current directory.
    if (auto block = custom.find(app.identifier()); block != custom.end()) block->second();
}

void cleanSafari(SWCore& core) {
    compound().logSSectionTitle(kSWSafariTitle);
    // With no app list, the step logs only its title.
    if (!core.appList()) return;
    // A fresh set is built for this step, so the Applications step may later clean the same group
    // containers again.
    SharedContainers shared = sharedContainersOfStep(core);
    if (auto safari = core.appList()->appWithIdentifier(SWAppId::Safari())) cleanApp(core, *safari, shared);
}

void cleanApplications(SWCore& core) {
    compound().logSSectionTitle(kSWApplicationsTitle);
    if (!core.appList()) return;
    std::vector<std::string> excluding;
    // The program's own identifier is left out only when SWAppId::Sweepora() gives one.
    if (auto own = SWAppId::Sweepora()) excluding.push_back(*own);
    // Apple's applications are offered to the query, but the filter leaves
    // out every identifier beginning with "com.apple", these included.
    const std::vector<std::string> including = {SWAppId::Calculator(), SWAppId::Health(), SWAppId::Mail(),
                                                SWAppId::Maps(),       SWAppId::News(),   SWAppId::Podcasts(),
                                                SWAppId::Tips(),       SWAppId::Weather()};
    auto apps = core.appList()->appListWithTypeMask(SWAppTypeMaskSystem | SWAppTypeMaskUser, including, excluding,
                                                    SWAppFilterMaskNoAppleApps | SWAppFilterMaskSystemAppsWithIcon,
                                                    SWAppExclusionMaskClean);
    // One set is shared by every application in the list; this is what makes a shared group
    // container count as already cleaned for later applications.
    SharedContainers shared = sharedContainersOfStep(core);
    for (const auto& app : apps) {
        // The application's name goes to the log file only, not to the console.
        SWLogger::file().logSSSectionTitle(app->displayName());
        cleanApp(core, *app, shared);
    }
}

void cleanChromeContainer(SWCore& core) {
    // d is relative, so it resolves inside the Chrome data container that cleanApp entered.
    const std::string d = "./Library/Application Support/Google/Chrome/Default";
    core.del({d + "/Current Tabs", d + "/Last Tabs", d + "/UIWebViewCookies", d + "/session.plist"});
    // The prefix "Histor" catches names such as "History" as well as its side files, for example
    // "History-journal".
    core.delWithPatterns(d, {.prefixes = {"Histor", "Top Site"}}, true);
    // The cookies folder lies at the container's root; the other two lie under d.
    for (const std::string& folder : {std::string("./Library/Cookies"), d + "/OTR", d + "/LocalStorage"})
        core.delFolderContents(folder, false);
}

void cleanFacebookContainer(SWCore& core) {
    core.delFolderContents("./Library/Cookies", false);
    core.delFolderContents("./Library/Application Support/com.facebook.Facebook/videoads", false);
}

void cleanFacebookMessengerContainer(SWCore& core) { core.delFolderContents("./Library/Cookies", false); }

void cleanGoogleContainer(SWCore& core) {
    core.del({"./Library/GoogleMobile/searchhistory.db"});
    core.delFolderContents("./Library/GoogleMobile/SearchHistoryImages", false);
}

void cleanGoogleMapsContainer(SWCore& core) {
    core.del({"./Library/Application Support/Objects.sqlite", "./Library/Application Support/ServerControlledParams",
              "./Library/Application Support/StreetView.sqlite", "./Library/Application Support/Tiles.sqlite"});
}

// Files ending in ".coded" in Documents are removed with only-files set, leaving folders alone.
void cleanInstagramContainer(SWCore& core) { core.delWithPattern("./Documents", {.suffix = ".coded"}, true); }

void cleanSafariContainer(SWCore& core) {
    // Here only-files is true, so the thumbnail files go while the folder tree remains.
    core.delFolderContents("./Library/Safari/Thumbnails", true);
    core.del({"./Library/Safari/RecentSearches.plist", "./Library/Safari/SuspendState.plist"});
    core.delWithPatterns("./Library/Safari", {.prefixes = {"History.", "BrowserState."}}, true);
    core.delFolderContents("./Library/Image Cache", true);
}

void cleanSpotifyContainer(SWCore& core) {
    core.del({"./Library/Application Support/loading.png"});
    core.delFolderContents("./Library/Logs", false);
}

void cleanTwitterContainer(SWCore& core) {
    for (const char* folder : {"./Documents/com.atebits.tweetie.application-state",
                               "./Documents/com.atebits.tweetie.application-important-state",
                               "./Documents/com.atebits.tweetie.compose.attachments", "./Library/Cookies"})
        core.delFolderContents(folder, false);
}

void cleanCydiaCustom(SWCore& core) {
    // Cydia is stopped before its caches are deleted, except in analysis, where nothing is
    // deleted.
    if (!core.analyze()) SWTaskManager::killTasks({"MobileCydia", "Cydia"});
    core.delr({"/var/mobile/Library/Caches/Snapshots/" + SWAppId::Cydia()});
    if (core.changeDir("/var/mobile/Library/Caches/" + SWAppId::Cydia())) {
        // Names with and without "./" both resolve against the Cydia cache folder entered above.
        core.delr({"./LocalStorage", "./SDURLCache", "com.apple.opengl", "com.apple.metal", "fsCachedData"});
        core.del({"ApplicationCache.db"});
        // The prefix "Cache.db" also catches the database's side files, for example
        // "Cache.db-wal".
        core.delWithPattern(".", {.prefix = "Cache.db"}, true);
        core.delFolderContents("./lists/partial", false);
        core.delFolderContents("./archives/partial", false);
    }
}

void cleanFilzaCustom(SWCore& core) {
    core.delFolderContents("/var/mobile/Library/Filza/.Trash", false);
    core.delFolderContents("/var/mobile/Library/Filza/.Trash.metadata", false);
}

void cleanIFileCustom(SWCore& core) {
    // Every process whose name begins with "iFile" is stopped before its trash and cache are
    // emptied.
    if (!core.analyze()) SWTaskManager::killTasksWithPrefix("iFile");
    core.delFolderContents("/var/mobile/Library/iFile/Trash", false);
    core.delFolderContents("/var/mobile/Library/iFile/Cache", false);
}

void cleanSafariCustom(SWCore& core) {
    // The history and state files are deleted only when the folder can be entered; the absolute
    // folders below are cleaned either way.
    if (core.changeDir("/var/mobile/Library/Safari")) {
        core.del({"./RecentSearches.plist", "./SuspendState.plist"});
        core.delWithPatterns(".", {.prefixes = {"History.", "BrowserState."}}, true);
    }
    for (const char* folder : {"/var/mobile/Library/Caches/Safari", "/var/mobile/Library/Caches/com.apple.WebAppCache",
                               "/var/mobile/Library/WebKit/Cookies", "/var/mobile/Library/WebKit/Databases",
                               "/var/mobile/Library/WebKit/LocalStorage", "/var/root/Library/WebKit/LocalStorage"})
        core.delFolderContents(folder, false);
    if (core.changeDir("/var/mobile/Library/Caches/com.apple.mobilesafari")) {
        core.del({"./Cache.db", "./RecentSearches.plist"});
        core.delFolderContents("./Thumbnails", false);
        // The prefix includes the dash, so "Cache.db" itself is left to the del call above and
        // only its side files match here.
        core.delWithPattern(".", {.prefix = "Cache.db-"}, true);
    }
}

// ---- software updates, battery data, packages -----------------------------------------------

void cleanUpdates(SWCore& core) {
    compound().logSSectionTitle(kSWUpdatesTitle);
    core.delFolderContents("/var/MobileSoftwareUpdate", false);
    core.delFolderContents("/var/mobile/MobileSoftwareUpdate", false);
    // only-files is false, so matching asset folders are removed whole.
    core.delWithPattern("/var/mobile/Library/Assets", {.prefix = "com_apple_MobileAsset_SoftwareUpdat"}, false);
    core.delWithPattern("/var/MobileAsset/Assets", {.prefix = "com_apple_MobileAsset_SoftwareUpdate"}, false);
}

void cleanBatteryData(SWCore& core) {
    compound().logSSectionTitle(kSWBatteryDataTitle);
    core.delFolderContents("/var/mobile/Library/BatteryLife/Archives", false);
    auto groups = SWAppList::systemGroupDataContainerDir();
    // If the group container folder is unknown or blank, only the archives folder above is
    // cleaned.
    if (!groups || isBlank(*groups)) return;
    auto find = SWFind::initWithPath(*groups);
    if (!find) return;
    find->setMinDepth(5);
    find->setMaxDepth(5);
    find->setRegex("^.*/Library/BatteryLife/Archives/.*$");
    // "+7" uses find's sense: modified more than seven days ago.
    find->setMtime("+7");
    // This is the same type that cleanCustomFile sets for only-files entries, so only files are
    // matched here.
    find->setType(1);
    find->matchInBatches([&](const Paths& found) { core.quickDel(found); });
}

void cleanDependencies(SWCore& core) {
    compound().logSSectionTitle(kSWDependenciesTitle);
    const bool removing = core.shouldRemoveFiles();
    auto aptGet = SWTask::launchPathForExecutable("apt-get");
    if (aptGet) {
        // When files are not being removed, "-s" makes apt-get only simulate the autoremove and
        // print what it would do.
        auto output = runCapturing(*aptGet, {removing ? "-y" : "-s", "autoremove"});
        if (output) compound().log(*output);
    }
    // Analysis stops here: the cleaning and purging below change the package state.
    if (!removing) return;
    if (aptGet) {
        auto output = runCapturing(*aptGet, {"-y", "clean"});
        if (output) compound().log(*output);
    }
    compound().log("\nPurging uninstalled packages\n\n");
    auto dpkg = SWTask::launchPathForExecutable("dpkg");
    if (!dpkg) return;
    auto listing = runCapturing(*dpkg, {"-l"});
    if (listing) {
        // Each package that the listing shows as removed with its configuration left is purged by
        // name, one process per package.
        for (const auto& package : removedPackagesInListing(*listing))
            SWTask::launchSyncTaskWithLaunchPath(*dpkg, {"-P", package}, true);
    }
    // These run even when the listing could not be read; only a missing dpkg skips them.
    SWTask::launchSyncTaskWithLaunchPath(*dpkg, {"--clear-avail"}, true);
    SWTask::launchSyncTaskWithLaunchPath(*dpkg, {"--forget-old-unavail"}, true);
}

// ---- logs, caches, temporary files -------------------------------------------------------------

void cleanLogFiles(SWCore& core) {
    compound().logSSectionTitle(kSWLogFilesTitle);
    core.delFilesInFolderRecursive("/var/mobile/Library/Logs");
    // Crash reports leave links to the latest reports. A link's target is
    // taken only when it lies in one of the log folders below, and those are
    // cleaned whole anyway; a target elsewhere (a document, "/etc") is never
    // touched for a link's sake. The links themselves go when deleting.
    core.delLinksInFolderRecursive("/var/mobile/Library/Logs/CrashReporter");
    // "/var/logs" and "/var/log" are both tried, because either may exist.
    for (const char* folder : {"/var/logs", "/var/log", "/var/wireless/Library/Logs"})
        core.delFilesInFolderRecursive(folder);
}

void cleanCacheFiles(SWCore& core) {
    compound().logSSectionTitle(kSWCacheFilesTitle);
    // Shared by three cleanings below. Names with these prefixes or parts are web and ad caches.
    const SWNamePatterns webCaches{.prefixes = {"http_", "https_"}, .containing = {"google", ".admob."}};
    if (core.changeDir("/var/mobile/Library/Caches")) {
        core.del({"./BarDialer", "./BarDialer_selected", "./BarRecents", "./BarRecents_selected", "./BarVM",
                  "./BarVM_selected", "./Maps/MapTiles/MapTiles.sqlitedb", "./MapTiles/MapTiles.sqlitedb",
                  "./com.apple.SpringBoard.notificationCenterLinen"});
        // delr removes these folders with everything in them.
        core.delr({"./al", std::string("./") + kSWAdStaticContentHost, "./admob"});
        core.delWithPatterns(
            ".", {.prefixes = {"com.apple.springboard-imagecache", "com.apple.SpringBoard.folderSwitcherLinen"}}, true);
        core.delWithPatterns(".", webCaches, false);
        for (const char* folder :
             {"./com.apple.keyboards", "./com.apple.springboard.newsstand", "./com.apple.springboard.sharedimagecache/Persistent",
              "./com.apple.AppStore", "./com.apple.storeservices/SSAppImageDatabaseCacheEntry", "./com.apple.IconsCache",
              "./com.apple.SiriViewService", "./com.apple.UIStatusBar", "./ImageCache", "./sharedCaches",
              "./SpringBoardIconCache", "./SpringBoardIconCache-small", "./Snapshots", "./Three20"})
            core.delFolderContents(folder, false);
    }
    if (core.changeDir("/var/mobile/Library")) {
        // The Spotlight folder is cleaned only on systems older than iOS 10, judged by the
        // Foundation version.
        if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_10_0) core.delFilesInFolderRecursive("./Spotlight");
        core.delWithPattern(".", {.prefix = "googleanalytics"}, true);
        for (const char* folder : {"./Keyboard/Caches", "./Keyboard/Cache", "./GameKit/Data",
                                   "./com.apple.iTunesStore/LocalStorage", "./com.apple.iTunesStore/Reviews"})
            core.delFolderContents(folder, false);
    }
    if (core.changeDir("/var/mobile")) {
        core.del({"./.bash_history"});
        core.delFolderContents("./Documents/admob", false);
        core.delWithPatterns("./Documents", {.prefixes = {".flurry", ".initialTimestamp", ".googleanalytics"}}, true);
    }
    if (core.changeDir("/var/root/Library/Caches")) {
        core.del({"./locationd/consolidated.db"});
        core.delr({"./com.apple.coresymbolicationd"});
        // Without "./" the name still resolves against the current directory, root's caches.
        core.delFolderContents("com.apple.UIStatusBar", false);
        core.delWithPatterns(".", webCaches, false);
    }
    // After the block above, the first two files there may already be gone; the calls are repeated
    // for when that changeDir failed.
    if (core.changeDir("/var/root")) {
        core.del({"./.bash_history", "./.lesshst", "./Library/Caches/locationd/consolidated.db"});
        core.delr({"./Library/Caches/com.apple.coresymbolicationd"});
        core.delWithPatterns("./Library/Caches", webCaches, false);
    }
    bool isDirectory = false;
    const std::string partial = "/var/lib/apt/lists/partial";
    // The file-only subtitle is written only when the folder exists and is a directory.
    if (NSFileManager::fileExistsAtPath(partial, isDirectory) && isDirectory) {
        SWLogger::file().logSSSectionTitle("APT partial files");
        core.delFolderContents(partial, false);
    }
}

void cleanTempFiles(SWCore& core) {
    compound().logSSectionTitle(kSWTempFilesTitle);
    // only-files is false, so entries named "log…" go whether they are files or folders.
    core.delWithPattern("/var/tmp", {.prefix = "log"}, false);
    // Every other file under /var/tmp goes, except these exact names and any name containing
    // "blued".
    core.delFilesExcludingPatternsRecursive(
        "/var/tmp", {.exactNames = {"sock", "sshstate", "SpringBoard_reboot_flag", ".iomfgamma.dat", ".pangu93loaded",
                                    "jailbreakd.pid", "slide.txt"},
                     .containing = {"blued"}});
    core.delFolderContents("/var/spool/mdt", false);
    core.delFolderContents("/var/mobile/Media/ApplicationArchives", false);
}

// ---- file types and custom entries ------------------------------------------------------------

namespace {

// The folders the file-type search does not enter (nor takes a file of
// that name): names anywhere, whole paths (as given, or below "/private",
// where the system's "/var" lies), and endings of paths.
class FileTypeExclusions {
public:
    // Empty and "/" names are dropped, so a path with no usable last component excludes nothing.
    void addName(std::string name) {
        if (!name.empty() && name != "/") names_.insert(std::move(name));
    }
    void addPath(const std::string& path) {
        paths_.push_back(path);
        // Each path is added twice. For example, "/var/tmp" also excludes "/private/var/tmp", the
        // same folder reached through "/private".
        paths_.push_back("/private" + path);
    }
    void addPathEnding(std::string ending) { endings_.push_back(std::move(ending)); }

    bool excludes(SWDirectoryEntry& entry) const {
        // The std::less<> comparator lets the set be searched with a string_view, without building
        // a std::string per entry.
        if (names_.contains(std::string_view(entry.name()))) return true;
        std::string_view path = entry.path();
        for (const auto& excluded : paths_) {
            if (path.size() == excluded.size() && path == excluded) return true;
        }
        for (const auto& ending : endings_) {
            // An ending matches at any depth. For example, "/Library/Logs" excludes
            // "/var/mobile/Library/Logs" and every container's "Library/Logs".
            if (path.ends_with(ending)) return true;
        }
        return false;
    }

private:
    std::set<std::string, std::less<>> names_;
    std::vector<std::string> paths_;
    std::vector<std::string> endings_;
};

}  // namespace

void cleanFileTypes(SWCore& core, const SWCleanupSettings& settings) {
    compound().logSSectionTitle(kSWFileTypesTitle);
    auto types = settings.fileTypes();
    // With no types there is no walk at all, only the logged notice.
    if (types.empty()) {
        compound().logfc(kSWConsoleColorRed, "\nNo filetypes specified. Skipping...\n");
        return;
    }
    // What the search leaves out: a folder so excluded is not entered.
    // Each entry is judged by its own name, and by its whole path only where
    // that path has an excluded one's length, so a deep tree costs the
    // search no more than its names.
    FileTypeExclusions exclusions;
    // When the applications step runs, only the excluded and disputed containers are kept out of
    // the search; all other application data is searched.
    if (settings.isCleanupStepEnabled("APPLICATIONS")) {
        // The containers of the applications the user excluded, wherever
        // such a name stands, and the containers whose owners cannot be told.
        if (core.appList()) {
            for (const auto& path : core.appList()->pathsForExcludedAppsWithExclusionMask(SWAppExclusionMaskClean,
                                                                                         SWAppTypeMaskUser))
                exclusions.addName(NSStringPathAdditions::lastPathComponent(path));
        }
        for (const auto& path : SWAppList::disputedContainerPaths())
            exclusions.addName(NSStringPathAdditions::lastPathComponent(path));
    } else {
        // No application data is searched at all.
        for (auto folder : {SWAppList::userAppBundleContainerDir(), SWAppList::userAppDataContainerDir(),
                            SWAppList::userGroupDataContainerDir()}) {
            // The first missing folder ends the loop, so the folders after it are not added
            // either.
            if (!folder) break;
            exclusions.addPath(*folder);
        }
    }
    // The program's own data, the open log of this very run among it.
    exclusions.addPath(NSStringPathAdditions::stringByTrimmingTrailingSlashes(SWConfig::appDataDirPath()));
    if (core.analyze()) {
        for (const char* folder : {"/var/logs", "/var/log", "/var/Logs", "/var/Log", "/var/tmp"})
            exclusions.addPath(folder);
        exclusions.addPathEnding("/Library/Logs");
    }
    // The walk starts at "/", and every entry passes through the exclusion test first.
    core.delFilesWithExtensionsRecursive(
        "/", types, [&exclusions](SWDirectoryEntry& entry) { return exclusions.excludes(entry); });
}

void cleanCustomFiles(SWCore& core, const std::vector<SWCustomFile>& entries) {
    compound().logSSectionTitle(kSWCustomFilesTitle);
    for (const auto& entry : entries) cleanCustomFile(core, entry);
}

void cleanCustomFile(SWCore& core, const SWCustomFile& entry) {
    const std::string& path = entry.path();
    // A blank path is skipped without a line in the log.
    if (isBlank(path)) return;
    // An entry is the user's own, but it comes from a stored file: a relative
    // path would act on whatever folder the run is in, ".." leads anywhere,
    // and "/" is the whole device.
    if (!SWApp::isUsableContainerPath(path)) {
        compound().logfc(kSWConsoleColorRed,
                         "\nSkipping the custom entry \"{}\": only absolute paths below \"/\" without \"..\" are cleaned\n",
                         path);
        return;
    }
    if (!entry.isFolder()) {
        // An entry that is not a folder is deleted as a single path.
        core.del({path});
        return;
    }
    if (entry.folderMode() == SWCustomFolderModeWholeFolder) {
        // The whole-folder mode removes the folder itself along with everything in it.
        core.delr({path});
        return;
    }
    const bool onlyFiles = entry.folderMode() == SWCustomFolderModeOnlyFiles;
    if (const auto& match = entry.match()) {
        if (entry.recursive()) {
            // If the find cannot start at the path, nothing is deleted.
            auto find = SWFind::initWithPath(path);
            if (!find) return;
            // Minimum depth 1 keeps the folder itself from ever matching.
            find->setMinDepth(1);
            find->setName(SWFind::nameWithPrefix(match->prefix().value_or(""), match->containing().value_or(""),
                                                 match->suffix().value_or("")));
            // Pruning stops the search below a matched folder: delr removes it whole, so its
            // contents need not be found.
            find->setPrune(true);
            if (onlyFiles) find->setType(1);
            find->matchInBatches([&](const Paths& found) { core.delr(found); });
        } else {
            // Without recursion, only the folder's own entries are matched against the pattern.
            core.delWithPattern(path, match->pattern(), onlyFiles);
        }
    } else if (onlyFiles && entry.recursive()) {
        // Files at every depth go; folders stay.
        core.delFilesInFolderRecursive(path);
    } else {
        // The remaining cases are non-recursive only-files entries, where only the top level's
        // files go, and entries that are not only-files, where all contents go and recursion makes
        // no difference.
        core.delFolderContents(path, onlyFiles);
    }
}

}  // namespace SWCoreSteps
