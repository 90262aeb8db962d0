// The browser's data in the mobile user's home and in its container.

#include "DevicePlanter.h"

namespace DevicePopulateSteps {

void plantSafari(Planter& p) {
    Tags unit = {"SAFARI"};
    // The browser's data in the mobile user's home (its container's copies
    // are planted with the container).
    const std::string s = lib("Safari");
    // History.db and its lock and WAL files are taken, while History.folder and HistoryIndex.sk
    // below are kept, so a shared "History" prefix is not what decides.
    for (const char* name : {"RecentSearches.plist", "SuspendState.plist", "History.db", "History.db-lock",
                             "History.db-wal", "BrowserState.db", "BrowserState.db-shm"})
        p.file(s + "/" + name, unit);
    p.file(s + "/Bookmarks.db", {Tag::Keep});
    p.file(s + "/HistoryIndex.sk", {Tag::Keep});
    p.file(s + "/History.folder/keep", {Tag::Keep});
    // Names run Thumbnail-0.png, Thumbnail-1.png, and so on, one for each bulk step.
    for (size_t i = 0; i < p.bulk(); ++i) p.bulkFile(lib(fmt::format("Caches/Safari/Thumbnail-{}.png", i)), unit);
    // The file inside is untagged and the folder is recorded with the step's tag, so the folder
    // goes as one unit.
    p.file(lib("Caches/Safari/Webpage Previews/preview.png"));
    p.record(lib("Caches/Safari/Webpage Previews"), unit);
    p.file(lib("Caches/com.apple.WebAppCache/ApplicationCache.db"), unit);
    p.file(lib("WebKit/Cookies/Cookies.binarycookies"), unit);
    p.file(lib("WebKit/Databases/Databases.db"), unit);
    p.file(lib("WebKit/LocalStorage/https_www.example.com_0.localstorage"), unit);
    // The root user's LocalStorage is taken along with the mobile user's.
    p.file("/private/var/root/Library/WebKit/LocalStorage/file__0.localstorage", unit);
    const std::string m = lib("Caches/com.apple.mobilesafari");
    for (const char* name : {"Cache.db", "Cache.db-wal", "Cache.db-shm", "RecentSearches.plist"}) p.file(m + "/" + name, unit);
    // Each tab's thumbnail is named by uuidFor("tab" + i), so the names are fixed for a given
    // bulk.
    for (size_t i = 0; i < p.bulk(); ++i) p.bulkFile(m + fmt::format("/Thumbnails/{}.png", uuidFor("tab" + std::to_string(i))), unit);
    p.file(m + "/SafariState.plist", {Tag::Keep});
    // Files in the browser's own cache folder are taken, but its fsCachedData subfolder is kept.
    p.file(m + "/fsCachedData/object", {Tag::Keep});
}

// c is the container's root. Thumbnails directly in the folder are taken while the one in Sub
// stays, and the same holds for Image Cache and its Favicons subfolder.
void plantSafariContainer(Planter& p, const std::string& c) {
    Tags unit = {"SAFARI"};
    for (size_t i = 0; i < p.bulk(); ++i) p.bulkFile(c + fmt::format("/Library/Safari/Thumbnails/{}.png", i), unit);
    p.file(c + "/Library/Safari/Thumbnails/Sub/kept.png", {Tag::Keep});
    for (const char* name : {"RecentSearches.plist", "SuspendState.plist", "History.db", "History.db-wal",
                             "BrowserState.db"})
        p.file(c + "/Library/Safari/" + name, unit);
    p.file(c + "/Library/Safari/Bookmarks.db", {Tag::Keep});
    p.file(c + "/Library/Safari/HistoryIndex.sk", {Tag::Keep});
    p.file(c + "/Library/Image Cache/icon-1.png", unit);
    p.file(c + "/Library/Image Cache/Favicons/favicon.png", {Tag::Keep});
}

}  // namespace DevicePopulateSteps
