#include "UIKit/SWInterfaceMetrics.h"

#include <algorithm>

#include "Device/DeviceHardware.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIWindow.h"

namespace {

bool atLeast(double version) { return NSFoundationVersionNumber() >= version; }

bool landscape() { return UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication().statusBarOrientation()); }

}  // namespace

namespace SWInterfaceMetrics {

bool isPhone() { return UIDevice::currentDevice().userInterfaceIdiom() != UIUserInterfaceIdiomPad; }

bool isLandscapePhone() { return isPhone() && landscape(); }

bool hasSensorHousing() {
    if (!atLeast(kSWFoundationVersion_iOS_11_0) || !isPhone()) return false;
    auto hardware = SWDeviceHardware();
    if (!hardware) return false;
    // The housing came with the tall screens (812 x 375 and taller, more
    // than twice as tall as wide); every phone before them is at most 16:9.
    const double tall = std::max(hardware->screenWidth, hardware->screenHeight);
    const double wide = std::min(hardware->screenWidth, hardware->screenHeight);
    return wide > 0 && tall / wide > 2;
}

CGFloat statusBarHeight() { return hasSensorHousing() ? 44 : 20; }

bool hidesStatusBarForOrientation() { return atLeast(kSWFoundationVersion_iOS_8_0) && isLandscapePhone(); }

CGFloat navigationBarHeight() { return isLandscapePhone() ? 32 : 44; }

CGFloat barButtonHeight() { return !atLeast(kSWFoundationVersion_iOS_7_0) && isLandscapePhone() ? 24 : 30; }

bool tabBarIsCompact() { return atLeast(kSWFoundationVersion_iOS_11_0) && isLandscapePhone(); }

CGFloat tabBarHeight() { return tabBarIsCompact() ? 32 : 49; }

CGFloat inputViewHeight() { return isLandscapePhone() ? 162 : 216; }

bool hasFullSizeKeyboard() {
    if (isPhone() || !atLeast(kSWFoundationVersion_iOS_9_0)) return false;
    auto hardware = SWDeviceHardware();
    return hardware && std::max(hardware->screenWidth, hardware->screenHeight) >= 1366;
}

CGFloat keyboardHeight() {
    if (isPhone()) return inputViewHeight();
    if (hasFullSizeKeyboard()) return landscape() ? 423 : 328;
    return landscape() ? 352 : 264;
}

UIEdgeInsets screenSafeAreaInsets() {
    if (!hasSensorHousing()) return UIEdgeInsetsZero;
    if (landscape()) return {0, 44, 21, 44};
    return {0, 0, 34, 0};
}

CGFloat bottomSafeAreaUnder(const UIView& view) {
    UIWindow* window = view.window();
    if (!window) return screenSafeAreaInsets().bottom;
    const CGRect inWindow = view.convertRectToView(view.bounds(), nullptr);
    const CGFloat below = window->bounds().size.height - CGRectGetMaxY(inWindow);
    return std::max(0.0, window->safeAreaInsets().bottom - below);
}

}  // namespace SWInterfaceMetrics
