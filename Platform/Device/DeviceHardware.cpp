#include "Device/DeviceHardware.h"

#include <mutex>

#include "Foundation/PropertyList.h"

namespace {

std::mutex gMutex;
std::optional<SWDeviceHardwareInfo> gOverride;

std::optional<SWDeviceHardwareInfo> readHardware() {
    auto plist = PlistValue::readFile(kSWDeviceHardwarePlistPath);
    if (!plist || !plist->isDictionary()) return std::nullopt;
    SWDeviceHardwareInfo info;
    info.machine = plist->stringForKey(kSWDeviceHardwareMachineKey).value_or("");
    auto number = [&](const char* key) {
        const PlistValue* value = plist->objectForKey(key);
        double result = value ? value->numberValue().value_or(0) : 0;
        return result > 0 ? result : 0;
    };
    info.screenWidth = number(kSWDeviceHardwareScreenWidthKey);
    info.screenHeight = number(kSWDeviceHardwareScreenHeightKey);
    info.screenScale = number(kSWDeviceHardwareScreenScaleKey);
    return info;
}

}  // namespace

std::optional<SWDeviceHardwareInfo> SWDeviceHardware() {
    // The hardware does not change while the process runs.
    static const std::optional<SWDeviceHardwareInfo> device = readHardware();
    std::lock_guard lock(gMutex);
    return gOverride ? gOverride : device;
}

void SWSetDeviceHardwareForTesting(std::optional<SWDeviceHardwareInfo> hardware) {
    std::lock_guard lock(gMutex);
    gOverride = std::move(hardware);
}
