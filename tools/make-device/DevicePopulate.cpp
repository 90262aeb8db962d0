#include "DevicePopulate.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <set>

#include <fmt/format.h>

#include "DeviceDeletables.h"
#include "DeviceImage.h"
#include "DevicePackages.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFileTypeNames.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSUserDefaults.h"
#include "MobileContainerManager/MCMContainer.h"

namespace {

using Tags = std::initializer_list<const char*>;
namespace Tag = DevicePlantTag;

constexpr uid_t kMobile = 501;
constexpr const char* kHome = "/private/var/mobile";
constexpr const char* kLibrary = "/private/var/mobile/Library";
constexpr long kDay = 24 * 60 * 60;

uint64_t fnv1a(std::string_view text, uint64_t hash = 14695981039346656037ULL) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Bytes that depend only on the path, so that files differ from each other
// and stay the same from one population to the next.
std::string contentFor(const std::string& path, size_t size) {
    if (size == 0) return "planted at " + path + "\n";
    std::string bytes(size, '\0');
    uint64_t state = fnv1a(path) | 1;
    for (size_t i = 0; i < size; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        bytes[i] = static_cast<char>(state >> 56);
    }
    return bytes;
}

// A generated file's size: from 4 KiB to about 100 KiB.
size_t bulkSize(const std::string& path) { return 4096 + fnv1a(path) % (96 * 1024); }

std::string uuidFor(const std::string& seed) {
    uint64_t a = fnv1a(seed);
    uint64_t b = fnv1a(seed, 0x9E3779B97F4A7C15ULL);
    return fmt::format("{:08X}-{:04X}-4{:03X}-{:04X}-{:012X}", a >> 32, (a >> 16) & 0xFFFF, a & 0xFFF,
                       0x8000 | ((b >> 48) & 0x3FFF), b & 0xFFFFFFFFFFFFULL);
}

// The form the file system gives paths back in: not through "/var".
std::string canonical(const std::string& path) {
    if (path.rfind("/var/", 0) == 0) return "/private" + path;
    return path;
}

// Plants items into the image: parents made as needed (owned by the mobile
// user inside its home, as on the device), whatever stands in the way of a
// file or link replaced, and each tagged item recorded.
class Planter {
public:
    Planter(const DeviceImage& image, double foundation, size_t bulk, std::vector<DevicePlantedItem>& items)
        : image_(image), foundation_(foundation), bulk_(bulk), items_(items), now_(std::time(nullptr)) {}

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    double foundation() const { return foundation_; }
    size_t bulk() const { return bulk_; }

    void folder(const std::string& path, Tags tags = {}) {
        makeFolders(path);
        record(path, tags);
    }

