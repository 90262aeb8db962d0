#pragma once
// Fills a device image with what a device collects over months of use: the
// places every cleanup step knows (message attachments and their database,
// browser and application data, software-update downloads, battery logs,
// package leftovers, logs, caches, temporary files, files of the default
// file types, the user's own cleanup entries) and, beside them, plenty of
// files that no step may touch: photos, documents, databases, preferences,
// near-misses of every name and pattern, links that lead out of the cleaned
// folders (to "/etc" among others), names holding a line break, and themes
// (the user's own, some of them damaged or linked, and a theming add-on's).
//
// It also writes the program's own settings into the image (every step on,
// message attachments in mode 1, the default file types, the custom entries,
// one application left out of cleaning), so that a cleaning run in the image
// finds work everywhere.
//
// Everything is derived from names, so a populated image is the same every
// time it is made, and populating again brings a cleaned image back to the
// state it had (extra files, such as test-run backups, are left for the
// caller to remove).
//
// Each planted item that a step is meant to take, or that must survive, is
// recorded with tags (DevicePlantTag) so that tests can tell what a step run
// should have changed.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "DeviceApps.h"

class DeviceImage;

namespace DevicePlantTag {
// Must survive every cleanup step in every mode.
inline constexpr const char* Keep = "KEEP";
// A step key alone ("LOGFILES"): the step takes the item (a file, or a
// folder whole) in every run mode. A key followed by "/" and a qualifier
// narrows that:
inline constexpr const char* AttachmentsSmart = "ATTACHMENTS/1";          // mode 1 (no message refers to it)
inline constexpr const char* AttachmentsAll = "ATTACHMENTS/2";            // mode 2 (every attachment)
inline constexpr const char* AttachmentsEmptied = "ATTACHMENTS/1-emptied";  // mode 1, deleting only: left empty
inline constexpr const char* FileTypesNotAnalysed = "FILETYPECLEANUP/noanalysis";  // not while analysing
inline constexpr const char* FileTypesWithApps = "FILETYPECLEANUP/apps";  // only with "APPLICATIONS" on
inline constexpr const char* LogLink = "LOGFILES/link";        // removed when deleting, never counted
inline constexpr const char* Purged = "DEPENDENCIES/purge";    // removed by the package manager when deleting
}  // namespace DevicePlantTag

struct DevicePopulateOptions {
    // How many generated items go into each place that collects many of
    // them (crash reports, thumbnails, cached objects, attachments, photos):
    // the volume of the device.
    size_t bulk = 24;
};

// One planted item: its device path in the form the file system gives it
// back ("/private/var/...", never through the "/var" link) and its tags.
struct DevicePlantedItem {
    std::string path;
    std::vector<std::string> tags;
};

class DevicePopulate {
public:
    DevicePopulate(const DeviceImage& image, std::string iosVersion, DevicePopulateOptions options = {});

    // Installs the default applications (and one left out of cleaning) and
    // plants everything. Answers false, with a reason, when a file cannot be
    // written.
    bool populate(std::string& error);

    const std::vector<DevicePlantedItem>& items() const { return items_; }
    // The installed applications by identifier.
    const std::map<std::string, DeviceInstalledApp>& apps() const { return apps_; }

    // The application that the written settings leave out of cleaning.
    static constexpr const char* kExcludedAppIdentifier = "com.example.diary";
    // The message attachments' database.
    static constexpr const char* kMessagesDatabasePath = "/private/var/mobile/Library/SMS/sms.db";
    // SQL that makes a messages database cost SQLite far more than its size
    // (for the tests and benchmarks of its reading): views written straight
    // into the schema, whose look-up costs the square of their number; a
    // table whose CHECK holds a list of the given length, which the schema
    // keeps in some sixty times its bytes.
    static std::string manyViewsSQL(int count);
    static std::string longCheckSQL(int items);

private:
    const DeviceImage& image_;
    std::string iosVersion_;
    DevicePopulateOptions options_;
    std::vector<DevicePlantedItem> items_;
    std::map<std::string, DeviceInstalledApp> apps_;
};
