// Log files and folders, with the links and near-misses no step may follow
// or take.

#include "DevicePlanter.h"

namespace DevicePopulateSteps {

void plantLogs(Planter& p) {
    Tags unit = {"LOGFILES"};
    // The second tag goes only on names ending in ".log". The rotated ".log.0" copy and the ".ips"
    // and ".txt" files get just the step's tag.
    Tags logFile = {"LOGFILES", Tag::FileTypesNotAnalysed};
    const std::string logs = lib("Logs");
    const std::string crash = logs + "/CrashReporter";
    // This fixed name is the report that the first two links below point at, one from beside it
    // and one from the Retired folder.
    const std::string first = crash + "/Safari-2024-03-01-101500.ips";
    p.bulkFile(first, unit);
    // Names alternate between the two apps by parity, and the day stays in 1 to 28. For example, i
    // = 1 gives "SpringBoard-2024-03-02-100001.ips".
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
    // This link sits directly in Logs rather than in CrashReporter, and it is tagged Keep instead
    // of LogLink.
    p.link(logs + "/etc", "/etc", {Tag::Keep});

    // Both "/private/var/logs" and "/private/var/log" are planted, each with its own files.
    p.file("/private/var/logs/AppleSupport/general.log", logFile);
    p.file("/private/var/logs/lockdownd.txt", unit);
    p.bulkFile("/private/var/log/syslog", unit);
    p.file("/private/var/log/asl/2024.03.01.G80.asl", unit);
    p.file("/private/var/log/apt/history.log", logFile);
    p.file("/private/var/log/apt/term.log", logFile);
    p.file("/private/var/wireless/Library/Logs/CrashReporter/CommCenter-2024-03-01.ips", unit);
    p.file("/private/var/wireless/Library/Logs/awd/awd_2024.metriclog", unit);
    p.file("/private/var/wireless/Library/Logs/baseband.log", logFile);
    // A preference file beside the wireless logs must stay while its neighbours are taken.
    p.file("/private/var/wireless/Library/Preferences/com.apple.commcenter.plist", {Tag::Keep});
    // This file carries no LOGFILES tag, only the tag for files whose types are not analysed.
    p.file("/Library/Logs/Updater.log", {Tag::FileTypesNotAnalysed});
}

}  // namespace DevicePopulateSteps
