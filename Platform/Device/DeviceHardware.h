#pragma once
// Facts that the kernel and the platform report about the device's hardware.
// On Linux they come from one property list in the device image, written by
// tools/make-device.

inline constexpr const char* kSWDeviceHardwarePlistPath = "/System/Library/CoreServices/PlatformHardware.plist";

// Keys of that property list.
inline constexpr const char* kSWDeviceHardwareMachineKey = "HWMachine";        // "iPhone7,2"
inline constexpr const char* kSWDeviceHardwareScreenWidthKey = "ScreenWidth";  // points, portrait
inline constexpr const char* kSWDeviceHardwareScreenHeightKey = "ScreenHeight";
inline constexpr const char* kSWDeviceHardwareScreenScaleKey = "ScreenScale";  // 1, 2 or 3

#include <optional>
#include <string>

// What the hardware stand-in list says about the running device.
struct SWDeviceHardwareInfo {
    std::string machine;      // the model identifier, "" when the list names none
    double screenWidth = 0;   // points, portrait
    double screenHeight = 0;
    double screenScale = 0;   // 0 when the list gives none
};

// The running device's hardware, read once per process; nullopt outside a
// device (no list, or a list that is no dictionary).
std::optional<SWDeviceHardwareInfo> SWDeviceHardware();

// Lets host tests pretend to run on given hardware; nullopt goes back to
// reading the device.
void SWSetDeviceHardwareForTesting(std::optional<SWDeviceHardwareInfo> hardware);
