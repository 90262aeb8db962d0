#pragma once
// Launch daemons as a device carries them: one property list per service,
// named after its Label, in the system's launch daemons folder (binary, as
// Apple ships them) or in the one for packages (XML, as tweak authors write
// them). Older tools switched a daemon off by moving its list into a backup
// folder beside its folder ("LaunchDaemonsBAK"), which the launch service
// never reads.
//
// installDefault lays out a realistic set: most of the daemons a user can do
// without, a few the system needs, and a package's daemon. Apple's daemons
// that came and went with the releases follow the image's iOS version.

#include <optional>
#include <string>
#include <vector>

#include "Foundation/PropertyList.h"

class DeviceImage;

namespace DeviceDaemons {

inline constexpr const char* kSystemFolder = "/System/Library/LaunchDaemons";
inline constexpr const char* kSystemBackupFolder = "/System/Library/LaunchDaemonsBAK";
inline constexpr const char* kLibraryFolder = "/Library/LaunchDaemons";
inline constexpr const char* kLibraryBackupFolder = "/Library/LaunchDaemonsBAK";

enum class Place { System, SystemBackup, Library, LibraryBackup };

struct Daemon {
    std::string label{};
    Place place = Place::System;
    PlistValue::Format form = PlistValue::Format::Binary;
    // The file's name without ".plist"; the label when empty.
    std::string fileName{};
};

// The folder of a place (device path).
const char* folderFor(Place place);
// The daemon's property list: its Label, program and launch keys.
PlistValue daemonPlist(const std::string& label);
// Writes the daemon's list (owner root, mode 0644) and answers its path, or
// "" when it cannot be written.
std::string addDaemon(const DeviceImage& image, const Daemon& daemon);

// The labels the realistic set installs for an iOS version, where they lie.
std::vector<Daemon> defaultDaemons(const std::string& iosVersion);
// Installs them. Answers false with a reason in error.
bool installDefault(const DeviceImage& image, const std::string& iosVersion, std::string& error);

}  // namespace DeviceDaemons
