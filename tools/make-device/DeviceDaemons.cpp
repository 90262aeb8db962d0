/*
 * Builds launch daemon property lists and writes them into a DeviceImage under one of four
 * folders. defaultDaemons turns an iOS version into a list of Daemon records, adding or leaving
 * out labels by Foundation version. installDefault writes each record through addDaemon, which
 * takes its folder from folderFor and its contents from daemonPlist.
 */
#include "DeviceDaemons.h"

#include <initializer_list>

#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"

namespace DeviceDaemons {

const char* folderFor(Place place) {
    switch (place) {
        case Place::System: return kSystemFolder;
        case Place::SystemBackup: return kSystemBackupFolder;
        case Place::Library: return kLibraryFolder;
        case Place::LibraryBackup: return kLibraryBackupFolder;
    }
    // Reached only for a value outside the four enumerators, which falls back to the system
    // folder.
    return kSystemFolder;
}

PlistValue daemonPlist(const std::string& label) {
    // The program is the label's last dot-separated part: "com.apple.syslogd" runs
    // "/usr/libexec/syslogd". With no dot, rfind gives npos, npos + 1 wraps to 0, and the whole
    // label is used.
    std::string program = label.substr(label.rfind('.') + 1);
    return PlistValue::Dictionary{
        {"Label", label},
        {"ProgramArguments", PlistValue::Array{"/usr/libexec/" + program}},
        {"RunAtLoad", true},
        {"POSIXSpawnType", "Adaptive"},
    };
}

std::string addDaemon(const DeviceImage& image, const Daemon& daemon) {
    // The file is named after fileName when it is set and after the label otherwise, but the
    // contents always carry the label, so a renamed file still declares its Label.
    std::string path = std::string(folderFor(daemon.place)) + "/" +
                       (daemon.fileName.empty() ? daemon.label : daemon.fileName) + ".plist";
    if (!image.writePlist(path, daemonPlist(daemon.label), daemon.form)) return "";
    return path;
}

std::vector<Daemon> defaultDaemons(const std::string& iosVersion) {
    // A version that cannot be mapped becomes 0, and each test below compares that 0.
    const double foundation = SWFoundationVersionForSystemVersion(iosVersion).value_or(0);
    std::vector<Daemon> daemons;
    auto system = [&](std::initializer_list<const char*> labels) {
        // Each label takes Daemon's defaults: system folder, binary form, file named after the
        // label.
        for (const char* label : labels) daemons.push_back({label});
    };
    // What a user can do without.
    system({"com.apple.appleprofilepolicyd", "com.apple.certui.relay", "com.apple.SpringBoard.SetupHelper",
            "com.apple.aslmanager", "com.apple.awdd", "com.apple.crash_mover", "com.apple.DumpPanic",
            "com.apple.ReportCrash", "com.apple.ReportCrash.Jetsam", "com.apple.ReportCrash.SafetyNet",
            "com.apple.syslogd", "com.apple.mobile.profile_janitor", "com.apple.OTATaskingAgent",
            "com.apple.softwareupdateservicesd", "com.apple.AOSNotification", "com.apple.itunescloudd",
            "com.apple.AddressBook", "com.apple.assistivetouchd", "com.apple.printd", "com.apple.searchd",
            "com.apple.AdminLite", "com.apple.backupd", "com.apple.assistantd", "com.apple.voiced",
            "com.apple.accessoryd", "com.apple.iapd", "com.apple.gamed", "com.apple.passd", "com.apple.racoon",
            "com.apple.MobileInternetSharing", "com.apple.mobile.obliteration", "com.apple.datamigrator"});
    if (foundation < kSWFoundationVersion_iOS_8_0) system({"com.apple.mobile.softwareupdated"});
    // This test is inclusive, so CrashHousekeeping is kept through iOS 8.1, while softwareupdated
    // is only listed below 8.0.
    if (foundation <= kSWFoundationVersion_iOS_8_1) system({"com.apple.CrashHousekeeping"});
    if (foundation >= kSWFoundationVersion_iOS_8_0) system({"com.apple.healthd", "com.apple.homed"});
    if (foundation < kSWFoundationVersion_iOS_11_0) system({"com.apple.twitterd", "com.apple.weibod"});
    // What the system needs.
    system({"com.apple.backboardd", "com.apple.SpringBoard", "com.apple.cfprefsd.xpc.daemon",
            "com.apple.mobile.installd", "com.apple.configd"});
    // A package's daemon, written by hand.
    daemons.push_back({"org.example.dropbear", Place::Library, PlistValue::Format::XML});
    return daemons;
}

bool installDefault(const DeviceImage& image, const std::string& iosVersion, std::string& error) {
    // Stops at the first daemon that cannot be written; the ones written before it stay in the
    // image.
    for (const auto& daemon : defaultDaemons(iosVersion)) {
        if (addDaemon(image, daemon).empty()) {
            error = "cannot write the launch daemon " + daemon.label;
            return false;
        }
    }
    return true;
}

}  // namespace DeviceDaemons
