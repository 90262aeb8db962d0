#include "DeviceAppRegistration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWFileDescriptor.h"
#include "MobileCoreServices/LSRegistrationDatabase.h"

namespace {

using NSStringPathAdditions::lastPathComponent;
using NSStringPathAdditions::stringByDeletingLastPathComponent;

int64_t latestChange(const LSRegistrationDatabase& database) {
    int64_t latest = 0;
    for (const auto& [folder, entries] : database.applications) {
        for (const auto& [name, record] : entries) {
            latest = std::max(latest, record.bundle.modified);
            if (record.container) latest = std::max(latest, record.container->modified);
            if (record.plugInsFolder) latest = std::max(latest, record.plugInsFolder->modified);
        }
    }
    return latest;
}

int64_t modificationTime(const std::string& hostPath) {
    struct stat st;
    if (stat(hostPath.c_str(), &st) != 0) return -1;
    return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

bool registerInstalledApps(const DeviceImage& image, double foundation, const std::vector<DeviceInstalledApp>& apps,
                           std::string& error) {
    if (foundation < kSWFoundationVersion_iOS_8_0 || apps.empty()) return true;
    const std::string hostDatabase = image.hostPath(kLSRegistrationDatabasePath);
    LSRegistrationDatabase database;
    if (auto stored = PlistValue::readFile(hostDatabase)) {
        if (auto known = LSRegistrationDatabase::fromPropertyList(*stored)) database = std::move(*known);
    }
    for (const auto& app : apps) {
        // The registry lists user applications by their bundle container,
        // system ones by their bundle.
        const std::string& path = app.bundleContainer ? *app.bundleContainer : app.bundlePath;
        std::string folder = stringByDeletingLastPathComponent(path);
        std::string name = lastPathComponent(path);
        SWFileDescriptor folderFd(::open(image.hostPath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        auto record = folderFd ? LSApplicationRecord::read(folderFd.get(), name, app.bundleContainer.has_value())
                               : std::nullopt;
        if (record) {
            database.applications[folder].insert_or_assign(name, std::move(*record));
        } else {
            database.applications[folder].erase(name);
        }
    }
    if (!image.writePlist(kLSRegistrationDatabasePath, database.propertyList(), PlistValue::Format::Binary)) {
        error = "cannot write the registry's database " + hostDatabase + ": " + std::strerror(errno);
        return false;
    }
    // A record whose folders changed no earlier than the file was written
    // is not taken (a change within the same tick of the file system's clock
    // would not show): wait for the clock to pass the folders' last change.
    // A folder dated in the future is not waited for; its record is read
    // from the bundle until the database is written again.
    const int64_t latest = latestChange(database);
    for (int attempt = 0; attempt < 100 && modificationTime(hostDatabase) <= latest; ++attempt) {
        const struct timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
        if (utimensat(AT_FDCWD, hostDatabase.c_str(), nullptr, 0) != 0) break;
    }
    return true;
}
