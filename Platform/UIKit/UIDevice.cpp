#include "UIKit/UIDevice.h"

#include "Device/DeviceHardware.h"
#include "Foundation/NSFoundationVersion.h"

UIDevice& UIDevice::currentDevice() {
    static auto* device = new UIDevice();
    return *device;
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
    auto hardware = SWDeviceHardware();
    if (!hardware) return UIUserInterfaceIdiomUnspecified;
    const std::string& machine = hardware->machine;
    if (machine.starts_with("iPad")) return UIUserInterfaceIdiomPad;
    if (machine.starts_with("iPhone") || machine.starts_with("iPod")) return UIUserInterfaceIdiomPhone;
    return UIUserInterfaceIdiomUnspecified;
}

std::string UIDevice::systemVersion() const { return SWSystemProductVersion().value_or(std::string()); }