    void file(const std::string& path, Tags tags = {}, size_t size = 0, long ageDays = -1) {
        std::string parent = NSStringPathAdditions::stringByDeletingLastPathComponent(path);
        makeFolders(parent);
        if (!ok()) return;
        std::string host = image_.hostPath(path);
        // A folder or link left where the file belongs (a restored backup,
        // say) gives way to the file.
        struct stat st;
        if (lstat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) NSFileManager::removeItemAtPath(host);
        if (!NSFileManager::writeAtomically(host, contentFor(path, size), 0644)) {
            fail("cannot write " + host);
            return;
        }
        own(path);
        if (ageDays >= 0) {
            struct timespec times[2];
            times[0].tv_sec = times[1].tv_sec = now_ - ageDays * kDay;
            times[0].tv_nsec = times[1].tv_nsec = 0;
            utimensat(AT_FDCWD, host.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
        record(path, tags);
    }

    // A generated file of some size, for volume.
    void bulkFile(const std::string& path, Tags tags = {}) { file(path, tags, bulkSize(path)); }

    void link(const std::string& path, const std::string& target, Tags tags = {}) {
        makeFolders(NSStringPathAdditions::stringByDeletingLastPathComponent(path));
        if (!ok()) return;
        std::string host = image_.hostPath(path);
        struct stat st;
        if (lstat(host.c_str(), &st) == 0) NSFileManager::removeItemAtPath(host);
        if (symlink(target.c_str(), host.c_str()) != 0) {
            fail("cannot link " + host);
            return;
        }
        own(path);
        record(path, tags);
    }

    void plist(const std::string& path, const PlistValue& value, Tags tags = {}) {
        makeFolders(NSStringPathAdditions::stringByDeletingLastPathComponent(path));
        if (ok() && !image_.writePlist(path, value, PlistValue::Format::Binary)) fail("cannot write " + path);
        own(path);
        record(path, tags);
    }

    void fail(const std::string& message) {
        if (error_.empty()) error_ = message + ": " + std::strerror(errno);
    }

    void record(const std::string& path, Tags tags) {
        if (tags.size() == 0) return;
        DevicePlantedItem item{canonical(path), {}};
        for (const char* tag : tags) item.tags.emplace_back(tag);
        items_.push_back(std::move(item));
    }

    // The mobile user owns its home, as on the device.
    void own(const std::string& path) {
        if (path.rfind(std::string(kHome) + "/", 0) == 0) image_.chown(path, kMobile, kMobile);
    }

    const DeviceImage& image() const { return image_; }

private:
    void makeFolders(const std::string& path) {
        if (!ok() || path.empty() || path == "/") return;
        std::string host = image_.hostPath(path);
        struct stat st;
        if (lstat(host.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) return;
            NSFileManager::removeItemAtPath(host);
        }
        makeFolders(NSStringPathAdditions::stringByDeletingLastPathComponent(path));
        if (!ok()) return;
        if (mkdir(host.c_str(), 0755) != 0 && errno != EEXIST) {
            fail("cannot create " + host);
            return;
        }
        own(path);
    }

    const DeviceImage& image_;
    double foundation_;
    size_t bulk_;
    std::vector<DevicePlantedItem>& items_;
    time_t now_;
    std::string error_;
};

std::string lib(const std::string& relative) { return std::string(kLibrary) + "/" + relative; }
std::string home(const std::string& relative) { return std::string(kHome) + "/" + relative; }

// ---- message attachments ----------------------------------------------------------

struct AttachmentRow {
    std::string filename;
    bool null = false;
};

bool writeMessagesDatabase(const DeviceImage& image, double foundation, const std::vector<AttachmentRow>& rows,
                           std::string& error) {
    std::string path = image.hostPath(DevicePopulate::kMessagesDatabasePath);
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) unlink((path + suffix).c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot create " + path;
        sqlite3_close(db);
        return false;
    }
    // The file name is the fifth column (index 4) in both generations of
    // the table, as on the device.
    const bool modern = foundation >= kSWFoundationVersion_iOS_6_0;
    const char* table = modern ? "attachment" : "madrid_attachment";
    std::string schema = fmt::format(
        "BEGIN;"
        "CREATE TABLE message (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, guid TEXT UNIQUE NOT NULL, text TEXT,"
        " date INTEGER DEFAULT 0, is_from_me INTEGER DEFAULT 0);"
        "CREATE TABLE {} (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, {} TEXT UNIQUE NOT NULL,"
        " created_date INTEGER DEFAULT 0, start_date INTEGER DEFAULT 0, filename TEXT, uti TEXT,"
        " mime_type TEXT, transfer_state INTEGER DEFAULT 0, is_outgoing INTEGER DEFAULT 0,"
        " transfer_name TEXT, total_bytes INTEGER DEFAULT 0);"
        "CREATE TABLE message_attachment_join (message_id INTEGER, attachment_id INTEGER);",
        table, modern ? "guid" : "attachment_guid");
    bool ok = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    std::string insert = fmt::format("INSERT INTO {} ({}, created_date, start_date, filename, transfer_name,"
                                     " mime_type) VALUES (?, ?, ?, ?, ?, 'image/jpeg');",
                                     table, modern ? "guid" : "attachment_guid");
    sqlite3_stmt* statement = nullptr;
    ok = ok && sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr) == SQLITE_OK;
    int64_t number = 0;
    for (const auto& row : rows) {
        if (!ok) break;
        ++number;
        std::string guid = uuidFor("attachment" + std::to_string(number));
        std::string name = NSStringPathAdditions::lastPathComponent(row.filename);
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, guid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 2, 700000000 + number * 3600);
        sqlite3_bind_int64(statement, 3, 700000000 + number * 3600);
        if (row.null) {
            sqlite3_bind_null(statement, 4);
        } else {
            sqlite3_bind_text(statement, 4, row.filename.c_str(), -1, SQLITE_TRANSIENT);
        }
        sqlite3_bind_text(statement, 5, name.c_str(), -1, SQLITE_TRANSIENT);
        ok = sqlite3_step(statement) == SQLITE_DONE;
        std::string message = fmt::format(
            "INSERT INTO message (guid, text, date) VALUES ('{}', 'message {}', {});"
            "INSERT INTO message_attachment_join VALUES (last_insert_rowid(), {});",
            uuidFor("message" + std::to_string(number)), number, 700000000 + number * 3600, number);
        ok = ok && sqlite3_exec(db, message.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3_finalize(statement);
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    if (!ok) error = "cannot fill " + path;
    return ok;
}

void plantMessages(Planter& p, std::string& error) {
    const std::string sms = lib("SMS");
    const std::string attachments = sms + "/Attachments";
    const std::string parts = sms + "/Parts";
    std::vector<AttachmentRow> rows;

    // Attachments that messages still show, referred to in each of the
    // forms the database uses.
    struct Referenced {
        std::string folder;  // below the SMS folder
        std::vector<std::string> files;
        std::string rowPrefix;
    };
    std::vector<Referenced> referenced = {
        {"Attachments/0a/10/" + uuidFor("kept photo"), {"IMG_0001.jpeg", "IMG_0001-preview.jpg"}, "~/"},
        {"Attachments/1b/11/" + uuidFor("kept video"), {"IMG_0002.MOV"}, "/var/mobile/"},
        {"Attachments/2c/12/" + uuidFor("kept audio"), {"Audio Message.caf"}, "/private/var/mobile/"},
        {"Parts/3d/13", {"13-1.jpg", "13-2.jpg"}, "~/"},
    };
    for (size_t i = 0; i < p.bulk(); ++i) {
        referenced.push_back({fmt::format("Attachments/{:02x}/{:02}/{}", 0xa0 + i % 16, i % 100,
                                          uuidFor("kept bulk " + std::to_string(i))),
                              {fmt::format("IMG_{:04}.HEIC", 1000 + i)},
                              "~/"});
    }
    std::set<std::string> tops;
    for (const auto& r : referenced) {
        for (const auto& name : r.files) {
            p.bulkFile(sms + "/" + r.folder + "/" + name);
            rows.push_back({r.rowPrefix + "Library/SMS/" + r.folder + "/" + name});
        }
        tops.insert(r.folder.substr(0, r.folder.find('/', r.folder.find('/') + 1)));
    }
    // A message whose attachment never arrived, and one without a file name.
    rows.push_back({"~/Library/SMS/Attachments/9e/14/" + uuidFor("never arrived") + "/IMG_0404.jpeg"});
    rows.push_back({"", true});

    // Attachments of deleted conversations.
    struct Orphan {
        std::string top;     // the outermost folder that deletion leaves empty
        std::string folder;  // the folder holding the files
        std::vector<std::string> files;
    };
    std::vector<Orphan> orphans = {
        {"Attachments/0a/10/" + uuidFor("old photo"), "", {"IMG_0100.jpeg"}},
        {"Attachments/4e", "14/" + uuidFor("old live photo"), {"IMG_0200.HEIC", "IMG_0200-preview.jpg"}},
        // A name holding a line break, which a tool printing one path per
        // line would split into two made-up paths.
        {"Attachments/6a", "16/" + uuidFor("captioned"), {"Photo\nCaption.jpg"}},
        {"Parts/5f", "15", {"15-1.jpg"}},
    };
    for (size_t i = 0; i < p.bulk(); ++i) {
        // Folders "b0" to "ef": never one of the names above.
        orphans.push_back({fmt::format("Attachments/{:02x}", 0xb0 + i % 0x40),
                           fmt::format("{:02}/{}", i % 100, uuidFor("old bulk " + std::to_string(i))),
                           {fmt::format("IMG_{:04}.jpeg", 2000 + i)}});
    }
    for (const auto& o : orphans) {
        std::string folder = sms + "/" + o.top + (o.folder.empty() ? "" : "/" + o.folder);
        for (const auto& name : o.files) p.bulkFile(folder + "/" + name, {Tag::AttachmentsSmart});
        p.record(sms + "/" + o.top, {Tag::AttachmentsEmptied});
        if (std::count(o.top.begin(), o.top.end(), '/') == 1) tops.insert(o.top);
    }
    // An empty folder left behind earlier, and a link out of the folder.
    p.folder(attachments + "/ff", {Tag::AttachmentsSmart});
    tops.insert("Attachments/ff");
    p.link(attachments + "/etc", "/etc", {Tag::Keep});
    for (const auto& top : tops) p.record(sms + "/" + top, {Tag::AttachmentsAll});

    p.file(sms + "/Drafts/Pending/composition.plist", {Tag::Keep});
    p.folder(parts);
    if (!p.ok()) return;
    if (!writeMessagesDatabase(p.image(), p.foundation(), rows, error)) return;
    p.own(DevicePopulate::kMessagesDatabasePath);
    p.record(DevicePopulate::kMessagesDatabasePath, {Tag::Keep});
}

// ---- application containers ---------------------------------------------------------

// What every container collects and the generic cleaner takes. tmpTags: the
// tags of a temporary file, which the file-type step may find as well.
void plantGenericContainer(Planter& p, const std::string& c, const std::string& identifier, const char* step,
                           Tags tmpTags) {
    Tags unit = {step};
    p.file(c + "/Library/Caches/" + identifier + "/Cache.db");
    for (size_t i = 0; i < p.bulk(); ++i)
        p.bulkFile(c + fmt::format("/Library/Caches/{}/fsCachedData/{}", identifier, uuidFor(c + std::to_string(i))));
    p.record(c + "/Library/Caches/" + identifier, unit);
    p.file(c + "/Library/Caches/com.crashlytics.data/session.clsrecord", {});
    p.record(c + "/Library/Caches/com.crashlytics.data", unit);
    p.bulkFile(c + "/Library/Caches/imagecache.dat", unit);
    p.file(c + "/tmp/upload-7F2A.tmp", tmpTags);
    p.file(c + "/tmp/WebKit/Cache/blob", {});
    p.record(c + "/tmp/WebKit", unit);
    p.file(c + "/Library/Application Support/FlurryFiles/session-1.dat", unit);
    p.file(c + "/Library/FlurryFiles/session-2.dat", unit);
    p.file(c + "/Library/Saved Application State/" + identifier + ".savedState/data.data", {});
    p.record(c + "/Library/Saved Application State/" + identifier + ".savedState", unit);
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
    p.file(c + "/Documents/.flurry-folder/inside.txt", {Tag::Keep});
    p.file(c + "/Library/Preferences/" + identifier + ".plist", {Tag::Keep});
    p.file(c + "/Library/Application Support/state.db", {Tag::Keep});
    p.file(c + "/Library/WebKit/Keep/keep.db", {Tag::Keep});
    p.link(c + "/Library/Caches/etc", "/etc", {Tag::Keep});
}

void plantSmallContainer(Planter& p, const std::string& c, const char* step) {
    p.file(c + "/Library/Caches/shared-cache.db", {step});
    p.file(c + "/Library/Preferences/shared.plist", {Tag::Keep});
    p.file(c + "/Documents/shared.sqlite", {Tag::Keep});
}

void plantAppSpecific(Planter& p, const std::string& identifier, const std::string& c) {
    Tags unit = {"APPLICATIONS"};
    if (identifier == "com.google.chrome.ios") {
        std::string d = c + "/Library/Application Support/Google/Chrome/Default";
        for (const char* name : {"Current Tabs", "Last Tabs", "UIWebViewCookies", "session.plist", "History",
                                 "History-journal", "Top Sites", "Top Sites-journal"})
            p.file(d + "/" + name, unit);
        p.file(d + "/Historyfolder/keep", {Tag::Keep});
        p.file(d + "/OTR/incognito.db", unit);
        p.file(d + "/LocalStorage/https_www.example.com_0.localstorage", unit);
        p.file(c + "/Library/Cookies/Cookies.binarycookies", unit);
        for (const char* name : {"Bookmarks", "Preferences", "Login Data"}) p.file(d + "/" + name, {Tag::Keep});
        p.file(c + "/Documents/debug.log", {Tag::FileTypesWithApps});
    } else if (identifier == "com.facebook.Facebook") {
        p.file(c + "/Library/Cookies/Cookies.binarycookies", unit);
        p.bulkFile(c + "/Library/Application Support/com.facebook.Facebook/videoads/ad-1.mp4", unit);
        p.file(c + "/Library/Application Support/com.facebook.Facebook/videoads/cache/index", {});
        p.record(c + "/Library/Application Support/com.facebook.Facebook/videoads/cache", unit);
        p.file(c + "/Library/Application Support/com.facebook.Facebook/FBSessionStore", {Tag::Keep});
    } else if (identifier == "com.facebook.Messenger") {
        p.file(c + "/Library/Cookies/Cookies.binarycookies", unit);
    } else if (identifier == "com.google.GoogleMobile") {
        p.file(c + "/Library/GoogleMobile/searchhistory.db", unit);
        p.file(c + "/Library/GoogleMobile/SearchHistoryImages/thumb-1.jpg", unit);
        p.file(c + "/Library/GoogleMobile/settings.plist", {Tag::Keep});
        p.file(c + "/Library/Cookies/Cookies.binarycookies", {Tag::Keep});
    } else if (identifier == "com.google.Maps") {
        for (const char* name : {"Objects.sqlite", "ServerControlledParams", "StreetView.sqlite", "Tiles.sqlite"})
            p.bulkFile(c + "/Library/Application Support/" + name, unit);
        p.bulkFile(c + "/Library/Application Support/OfflineMaps.sqlite", {Tag::Keep});
    } else if (identifier == "com.burbn.instagram") {
        p.file(c + "/Documents/feed.coded", unit);
        p.file(c + "/Documents/stories.coded", unit);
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
        p.file(c + "/Documents/com.atebits.tweetie.users/account.plist", {Tag::Keep});
    }
}

bool isInUserContainerFolder(const std::string& path) {
    for (const char* folder : {kMCMAppBundleFolder, kMCMLegacyAppBundleFolder, kMCMAppDataFolder, kMCMSharedDataFolder,
                               kDeviceLegacyApplicationsFolder}) {
        if (path.rfind(std::string(folder) + "/", 0) == 0) return true;
    }
    return false;
}

void plantApplications(Planter& p, const std::map<std::string, DeviceInstalledApp>& apps) {
    static const std::set<std::string> cleaned = {
        "com.google.chrome.ios", "com.facebook.Facebook", "com.facebook.Messenger", "com.google.GoogleMobile",
        "com.google.Maps", "com.burbn.instagram", "com.spotify.client", "com.atebits.Tweetie2"};
    for (const auto& [identifier, app] : apps) {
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
            for (const auto& [group, container] : app.groupContainers) {
                plantSmallContainer(p, canonical(container), "APPLICATIONS");
                p.file(canonical(container) + "/Library/Caches/sync.tmp", {"APPLICATIONS", Tag::FileTypesWithApps});
            }
            for (const auto& [plugin, container] : app.pluginContainers)
                plantSmallContainer(p, canonical(container), "APPLICATIONS");
        } else {
            // Apple's applications and the one left out of cleaning keep
            // everything, caches and temporary files included.
            p.file(c + "/Library/Caches/" + identifier + "/Cache.db", {Tag::Keep});
            p.file(c + "/Library/Caches/data.cache", {Tag::Keep});
            p.file(c + "/Documents/data.sqlite", {Tag::Keep});
            if (identifier == DevicePopulate::kExcludedAppIdentifier) {
                p.file(c + "/Documents/entries.log", {Tag::Keep});
                p.file(c + "/tmp/draft.tmp", {Tag::Keep});
                for (const auto& [group, container] : app.groupContainers)
                    p.file(canonical(container) + "/Library/Caches/shared.tmp", {Tag::Keep});
            }
        }
    }
}

void plantSafari(Planter& p) {
    Tags unit = {"SAFARI"};
    // The browser's data in the mobile user's home (its container's copies
    // are planted with the container).
    const std::string s = lib("Safari");
    for (const char* name : {"RecentSearches.plist", "SuspendState.plist", "History.db", "History.db-lock",
                             "History.db-wal", "BrowserState.db", "BrowserState.db-shm"})
        p.file(s + "/" + name, unit);
    p.file(s + "/Bookmarks.db", {Tag::Keep});
    p.file(s + "/HistoryIndex.sk", {Tag::Keep});
    p.file(s + "/History.folder/keep", {Tag::Keep});
    for (size_t i = 0; i < p.bulk(); ++i) p.bulkFile(lib(fmt::format("Caches/Safari/Thumbnail-{}.png", i)), unit);
    p.file(lib("Caches/Safari/Webpage Previews/preview.png"));
    p.record(lib("Caches/Safari/Webpage Previews"), unit);
    p.file(lib("Caches/com.apple.WebAppCache/ApplicationCache.db"), unit);
    p.file(lib("WebKit/Cookies/Cookies.binarycookies"), unit);
    p.file(lib("WebKit/Databases/Databases.db"), unit);
    p.file(lib("WebKit/LocalStorage/https_www.example.com_0.localstorage"), unit);
    p.file("/private/var/root/Library/WebKit/LocalStorage/file__0.localstorage", unit);
    const std::string m = lib("Caches/com.apple.mobilesafari");
    for (const char* name : {"Cache.db", "Cache.db-wal", "Cache.db-shm", "RecentSearches.plist"}) p.file(m + "/" + name, unit);
    for (size_t i = 0; i < p.bulk(); ++i) p.bulkFile(m + fmt::format("/Thumbnails/{}.png", uuidFor("tab" + std::to_string(i))), unit);
    p.file(m + "/SafariState.plist", {Tag::Keep});
    p.file(m + "/fsCachedData/object", {Tag::Keep});
}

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

void plantJailbreakApps(Planter& p, const std::map<std::string, DeviceInstalledApp>& apps) {
    Tags unit = {"APPLICATIONS"};
    if (apps.count("com.saurik.Cydia")) {
        // Its snapshots lie among the cache step's snapshots (planted there).
        p.record(lib("Caches/Snapshots/com.saurik.Cydia"), {"APPLICATIONS"});
        const std::string c = lib("Caches/com.saurik.Cydia");
        for (const char* folder : {"LocalStorage", "SDURLCache", "com.apple.opengl", "com.apple.metal", "fsCachedData"}) {
            p.file(c + "/" + folder + "/data");
            p.record(c + "/" + folder, unit);
        }
        for (const char* name : {"ApplicationCache.db", "Cache.db", "Cache.db-wal", "Cache.db-shm"}) p.file(c + "/" + name, unit);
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

// ---- software updates, battery logs, packages -----------------------------------------

void plantUpdates(Planter& p) {
    Tags unit = {"OTAUPDATES"};
    p.bulkFile("/private/var/MobileSoftwareUpdate/mnt1/payload.bin");
    p.record("/private/var/MobileSoftwareUpdate/mnt1", unit);
    p.bulkFile("/private/var/MobileSoftwareUpdate/update.zip", unit);
    p.link("/private/var/MobileSoftwareUpdate/etc", "/etc", {Tag::Keep});
    p.file(home("MobileSoftwareUpdate/restore.plist"), unit);
    const std::string assets = lib("Assets");
    for (const char* folder : {"com_apple_MobileAsset_SoftwareUpdate", "com_apple_MobileAsset_SoftwareUpdateDocumentation",
                               "com_apple_MobileAsset_SoftwareUpdat_Legacy"}) {
        p.bulkFile(assets + "/" + folder + "/" + uuidFor(folder) + ".asset/AssetData/payload.bin");
        p.record(assets + "/" + folder, unit);
    }
    p.file(assets + "/com_apple_MobileAsset_DictionaryServices_dictionary2/dictionary.asset", {Tag::Keep});
    const std::string system = "/private/var/MobileAsset/Assets";
    for (const char* folder : {"com_apple_MobileAsset_SoftwareUpdate", "com_apple_MobileAsset_SoftwareUpdateDocumentation"}) {
        p.bulkFile(system + "/" + folder + "/" + uuidFor(folder) + ".asset/AssetData/payload.bin");
        p.record(system + "/" + folder, unit);
    }
    p.file(system + "/com_apple_MobileAsset_SoftwareUpdat_Legacy/keep.asset", {Tag::Keep});
    p.file(system + "/com_apple_MobileAsset_Font5/font.asset", {Tag::Keep});
}

void plantBattery(Planter& p) {
    if (p.foundation() < kSWFoundationVersion_iOS_8_0) return;
    Tags unit = {"BATTERYDATA"};
    const std::string archives = lib("BatteryLife/Archives");
    for (size_t i = 0; i < p.bulk(); ++i)
        p.bulkFile(archives + fmt::format("/powerlog_2024-02-{:02}_{}.PLSQL.gz", 1 + i % 28, uuidFor("pl" + std::to_string(i)).substr(0, 8)), unit);
    p.file(archives + "/Upload/pending.PLSQL.gz");
    p.record(archives + "/Upload", unit);
    p.bulkFile(lib("BatteryLife/CurrentPowerlog.PLSQL"), {Tag::Keep});
    if (p.foundation() < kSWFoundationVersion_iOS_9_2) return;
    // The power log's own system group container: only archives at exactly
    // that depth and older than a week are taken.
    const std::string group = std::string(kMCMSharedSystemDataFolder) + "/" + uuidFor("systemgroup.com.apple.powerlog");
    p.plist(group + "/" + kMCMMetadataFileName,
            PlistValue::Dictionary{{kMCMMetadataIdentifierKey, "systemgroup.com.apple.powerlog"},
                                   {kMCMMetadataContentClassKey, 13},
                                   {kMCMMetadataUUIDKey, NSStringPathAdditions::lastPathComponent(group)},
                                   {kMCMMetadataSchemaVersionKey, 1}});
    const std::string groupArchives = group + "/Library/BatteryLife/Archives";
    p.file(groupArchives + "/powerlog_2024-01-01_old.PLSQL.gz", unit, bulkSize(groupArchives + "/old"), 30);
    p.file(groupArchives + "/powerlog_2024-01-02_old.PLSQL.gz", unit, bulkSize(groupArchives + "/old2"), 9);
    p.file(groupArchives + "/powerlog_recent.PLSQL.gz", {Tag::Keep}, 0, 2);
    p.file(groupArchives + "/Nested/powerlog_deeper.PLSQL.gz", {Tag::Keep}, 0, 30);
    p.file(group + "/Library/BatteryLife/CurrentPowerlog.PLSQL", {Tag::Keep}, 0, 30);
    const std::string other = std::string(kMCMSharedSystemDataFolder) + "/" + uuidFor("systemgroup.com.apple.configurationprofiles");
    p.file(other + "/Library/ConfigurationProfiles/profile.plist", {Tag::Keep}, 0, 30);
}

void plantPackages(Planter& p) {
    if (!p.ok()) return;
    DevicePackages packages(p.image());
    std::string error;
    const auto specs = DevicePackages::defaultPackages();
    if (!packages.reset(error) || !packages.install(specs, error) ||
        !packages.addDiversions(DevicePackages::defaultDiversions(), error)) {
        p.fail(error);
        return;
    }
    for (const auto& spec : specs) {
        const std::string info = std::string("/private/var/lib/dpkg/info/") + spec.identifier;
        if (spec.status.ends_with(" config-files")) {
            p.record(info + ".list", {Tag::Purged});
            p.record(info + ".postrm", {Tag::Purged});
        } else if (!spec.status.ends_with(" not-installed")) {
            p.record(info + ".list", {Tag::Keep});
            for (const auto& path : spec.files) p.record(path, {Tag::Keep});
        }
    }
}

// ---- logs, caches, temporary files --------------------------------------------------------

void plantLogs(Planter& p) {
    Tags unit = {"LOGFILES"};
    Tags logFile = {"LOGFILES", Tag::FileTypesNotAnalysed};
    const std::string logs = lib("Logs");
    const std::string crash = logs + "/CrashReporter";
    const std::string first = crash + "/Safari-2024-03-01-101500.ips";
    p.bulkFile(first, unit);
    for (size_t i = 0; i < p.bulk(); ++i)
        p.bulkFile(crash + fmt::format("/{}-2024-03-{:02}-1{:05}.ips", i % 2 ? "SpringBoard" : "MobileSafari", 1 + i % 28, i),
                   unit);
    p.bulkFile(crash + "/Retired/SpringBoard-2023-12-24-080000.ips", unit);
    p.file(crash + "/DiagnosticLogs/sysdiagnose/summary.txt", unit);
    p.file(logs + "/AppleSupport/general.log", logFile);
    p.file(logs + "/MobileInstallation/mobile_installation.log", logFile);
    p.file(logs + "/MobileInstallation/mobile_installation.log.0", unit);
    p.file(logs + "/line\nbreak.log", logFile);
    // Links that crash reports leave, and links that lead out of the logs.
    p.link(crash + "/LatestCrash-Safari.ips", "Safari-2024-03-01-101500.ips", {Tag::LogLink});
    p.link(crash + "/Retired/previous.ips", "../Safari-2024-03-01-101500.ips", {Tag::LogLink});
    p.link(crash + "/syslog.ips", "/var/log/syslog", {Tag::LogLink});
    p.link(crash + "/Important.ips", "/var/mobile/Documents/Important.pdf", {Tag::LogLink});
    p.link(crash + "/passwd.ips", "/private/etc/passwd", {Tag::LogLink});
    p.link(crash + "/etc", "/etc", {Tag::LogLink});
    p.link(crash + "/device-etc", "/private/etc", {Tag::LogLink});
    p.link(logs + "/etc", "/etc", {Tag::Keep});

    p.file("/private/var/logs/AppleSupport/general.log", logFile);
    p.file("/private/var/logs/lockdownd.txt", unit);
    p.bulkFile("/private/var/log/syslog", unit);
    p.file("/private/var/log/asl/2024.03.01.G80.asl", unit);
    p.file("/private/var/log/apt/history.log", logFile);
    p.file("/private/var/log/apt/term.log", logFile);
    p.file("/private/var/wireless/Library/Logs/CrashReporter/CommCenter-2024-03-01.ips", unit);
    p.file("/private/var/wireless/Library/Logs/awd/awd_2024.metriclog", unit);
    p.file("/private/var/wireless/Library/Logs/baseband.log", logFile);
    p.file("/private/var/wireless/Library/Preferences/com.apple.commcenter.plist", {Tag::Keep});
    p.file("/Library/Logs/Updater.log", {Tag::FileTypesNotAnalysed});
}

void plantCaches(Planter& p) {
    Tags unit = {"CACHEFILES"};
    const std::string caches = lib("Caches");
    for (const char* name : {"BarDialer_selected", "BarRecents", "BarRecents_selected", "BarVM", "BarVM_selected",
                             "Maps/MapTiles/MapTiles.sqlitedb", "MapTiles/MapTiles.sqlitedb",
                             "com.apple.SpringBoard.notificationCenterLinen"})
        p.file(caches + "/" + name, unit);
    // A folder under a name the step takes only as a file.
    p.file(caches + "/BarDialer/inside", {Tag::Keep});
    p.record(caches + "/BarDialer", {Tag::Keep});
    for (const char* folder : {"al", "pagead2.googlesyndication.com", "admob"}) {
        p.file(caches + "/" + folder + "/object");
        p.record(caches + "/" + folder, unit);
    }
    p.file(caches + "/com.apple.springboard-imagecache-icons", unit);
    p.file(caches + "/com.apple.springboard-imagecache-smallicons", unit);
    p.file(caches + "/com.apple.SpringBoard.folderSwitcherLinen", unit);
    p.file(caches + "/com.apple.springboard-imagecache-folder/inside", {Tag::Keep});
    for (const char* name : {"http_www.example.com_0.localstorage", "https_www.example.com_0.localstorage",
                             "com.google.analytics", "media.admob.cache"})
        p.file(caches + "/" + name, unit);
    p.file(caches + "/https_folder/inside");
    p.record(caches + "/https_folder", unit);
    for (const char* name : {"httpd.conf", "com.example.admob", "com.apple.Maps/data.cache"}) p.file(caches + "/" + name, {Tag::Keep});
    for (const char* folder : {"com.apple.keyboards", "com.apple.springboard.newsstand",
                               "com.apple.springboard.sharedimagecache/Persistent", "com.apple.AppStore",
                               "com.apple.storeservices/SSAppImageDatabaseCacheEntry", "com.apple.IconsCache",
                               "com.apple.SiriViewService", "com.apple.UIStatusBar", "ImageCache", "sharedCaches",
                               "SpringBoardIconCache", "SpringBoardIconCache-small", "Three20"}) {
        p.bulkFile(caches + "/" + folder + "/cache-1.dat", unit);
        p.file(caches + "/" + folder + "/images/cache-2.dat");
        p.record(caches + "/" + folder + "/images", unit);
    }
    for (size_t i = 0; i < p.bulk(); ++i) {
        p.bulkFile(caches + fmt::format("/SpringBoardIconCache/{}.png", uuidFor("icon" + std::to_string(i))), unit);
        p.bulkFile(caches + fmt::format("/com.apple.keyboards/images/{}.png", i));
    }
    p.file(caches + "/Snapshots/com.apple.mobilesafari/downscaled/main.ktx");
    p.record(caches + "/Snapshots/com.apple.mobilesafari", unit);
    p.file(caches + "/Snapshots/com.saurik.Cydia/downscaled/main.ktx");
    p.record(caches + "/Snapshots/com.saurik.Cydia", unit);
    p.file(caches + "/com.apple.keyboards/line\nbreak.dat", unit);
    p.link(caches + "/com.apple.keyboards/etc", "/etc", {Tag::Keep});
    p.link(caches + "/etc", "/private/etc", {Tag::Keep});
    p.file(caches + "/com.apple.springboard.sharedimagecache/Other/kept.cpbitmap", {Tag::Keep});
    p.file(caches + "/com.apple.storeservices/kept.db", {Tag::Keep});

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

    p.bulkFile("/private/var/lib/apt/lists/partial/repo.example.com_._Packages.xz", unit);
    p.bulkFile("/private/var/lib/apt/lists/repo.example.com_._Packages", {Tag::Keep});
}

void plantTemporary(Planter& p) {
    Tags unit = {"TEMPFILES"};
    const std::string tmp = "/private/var/tmp";
    p.file(tmp + "/log-upload-2024.txt", unit);
    p.file(tmp + "/logs/upload.txt");
    p.record(tmp + "/logs", unit);
    p.file(tmp + "/cache/MediaCache/diskcacherepository.plist", unit);
    p.file(tmp + "/com.apple.mobileinstallation.tmp", {"TEMPFILES", Tag::FileTypesNotAnalysed});
    for (size_t i = 0; i < p.bulk(); ++i) p.bulkFile(tmp + fmt::format("/AppleSupport-{}.bin", i), unit);
    for (const char* name : {"sock", "sshstate", "SpringBoard_reboot_flag", ".iomfgamma.dat", ".pangu93loaded",
                             "jailbreakd.pid", "slide.txt", "com.apple.bluedaemon.pid", "sub/sock", "sub/slide.txt"})
        p.file(tmp + "/" + name, {Tag::Keep});
    p.link(tmp + "/etc", "/etc", {Tag::Keep});
    p.link(tmp + "/mobile-documents", "/private/var/mobile/Documents", {Tag::Keep});
    p.link(tmp + "/hosts.tmp", "/etc/hosts", {Tag::Keep});
    p.file("/private/var/spool/mdt/mdt-1.dat", unit);
    p.file("/private/var/spool/mdt/queue/job");
    p.record("/private/var/spool/mdt/queue", unit);
    p.bulkFile(home("Media/ApplicationArchives/Chrome.ipa"), unit);
}

void plantFileTypes(Planter& p) {
    Tags unit = {"FILETYPECLEANUP"};
    p.file(home("Documents/export.log"), unit);
    p.file(home("Documents/old.logs"), unit);
    p.file(home("Media/Downloads/notes.temp"), unit);
    // A photo and, beside it, a file whose name holds the photo's name and a
    // line break: only the second one is a log file.
    p.file(home("Media/DCIM/100APPLE/IMG_0001.JPG\n.log"), unit);
    p.bulkFile(home("Media/DCIM/100APPLE/IMG_0001.JPG"), {Tag::Keep});
    p.file(home("Documents/folder.log/inside.txt"), {Tag::Keep});
    p.link(home("Documents/hosts.log"), "/etc/hosts", {Tag::Keep});
    for (const char* name : {"ARCHIVE.LOG", "archive.log.gz", "catalog", "notes.logx"}) p.file(home("Documents/") + name, {Tag::Keep});
    // The program's own data folder, where the run's log is open.
    p.file(lib("Sweepora/previous.log"), {Tag::Keep});
}

// ---- custom entries and the program's settings ------------------------------------------------

PlistValue::Dictionary customFile(const std::string& path) { return {{"filePath", path}, {"fileType", NSFileTypeRegular}}; }

PlistValue::Dictionary customFolder(const std::string& path, int mode, bool recursive, const char* start = nullptr,
                                    const char* middle = nullptr, const char* end = nullptr) {
    PlistValue::Dictionary entry{{"filePath", path},
                                 {"fileType", NSFileTypeDirectory},
                                 {"customFolderSetting", mode},
                                 {"recursive", recursive}};
    if (start) entry["startPattern"] = start;
    if (middle) entry["middlePattern"] = middle;
    if (end) entry["endPattern"] = end;
    return entry;
}

PlistValue::Array plantCustomEntries(Planter& p) {
    Tags unit = {"CUSTOMFILES"};
    p.bulkFile(home("Media/Recordings/Old Memo.m4a"), unit);
    p.bulkFile(home("Media/Recordings/Kept Memo.m4a"), {Tag::Keep});
    p.file(home("Documents/Downloads/OldStuff/a.zip"));
    p.file(home("Documents/Downloads/OldStuff/nested/b.zip"));
    p.record(home("Documents/Downloads/OldStuff"), unit);
    p.file(home("Documents/Downloads/kept.zip"), {Tag::Keep});
    // Direct entries ending in ".part": files and folders, but not below.
    p.file(home("Documents/Exports/a.part"), unit);
    p.file(home("Documents/Exports/b.part/inner.txt"));
    p.record(home("Documents/Exports/b.part"), unit);
    p.file(home("Documents/Exports/sub/c.part"), {Tag::Keep});
    p.file(home("Documents/Exports/d.txt"), {Tag::Keep});
    // Every file ending in ".bak" anywhere below; no folder.
    p.file(home("Documents/Backups/a.bak"), unit);
    p.file(home("Documents/Backups/sub/c.bak"), unit);
    p.file(home("Documents/Backups/sub.bak/inner.txt"), {Tag::Keep});
    p.file(home("Documents/Backups/x.txt"), {Tag::Keep});
    // The files directly in a folder.
    p.bulkFile(home("Media/Downloads/Incoming/file1.zip"), unit);
    p.file(home("Media/Downloads/Incoming/file2.pdf"), unit);
    p.file(home("Media/Downloads/Incoming/Nested/keep.pdf"), {Tag::Keep});
    p.link(home("Media/Downloads/Incoming/etc"), "/etc", {Tag::Keep});
    // Everything named "cache-..." anywhere below, a matching folder whole.
    p.file(home("Documents/Cache/cache-a"), unit);
    p.file(home("Documents/Cache/cache-dir/inner"));
    p.file(home("Documents/Cache/cache-dir/cache-inner"));
    p.record(home("Documents/Cache/cache-dir"), unit);
    p.file(home("Documents/Cache/nested/cache-b"), unit);
    p.file(home("Documents/Cache/nested/keep"), {Tag::Keep});
    p.file(home("Documents/Cache/notcache-c"), {Tag::Keep});
    p.file(home("Documents/Keep/kept.txt"), {Tag::Keep});

    return {
        customFile("/var/mobile/Media/Recordings/Old Memo.m4a"),
        customFolder("/var/mobile/Documents/Downloads/OldStuff", 0, false),
        customFolder("/var/mobile/Documents/Exports", 1, false, nullptr, nullptr, ".part"),
        customFolder("/var/mobile/Documents/Backups", 2, true, nullptr, nullptr, ".bak"),
        customFolder("/var/mobile/Media/Downloads/Incoming", 2, false),
        customFolder("/var/mobile/Documents/Cache", 1, true, "cache-"),
        // A folder entered as a file: only a regular file is taken.
        customFile("/var/mobile/Documents/Keep"),
        // Entries that would reach far beyond what they name.
        customFile("relative/notes.txt"),
        customFolder("/var/mobile/../../private/etc", 0, false),
        customFolder("/", 1, false),
        customFolder("/var/mobile/Documents/..", 1, true),
        customFile("   "),
    };
}

void plantKeepers(Planter& p) {
    Tags keep = {Tag::Keep};
    p.bulkFile(home("Documents/Important.pdf"), keep);
    for (size_t i = 0; i < p.bulk() * 2; ++i) p.bulkFile(home(fmt::format("Media/DCIM/100APPLE/IMG_{:04}.JPG", 10 + i)), keep);
    p.bulkFile(home("Media/iTunes_Control/Music/F00/ABCD.mp3"), keep);
    p.bulkFile(lib("AddressBook/AddressBook.sqlitedb"), keep);
    p.file(lib("Preferences/com.apple.springboard.plist"), keep);
    p.bulkFile(lib("Notes/notes.sqlite"), keep);
    p.bulkFile(lib("Mail/Envelope Index"), keep);
    p.file(lib("Mail/Downloads/attachment.pdf"), keep);
    p.file("/private/etc/apt/sources.list.d/example.list", keep);
    p.file("/Library/MobileSubstrate/DynamicLibraries/StatusBarClock.dylib", keep);
    p.file("/Library/MobileSubstrate/DynamicLibraries/StatusBarClock.plist", keep);
    p.file("/Library/Caches/com.apple.xpcd/cache.plist", keep);
}

PlistValue::Dictionary settings(const PlistValue::Array& customEntries) {
    PlistValue::Dictionary steps;
    for (const char* key : {"SAFARI", "APPLICATIONS", "OTAUPDATES", "BATTERYDATA", "DEPENDENCIES", "LOGFILES",
                            "CACHEFILES", "TEMPFILES", "FILETYPECLEANUP", "CUSTOMFILES"})
        steps[key] = true;
    steps["ATTACHMENTS"] = 1;
    return {
        {"cleanupSettings", steps},
        {"fileTypes", PlistValue::Array{"log", "logs", "tmp", "temp"}},
        {"customFiles", customEntries},
        {"excludedApps", PlistValue::Dictionary{{DevicePopulate::kExcludedAppIdentifier, 1}}},
        {"testMode", false},
        {"warningPopups", true},
    };
}

}  // namespace

DevicePopulate::DevicePopulate(const DeviceImage& image, std::string iosVersion, DevicePopulateOptions options)
    : image_(image), iosVersion_(std::move(iosVersion)), options_(options) {}

bool DevicePopulate::populate(std::string& error) {
    double foundation = SWFoundationVersionForSystemVersion(iosVersion_).value_or(0);
    if (foundation <= 0) {
        error = "not an iOS version: " + iosVersion_;
        return false;
    }
    items_.clear();
    apps_.clear();

    auto specs = DeviceApps::defaultApps(iosVersion_);
    DeviceAppSpec diary;
    diary.identifier = kExcludedAppIdentifier;
    diary.name = "Diary";
    diary.displayName = "Diary";
    if (foundation >= kSWFoundationVersion_iOS_8_0) diary.groups = {"group.com.example.diary"};
    specs.push_back(diary);
    std::vector<DeviceInstalledApp> installed;
    DeviceApps installer(image_, iosVersion_);
    if (!installer.install(specs, error, &installed)) return false;
    for (auto& app : installed) apps_[app.identifier] = app;

    Planter p(image_, foundation, options_.bulk, items_);
    plantMessages(p, error);
    if (!error.empty()) return false;
    plantApplications(p, apps_);
    plantSafari(p);
    if (auto safari = apps_.find("com.apple.mobilesafari"); safari != apps_.end() && safari->second.dataContainer)
        plantSafariContainer(p, canonical(*safari->second.dataContainer));
    plantJailbreakApps(p, apps_);
    plantUpdates(p);
    plantBattery(p);
    plantPackages(p);
    plantLogs(p);
    plantCaches(p);
    plantTemporary(p);
    plantFileTypes(p);
    PlistValue::Array customEntries = plantCustomEntries(p);
    plantKeepers(p);
    if (p.ok() && !DeviceDeletables::plant(image_, items_, error)) return false;
    if (p.ok() && !image_.writePlist(NSUserDefaults::standardUserDefaultsPath(), settings(customEntries),
                                     PlistValue::Format::Binary))
        p.fail("cannot write the settings");
    if (!p.ok()) {
        error = p.error();
        return false;
    }
    return true;
}
