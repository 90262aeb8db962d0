/*
 * Populates a device image in a fixed order. It first turns the iOS version into a Foundation
 * version and rejects any version that gives none. It then installs the default applications plus
 * the one left out of cleaning, and runs each planting step through one shared Planter. Last it
 * plants the deletables and writes the program's settings. The Planter keeps only the first
 * failure and stops writing files after it, so one check at the end reports it. The messages step
 * and the deletables report through error instead.
 */
#include "DevicePopulate.h"

#include "DeviceDeletables.h"
#include "DeviceImage.h"
#include "DevicePlanter.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSUserDefaults.h"

using namespace DevicePopulateSteps;

namespace {

// Every listed step is switched on with true, while attachments get the number 1, the mode that
// the AttachmentsSmart tags describe.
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
    // An unknown version gives 0 through value_or, which the check below rejects before anything
    // is installed.
    double foundation = SWFoundationVersionForSystemVersion(iosVersion_).value_or(0);
    if (foundation <= 0) {
        error = "not an iOS version: " + iosVersion_;
        return false;
    }
    // Clearing both lets populate run again on the same object without appending to the earlier
    // results.
    items_.clear();
    apps_.clear();

    auto specs = DeviceApps::defaultApps(iosVersion_);
    DeviceAppSpec diary;
    diary.identifier = kExcludedAppIdentifier;
    diary.name = "Diary";
    diary.displayName = "Diary";
    // App groups exist only from iOS 8 on, so before that the Diary has no group container and
    // plantApplications plants nothing for its groups.
    if (foundation >= kSWFoundationVersion_iOS_8_0) diary.groups = {"group.com.example.diary"};
    specs.push_back(diary);
    std::vector<DeviceInstalledApp> installed;
    DeviceApps installer(image_, iosVersion_);
    if (!installer.install(specs, error, &installed)) return false;
    // Keyed by identifier; if two installed applications share one, the later one wins.
    for (auto& app : installed) apps_[app.identifier] = app;

    // The Planter holds a reference to items_, so whatever the steps record lands there directly.
    Planter p(image_, foundation, options_.bulk, items_);
    // This step reports through error rather than the Planter, so it is checked on its own before
    // any other step runs.
    plantMessages(p, error);
    if (!error.empty()) return false;
    plantApplications(p, apps_);
    plantSafari(p);
    // Runs only when Safari is installed with a data container, and is given that container's path
    // in /private form.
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
    // The entries this step answers go into the settings written below.
    PlistValue::Array customEntries = plantCustomEntries(p);
    plantKeepers(p);
    plantThemes(p);
    // Runs only if no earlier write failed; if it fails itself, its own error is returned as is.
    if (p.ok() && !DeviceDeletables::plant(image_, items_, error)) return false;
    if (p.ok() && !image_.writePlist(NSUserDefaults::standardUserDefaultsPath(), settings(customEntries),
                                     PlistValue::Format::Binary))
        p.fail("cannot write the settings");
    // A Planter failure, including the settings write just above, replaces whatever error holds.
    if (!p.ok()) {
        error = p.error();
        return false;
    }
    return true;
}
