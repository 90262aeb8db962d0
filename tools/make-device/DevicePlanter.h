#pragma once
// What the populate steps share: the planter that writes items into the
// image and records their tags, and the names every step derives its
// paths and contents from. Each step lives in a file of its own
// (DevicePopulate<Step>.cpp); DevicePopulate.cpp calls them in order.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "DeviceImage.h"
#include "DevicePopulate.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/PropertyList.h"

namespace DevicePopulateSteps {

using Tags = std::initializer_list<const char*>;
namespace Tag = DevicePlantTag;

inline constexpr uid_t kMobile = 501;
inline constexpr const char* kHome = "/private/var/mobile";
inline constexpr const char* kLibrary = "/private/var/mobile/Library";
inline constexpr long kDay = 24 * 60 * 60;

inline uint64_t fnv1a(std::string_view text, uint64_t hash = 14695981039346656037ULL) {
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// Bytes that depend only on the path, so that files differ from each other
// and stay the same from one population to the next.
inline std::string contentFor(const std::string& path, size_t size) {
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
inline size_t bulkSize(const std::string& path) { return 4096 + fnv1a(path) % (96 * 1024); }

inline std::string uuidFor(const std::string& seed) {
    uint64_t a = fnv1a(seed);
    uint64_t b = fnv1a(seed, 0x9E3779B97F4A7C15ULL);
    return fmt::format("{:08X}-{:04X}-4{:03X}-{:04X}-{:012X}", a >> 32, (a >> 16) & 0xFFFF, a & 0xFFF,
                       0x8000 | ((b >> 48) & 0x3FFF), b & 0xFFFFFFFFFFFFULL);
}

// The form the file system gives paths back in: not through "/var".
inline std::string canonical(const std::string& path) {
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
        if (!write(path, contentFor(path, size), 0644)) return;
        if (ageDays >= 0) {
            std::string host = image_.hostPath(path);
            struct timespec times[2];
            times[0].tv_sec = times[1].tv_sec = now_ - ageDays * kDay;
            times[0].tv_nsec = times[1].tv_nsec = 0;
            utimensat(AT_FDCWD, host.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
        record(path, tags);
    }

    // A file with the given bytes (a hand-written list, say).
    void text(const std::string& path, const std::string& contents, Tags tags = {}, mode_t mode = 0644) {
        if (write(path, contents, mode)) record(path, tags);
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

    void plist(const std::string& path, const PlistValue& value, Tags tags = {},
               PlistValue::Format format = PlistValue::Format::Binary) {
        makeFolders(NSStringPathAdditions::stringByDeletingLastPathComponent(path));
        if (ok() && !image_.writePlist(path, value, format)) fail("cannot write " + path);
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
    // Writes a file, its folders made first; a folder or link left where the
    // file belongs (a restored backup, say) gives way to it.
    bool write(const std::string& path, const std::string& contents, mode_t mode) {
        makeFolders(NSStringPathAdditions::stringByDeletingLastPathComponent(path));
        if (!ok()) return false;
        std::string host = image_.hostPath(path);
        struct stat st;
        if (lstat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) NSFileManager::removeItemAtPath(host);
        if (!NSFileManager::writeAtomically(host, contents, mode)) {
            fail("cannot write " + host);
            return false;
        }
        own(path);
        return true;
    }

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

inline std::string lib(const std::string& relative) { return std::string(kLibrary) + "/" + relative; }
inline std::string home(const std::string& relative) { return std::string(kHome) + "/" + relative; }

// ---- the steps, in the order DevicePopulate::populate calls them ----------------------------

// Sets error when the messages database cannot be written.
void plantMessages(Planter& p, std::string& error);
void plantApplications(Planter& p, const std::map<std::string, DeviceInstalledApp>& apps);
void plantSafari(Planter& p);
void plantSafariContainer(Planter& p, const std::string& c);
void plantJailbreakApps(Planter& p, const std::map<std::string, DeviceInstalledApp>& apps);
void plantUpdates(Planter& p);
void plantBattery(Planter& p);
void plantPackages(Planter& p);
void plantLogs(Planter& p);
void plantCaches(Planter& p);
void plantTemporary(Planter& p);
void plantFileTypes(Planter& p);
// Answers the custom entries to store in the settings.
PlistValue::Array plantCustomEntries(Planter& p);
void plantKeepers(Planter& p);
void plantThemes(Planter& p);

}  // namespace DevicePopulateSteps
