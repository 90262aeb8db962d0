// The package manager's and the file managers' caches and trash.

#include "DevicePlanter.h"

namespace DevicePopulateSteps {

// Each manager's data is planted only when its bundle identifier is a key of apps; the map's
// values are never read. Within each block, what the step must take carries the step's tag, and
// what it must leave carries Tag::Keep.
void plantJailbreakApps(Planter& p, const std::map<std::string, DeviceInstalledApp>& apps) {
    Tags unit = {"APPLICATIONS"};
    if (apps.count("com.saurik.Cydia")) {
        // Its snapshots lie among the cache step's snapshots (planted there).
        p.record(lib("Caches/Snapshots/com.saurik.Cydia"), {"APPLICATIONS"});
        const std::string c = lib("Caches/com.saurik.Cydia");
        // Each cache folder holds an untagged data file while the folder itself is recorded with
        // the step's tag, so the folder is the unit taken whole rather than file by file.
        for (const char* folder : {"LocalStorage", "SDURLCache", "com.apple.opengl", "com.apple.metal", "fsCachedData"}) {
            p.file(c + "/" + folder + "/data");
            p.record(c + "/" + folder, unit);
        }
        for (const char* name : {"ApplicationCache.db", "Cache.db", "Cache.db-wal", "Cache.db-shm"}) p.file(c + "/" + name, unit);
        // Downloads under lists/partial and archives/partial are tagged, while the finished list
        // beside them in lists is kept, so only the partial subfolders' contents may go.
        p.bulkFile(c + "/lists/partial/repo.example.com_._Packages", unit);
        p.bulkFile(c + "/archives/partial/com.example.tweak_1.0_iphoneos-arm.deb", unit);
        p.bulkFile(c + "/lists/repo.example.com_._Packages", {Tag::Keep});
        p.file(c + "/metadata.cb0", {Tag::Keep});
    }
    if (apps.count("com.tigisoftware.Filza")) {
        p.bulkFile(lib("Filza/.Trash/old-download.zip"), unit);
        p.file(lib("Filza/.Trash.metadata/old-download.zip.plist"), unit);
        p.file(lib("Filza/Bookmarks.plist"), {Tag::Keep});
    }
    if (apps.count("eu.heinelt.ifile")) {
        p.bulkFile(lib("iFile/Trash/old.pdf"), unit);
        p.file(lib("iFile/Cache/thumb.png"), unit);
        p.file(lib("iFile/Bookmarks.plist"), {Tag::Keep});
    }
}

}  // namespace DevicePopulateSteps
