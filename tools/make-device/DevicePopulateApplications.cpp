// The applications' data containers: what the generic cleaner takes, each
// cleaned application's own places, and what the others keep.

#include "DevicePlanter.h"

#include <set>

#include "MobileContainerManager/MCMContainer.h"

namespace DevicePopulateSteps {

namespace {

// What every container collects and the generic cleaner takes. tmpTags: the
// tags of a temporary file, which the file-type step may find as well.
void plantGenericContainer(Planter& p, const std::string& c, const std::string& identifier, const char* step,
                           Tags tmpTags) {
    // A step key alone means the step takes the item in every mode.
    Tags unit = {step};
    // Left untagged because the whole Caches/<identifier> folder is recorded below; the same
    // applies to every untagged file under a recorded folder here.
    p.file(c + "/Library/Caches/" + identifier + "/Cache.db");
    // Seeding each name with the container path plus the index keeps the names distinct across
    // containers and the same from one run to the next.
    for (size_t i = 0; i < p.bulk(); ++i)
        p.bulkFile(c + fmt::format("/Library/Caches/{}/fsCachedData/{}", identifier, uuidFor(c + std::to_string(i))));
    p.record(c + "/Library/Caches/" + identifier, unit);
    p.file(c + "/Library/Caches/com.crashlytics.data/session.clsrecord", {});
    p.record(c + "/Library/Caches/com.crashlytics.data", unit);
    p.bulkFile(c + "/Library/Caches/imagecache.dat", unit);
    // The caller supplies these tags because the file-type step may also find this .tmp file, and
    // which step may take it depends on where the container lies.
    p.file(c + "/tmp/upload-7F2A.tmp", tmpTags);
    p.file(c + "/tmp/WebKit/Cache/blob", {});
    p.record(c + "/tmp/WebKit", unit);
    p.file(c + "/Library/Application Support/FlurryFiles/session-1.dat", unit);
    p.file(c + "/Library/FlurryFiles/session-2.dat", unit);
    p.file(c + "/Library/Saved Application State/" + identifier + ".savedState/data.data", {});
    p.record(c + "/Library/Saved Application State/" + identifier + ".savedState", unit);
    // The snapshot is untagged because the whole Snapshots folder is recorded as taken.
    p.bulkFile(c + "/Library/SplashBoard/Snapshots/sceneID:" + identifier + "-default/downscaled.ktx", {});
    p.record(c + "/Library/SplashBoard/Snapshots", unit);
    p.file(c + "/Library/SystemData/com.apple.SafariViewService/Cookies.binarycookies", unit);
    p.file(c + "/Library/WebKit/Cookies/Cookies.binarycookies", unit);
    p.file(c + "/Library/WebKit/Databases/Databases.db", unit);
    p.file(c + "/Library/WebKit/LocalStorage/https_example.com_0.localstorage", unit);
    p.file(c + "/Library/WebKit/WebsiteData/IndexedDB/v1/idb.sqlite3", {});
    p.record(c + "/Library/WebKit/WebsiteData/IndexedDB", unit);
    p.file(c + "/Documents/.flurryanalytics", unit);
    p.file(c + "/Documents/.initialTimestamp", unit);
    p.file(c + "/Documents/googleanalytics-v3.sql", unit);
    p.file(c + "/Library/googleanalytics-v2.sql", unit);
    p.file(c + "/Library/.flurrydata", unit);
    // What the user made and set.
    p.bulkFile(c + "/Documents/userdata.sqlite", {Tag::Keep});
    // A folder whose name starts like the taken .flurry files must survive, together with its
    // contents.
    p.file(c + "/Documents/.flurry-folder/inside.txt", {Tag::Keep});
    p.file(c + "/Library/Preferences/" + identifier + ".plist", {Tag::Keep});
    p.file(c + "/Library/Application Support/state.db", {Tag::Keep});
    // A folder among the taken WebKit places that is not one of them.
    p.file(c + "/Library/WebKit/Keep/keep.db", {Tag::Keep});
    // A link leading out of the container to "/etc" must survive; link removes anything already
    // standing at that path before making it.
    p.link(c + "/Library/Caches/etc", "/etc", {Tag::Keep});
}

// Used for group and plugin containers: only the cache file goes to the step, while preferences
// and documents stay.
void plantSmallContainer(Planter& p, const std::string& c, const char* step) {
    p.file(c + "/Library/Caches/shared-cache.db", {step});
    p.file(c + "/Library/Preferences/shared.plist", {Tag::Keep});
    p.file(c + "/Documents/shared.sqlite", {Tag::Keep});
}

// Any identifier not matched below gets nothing extra here.
void plantAppSpecific(Planter& p, const std::string& identifier, const std::string& c) {
    Tags unit = {"APPLICATIONS"};
    if (identifier == "com.google.chrome.ios") {
        std::string d = c + "/Library/Application Support/Google/Chrome/Default";
        for (const char* name : {"Current Tabs", "Last Tabs", "UIWebViewCookies", "session.plist", "History",
                                 "History-journal", "Top Sites", "Top Sites-journal"})
            p.file(d + "/" + name, unit);
        // "History" is taken, but a folder that merely begins with that name is kept.
        p.file(d + "/Historyfolder/keep", {Tag::Keep});
        p.file(d + "/OTR/incognito.db", unit);
        p.file(d + "/LocalStorage/https_www.example.com_0.localstorage", unit);
        p.file(c + "/Library/Cookies/Cookies.binarycookies", unit);
        for (const char* name : {"Bookmarks", "Preferences", "Login Data"}) p.file(d + "/" + name, {Tag::Keep});
        // A .log file in a cleaned application's container is taken by the file-type step only
        // while "APPLICATIONS" is on.
        p.file(c + "/Documents/debug.log", {Tag::FileTypesWithApps});
    } else if (identifier == "com.facebook.Facebook") {
        p.file(c + "/Library/Cookies/Cookies.binarycookies", unit);
        p.bulkFile(c + "/Library/Application Support/com.facebook.Facebook/videoads/ad-1.mp4", unit);
        p.file(c + "/Library/Application Support/com.facebook.Facebook/videoads/cache/index", {});
        // The cache folder is recorded whole, so its index file is left untagged.
        p.record(c + "/Library/Application Support/com.facebook.Facebook/videoads/cache", unit);
        p.file(c + "/Library/Application Support/com.facebook.Facebook/FBSessionStore", {Tag::Keep});
    } else if (identifier == "com.facebook.Messenger") {
        p.file(c + "/Library/Cookies/Cookies.binarycookies", unit);
    } else if (identifier == "com.google.GoogleMobile") {
        p.file(c + "/Library/GoogleMobile/searchhistory.db", unit);
        p.file(c + "/Library/GoogleMobile/SearchHistoryImages/thumb-1.jpg", unit);
        p.file(c + "/Library/GoogleMobile/settings.plist", {Tag::Keep});
        // Unlike the other cleaned applications, this one keeps its cookies.
        p.file(c + "/Library/Cookies/Cookies.binarycookies", {Tag::Keep});
    } else if (identifier == "com.google.Maps") {
        for (const char* name : {"Objects.sqlite", "ServerControlledParams", "StreetView.sqlite", "Tiles.sqlite"})
            p.bulkFile(c + "/Library/Application Support/" + name, unit);
        // Kept, beside the taken sqlite files in the same folder.
        p.bulkFile(c + "/Library/Application Support/OfflineMaps.sqlite", {Tag::Keep});
    } else if (identifier == "com.burbn.instagram") {
        p.file(c + "/Documents/feed.coded", unit);
        p.file(c + "/Documents/stories.coded", unit);
        // A folder carrying the .coded suffix must survive, unlike the two .coded files above.
        p.file(c + "/Documents/folder.coded/inside", {Tag::Keep});
        p.file(c + "/Documents/drafts.db", {Tag::Keep});
    } else if (identifier == "com.spotify.client") {
        p.file(c + "/Library/Application Support/loading.png", unit);
        p.file(c + "/Library/Logs/playback.trace", unit);
        p.file(c + "/Library/Logs/crash/report.txt", {});
        p.record(c + "/Library/Logs/crash", unit);
        p.bulkFile(c + "/Library/Application Support/PersistentCache/Storage/offline-track", {Tag::Keep});
    } else if (identifier == "com.atebits.Tweetie2") {
        for (const char* folder : {"com.atebits.tweetie.application-state", "com.atebits.tweetie.application-important-state",
                                   "com.atebits.tweetie.compose.attachments"})
            p.file(c + "/Documents/" + folder + "/state.plist", unit);
        p.file(c + "/Library/Cookies/Cookies.binarycookies", unit);
        // The users folder sits beside the taken state folders and is kept.
        p.file(c + "/Documents/com.atebits.tweetie.users/account.plist", {Tag::Keep});
    }
}

// Folders are matched with a trailing "/" so that a sibling folder whose name only starts with the
// same text does not count: for a folder "/a/b", "/a/bc/x" fails the test.
bool isInUserContainerFolder(const std::string& path) {
    for (const char* folder : {kMCMAppBundleFolder, kMCMLegacyAppBundleFolder, kMCMAppDataFolder, kMCMSharedDataFolder,
                               kDeviceLegacyApplicationsFolder}) {
        if (path.rfind(std::string(folder) + "/", 0) == 0) return true;
    }
    return false;
}

}  // namespace

void plantApplications(Planter& p, const std::map<std::string, DeviceInstalledApp>& apps) {
    // Only these identifiers get the generic and application-specific places; every other
    // installed application with a data container falls to the kept branch.
    static const std::set<std::string> cleaned = {
        "com.google.chrome.ios", "com.facebook.Facebook", "com.facebook.Messenger", "com.google.GoogleMobile",
        "com.google.Maps", "com.burbn.instagram", "com.spotify.client", "com.atebits.Tweetie2"};
    for (const auto& [identifier, app] : apps) {
        // An application without a data container is skipped whole, group and plugin containers
        // included.
        if (!app.dataContainer) continue;
        std::string c = canonical(*app.dataContainer);
        if (identifier == "com.apple.mobilesafari") {
            // The file-type step leaves the user applications' container
            // folders alone while the applications step is off; a system
            // application's container may lie in one of them.
            if (isInUserContainerFolder(c)) {
                plantGenericContainer(p, c, identifier, "SAFARI", {"SAFARI", Tag::FileTypesWithApps});
            } else {
                plantGenericContainer(p, c, identifier, "SAFARI", {"SAFARI", "FILETYPECLEANUP"});
            }
        } else if (cleaned.count(identifier)) {
            plantGenericContainer(p, c, identifier, "APPLICATIONS", {"APPLICATIONS", Tag::FileTypesWithApps});
            plantAppSpecific(p, identifier, c);
            // Each group container also gets a temporary file, which the file-type step takes only
            // with the applications step on.
            for (const auto& [group, container] : app.groupContainers) {
                plantSmallContainer(p, canonical(container), "APPLICATIONS");
                p.file(canonical(container) + "/Library/Caches/sync.tmp", {"APPLICATIONS", Tag::FileTypesWithApps});
            }
            // Plugin containers get only the small set, with no temporary file.
            for (const auto& [plugin, container] : app.pluginContainers)
                plantSmallContainer(p, canonical(container), "APPLICATIONS");
        } else {
            // Apple's applications and the one left out of cleaning keep
            // everything, caches and temporary files included.
            p.file(c + "/Library/Caches/" + identifier + "/Cache.db", {Tag::Keep});
            // These names match what the generic cleaner takes elsewhere, but here they must
            // survive.
            p.file(c + "/Library/Caches/data.cache", {Tag::Keep});
            p.file(c + "/Documents/data.sqlite", {Tag::Keep});
            // The excluded application also gets a .log and a .tmp file; the written settings
            // exclude it, so these must survive too.
            if (identifier == DevicePopulate::kExcludedAppIdentifier) {
                p.file(c + "/Documents/entries.log", {Tag::Keep});
                p.file(c + "/tmp/draft.tmp", {Tag::Keep});
                // Its group containers exist only from iOS 8 on, as set up in populate.
                for (const auto& [group, container] : app.groupContainers)
                    p.file(canonical(container) + "/Library/Caches/shared.tmp", {Tag::Keep});
            }
        }
    }
}

}  // namespace DevicePopulateSteps
