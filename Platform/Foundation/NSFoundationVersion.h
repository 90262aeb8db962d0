#pragma once
// The system's Foundation version number, as the platform reports it on a
// device, and the thresholds at which the system's behaviour changes.
//
// On Linux there is no Foundation: the number comes from the device image's
// "/System/Library/CoreServices/SystemVersion.plist" (its ProductVersion),
// mapped through one table (kSWFoundationVersionTable in the .cpp).

#include <optional>
#include <string>

// The thresholds the system compares against.
inline constexpr double kSWFoundationVersion_iOS_4_0 = 751.32;
inline constexpr double kSWFoundationVersion_iOS_5_0 = 881.0;
inline constexpr double kSWFoundationVersion_iOS_6_0 = 992.0;
inline constexpr double kSWFoundationVersion_iOS_7_0 = 1047.2;
inline constexpr double kSWFoundationVersion_iOS_7_1 = 1047.25;
inline constexpr double kSWFoundationVersion_iOS_8_0 = 1140.11;
inline constexpr double kSWFoundationVersion_iOS_8_1 = 1141.1;
inline constexpr double kSWFoundationVersion_iOS_9_0 = 1240.1;
inline constexpr double kSWFoundationVersion_iOS_9_2 = 1242.12;
inline constexpr double kSWFoundationVersion_iOS_10_0 = 1300.0;
inline constexpr double kSWFoundationVersion_iOS_11_0 = 1444.12;
inline constexpr double kSWFoundationVersion_iOS_12_0 = 1556.00;
inline constexpr double kSWFoundationVersion_iOS_13_0 = 1665.15;

// Where the platform reads the system version.
inline constexpr const char* kSWSystemVersionPlistPath = "/System/Library/CoreServices/SystemVersion.plist";

// The Foundation version number of the running system. 0 when no iOS system
// version can be found: the process is then not running on an iOS system.
// Read once per process, unless a test overrides it.
double NSFoundationVersionNumber();

// Maps an iOS version text ("5.1", "7.1.2", "13.0") to its Foundation
// version number; nullopt when the text is no version.
std::optional<double> SWFoundationVersionForSystemVersion(const std::string& productVersion);

// The ProductVersion of the running system, or nullopt outside a device.
std::optional<std::string> SWSystemProductVersion();

// Whether the text is a version whose major release the table knows: a
// newer one ("99.9") is no iOS release, though it would count as the newest.
bool SWIsKnownSystemVersion(const std::string& productVersion);

// The releases whose Foundation numbers lie from MINIMUM up to but not
// including MAXIMUM (0: no upper end, up to the newest release known), as
// "6.0 to 7.x"; empty when there are none.
std::string SWSystemVersionRangeText(double minimum, double maximum);

// Lets tests pretend to run on a given system. A value below 0 goes back to
// reading the device.
void SWSetFoundationVersionNumberForTesting(double version);
