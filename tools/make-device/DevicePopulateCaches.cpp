// Caches of the system and of applications, with what the cache step must leave.

#include "DevicePlanter.h"

#include "Foundation/NSFoundationVersion.h"

namespace DevicePopulateSteps {

void plantCaches(Planter& p) {
    Tags unit = {"CACHEFILES"};
    const std::string caches = lib("Caches");
    for (const char* name : {"BarDialer_selected", "BarRecents", "BarRecents_selected", "BarVM", "BarVM_selected",
                             "Maps/MapTiles/MapTiles.sqlitedb", "MapTiles/MapTiles.sqlitedb",
                             "com.apple.SpringBoard.notificationCenterLinen"})
        p.file(caches + "/" + name, unit);
    // A folder under a name the step takes only as a file.
    p.file(caches + "/BarDialer/inside", {Tag::Keep});
    // The folder itself is recorded as kept, not only its contents.
    p.record(caches + "/BarDialer", {Tag::Keep});
    for (const char* folder : {"al", "pagead2.googlesyndication.com", "admob"}) {
        p.file(caches + "/" + folder + "/object");
        // These folders are taken whole, so the file inside each stays untagged.
        p.record(caches + "/" + folder, unit);
    }
    p.file(caches + "/com.apple.springboard-imagecache-icons", unit);
    p.file(caches + "/com.apple.springboard-imagecache-smallicons", unit);
    p.file(caches + "/com.apple.SpringBoard.folderSwitcherLinen", unit);
    // A folder named like the taken imagecache files must survive.
    p.file(caches + "/com.apple.springboard-imagecache-folder/inside", {Tag::Keep});
    for (const char* name : {"http_www.example.com_0.localstorage", "https_www.example.com_0.localstorage",
                             "com.google.analytics", "media.admob.cache"})
        p.file(caches + "/" + name, unit);
    p.file(caches + "/https_folder/inside");
    p.record(caches + "/https_folder", unit);
    // Names close to taken ones (an "http" start, "admob", a "Maps" folder) that must survive.
    for (const char* name : {"httpd.conf", "com.example.admob", "com.apple.Maps/data.cache"}) p.file(caches + "/" + name, {Tag::Keep});
    for (const char* folder : {"com.apple.keyboards", "com.apple.springboard.newsstand",
                               "com.apple.springboard.sharedimagecache/Persistent", "com.apple.AppStore",
                               "com.apple.storeservices/SSAppImageDatabaseCacheEntry", "com.apple.IconsCache",
                               "com.apple.SiriViewService", "com.apple.UIStatusBar", "ImageCache", "sharedCaches",
                               "SpringBoardIconCache", "SpringBoardIconCache-small", "Three20"}) {
        // In each folder, the file at the top is taken and the images subfolder is recorded as
        // taken whole.
        p.bulkFile(caches + "/" + folder + "/cache-1.dat", unit);
        p.file(caches + "/" + folder + "/images/cache-2.dat");
        p.record(caches + "/" + folder + "/images", unit);
    }
    for (size_t i = 0; i < p.bulk(); ++i) {
        p.bulkFile(caches + fmt::format("/SpringBoardIconCache/{}.png", uuidFor("icon" + std::to_string(i))), unit);
        // These land in the images folder recorded above, so they are left untagged.
        p.bulkFile(caches + fmt::format("/com.apple.keyboards/images/{}.png", i));
    }
    p.file(caches + "/Snapshots/com.apple.mobilesafari/downscaled/main.ktx");
    p.record(caches + "/Snapshots/com.apple.mobilesafari", unit);
    p.file(caches + "/Snapshots/com.saurik.Cydia/downscaled/main.ktx");
    p.record(caches + "/Snapshots/com.saurik.Cydia", unit);
    // A name holding a line break must still be found and taken.
    p.file(caches + "/com.apple.keyboards/line\nbreak.dat", unit);
    p.link(caches + "/com.apple.keyboards/etc", "/etc", {Tag::Keep});
    // Links out of the caches, to "/etc" and "/private/etc", must survive along with their
    // targets.
    p.link(caches + "/etc", "/private/etc", {Tag::Keep});
    // Only the Persistent subfolder of the shared image cache is taken; its sibling stays.
    p.file(caches + "/com.apple.springboard.sharedimagecache/Other/kept.cpbitmap", {Tag::Keep});
    p.file(caches + "/com.apple.storeservices/kept.db", {Tag::Keep});

    // The Messages search index is taken only before iOS 10 and kept from then on.
    p.file(lib("Spotlight/com.apple.MobileSMS/index.spotlightV2"),
           {p.foundation() < kSWFoundationVersion_iOS_10_0 ? "CACHEFILES" : Tag::Keep});
    p.file(lib("googleanalytics-v3.sql"), unit);
    p.file(lib("googleanalytics-v3.sql-shm"), unit);
    p.file(lib("googleanalytics-folder/inside"), {Tag::Keep});
    for (const char* folder : {"Keyboard/Caches", "Keyboard/Cache", "GameKit/Data", "com.apple.iTunesStore/LocalStorage",
                               "com.apple.iTunesStore/Reviews"})
        p.file(lib(std::string(folder) + "/cache.dat"), unit);
    p.file(lib("Keyboard/UserDictionary.sqlite"), {Tag::Keep});
    p.file(lib("Keyboard/en-dynamic.lm/dynamic-lexicon.dat"), {Tag::Keep});

    p.file(home(".bash_history"), unit);
    p.file(home("Documents/admob/ad.html"), unit);
    for (const char* name : {".flurryanalytics", ".initialTimestamp", ".googleanalytics-v2"}) p.file(home("Documents/") + name, unit);
    p.file(home("Documents/googleanalytics-kept.sql"), {Tag::Keep});

    // The root user's places; own() changes owners only under the mobile home, so nothing planted
    // here is given to the mobile user.
    const std::string rootCaches = "/private/var/root/Library/Caches";
    p.file(rootCaches + "/locationd/consolidated.db", unit);
    p.file(rootCaches + "/locationd/clients.plist", {Tag::Keep});
    p.file(rootCaches + "/com.apple.coresymbolicationd/data");
    p.record(rootCaches + "/com.apple.coresymbolicationd", unit);
    p.file(rootCaches + "/com.apple.UIStatusBar/images", unit);
    p.file(rootCaches + "/https_www.google.com_0.localstorage", unit);
    p.file("/private/var/root/.bash_history", unit);
    p.file("/private/var/root/.lesshst", unit);
    p.file("/private/var/root/.profile", {Tag::Keep});

    // Partial package lists are taken, while the complete list beside them is kept.
    p.bulkFile("/private/var/lib/apt/lists/partial/repo.example.com_._Packages.xz", unit);
    p.bulkFile("/private/var/lib/apt/lists/repo.example.com_._Packages", {Tag::Keep});
}

}  // namespace DevicePopulateSteps
