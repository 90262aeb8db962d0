/*
 * Reads the hardware property list once per process and hands out its facts, unless a test
 * override is set, which wins over the file. A missing list, or one that is no dictionary, gives
 * nullopt. A field that is absent or unusable gives "" or 0. The override sits behind one mutex,
 * shared by the reader and the test setter.
 */
#include "Device/DeviceHardware.h"

#include <mutex>

#include "Foundation/PropertyList.h"

namespace {

// Never destroyed: a background icon check may still ask while the process
// exits.
struct Override {
    std::mutex mutex;
    std::optional<SWDeviceHardwareInfo> hardware;
};
Override& override() {
    static auto* state = new Override();
    return *state;
}

std::optional<SWDeviceHardwareInfo> readHardware() {
    auto plist = PlistValue::readFile(kSWDeviceHardwarePlistPath);
    if (!plist || !plist->isDictionary()) return std::nullopt;
    SWDeviceHardwareInfo info;
    info.machine = plist->stringForKey(kSWDeviceHardwareMachineKey).value_or("");
    auto number = [&](const char* key) {
        const PlistValue* value = plist->objectForKey(key);
        // An absent key, a value that is no number, and a zero or negative number all give 0: for
        // example, a ScreenScale of -2 becomes 0, and 3 stays 3.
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
    // The hardware does not change while the process runs (kept for good, as
    // the override).
    static const auto* device = new std::optional<SWDeviceHardwareInfo>(readHardware());
    Override& state = override();
    std::lock_guard lock(state.mutex);
    // The override is looked at on every call, so setting or clearing it takes effect at once.
    // Clearing it gives back the first reading again; the file is not read anew.
    return state.hardware ? state.hardware : *device;
}

void SWSetDeviceHardwareForTesting(std::optional<SWDeviceHardwareInfo> hardware) {
    Override& state = override();
    std::lock_guard lock(state.mutex);
    state.hardware = std::move(hardware);
}
