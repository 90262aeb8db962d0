#include "UIKit/UIScreen.h"

#include "Device/DeviceHardware.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIApplication.h"

UIScreen& UIScreen::mainScreen() {
    static auto* screen = new UIScreen();
    return *screen;
}

CGRect UIScreen::bounds() const {
    auto hardware = SWDeviceHardware();
    if (!hardware) return CGRectZero;
    CGSize size{hardware->screenWidth, hardware->screenHeight};
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0 &&
        UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication().statusBarOrientation())) {
        size = CGSize{size.height, size.width};
    }
    return CGRect{CGPointZero, size};
}

CGFloat UIScreen::scale() const {
    auto hardware = SWDeviceHardware();
    return hardware && hardware->screenScale > 0 ? hardware->screenScale : 1;
}
