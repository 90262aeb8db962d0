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
