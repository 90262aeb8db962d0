#pragma once
// The device object: what kind of device the process runs on. The model
// comes from the device's hardware stand-in list (Device/DeviceHardware.h).

#include <string>

enum UIUserInterfaceIdiom : int {
    UIUserInterfaceIdiomUnspecified = -1,
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

class UIDevice {
public:
    // The process's device object; never destroyed.
    static UIDevice& currentDevice();

    // Pad for "iPad" models, phone for "iPhone" and "iPod" models,
    // unspecified when the model is unknown or there is no device.
    UIUserInterfaceIdiom userInterfaceIdiom() const;

    // The system's version text ("13.7"), as the device's system version
    // file gives it; empty outside a device.
    std::string systemVersion() const;

private:
    UIDevice() = default;
};
