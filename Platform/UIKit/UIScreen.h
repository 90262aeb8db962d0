#pragma once
// The device's screen: its size in points and its scale (pixels per point),
// from the hardware stand-in list (Device/DeviceHardware.h).

#include "CoreGraphics/CGGeometry.h"

class UIScreen {
public:
    // The main screen; never destroyed.
    static UIScreen& mainScreen();

    // The screen in points. Up to iOS 7 the bounds are always the portrait
    // ones; from iOS 8 (Foundation 1140.11) they follow the interface, so
    // width and height swap while the status bar is in landscape. A zero
    // rectangle outside a device.
    CGRect bounds() const;
    // 1, 2 or 3; 1 outside a device.
    CGFloat scale() const;

private:
    UIScreen() = default;
};
