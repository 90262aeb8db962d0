#pragma once
// What the view-layer tests share: a pretend iPhone 6 (375 x 667 points at
// scale 2, iOS 8 behaviour), a manual clock, and pixel reading of windows.

#include <memory>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/SWClock.h"
#include "ImageTestSupport.h"
#include "RunLoopPump.h"
#include "UIKit/UIAppearance.h"
#include "UIKit/UIWindow.h"

namespace SWTest {

class UIKitTest {
public:
    UIKitTest() : hardware_("iPhone7,2", 375, 667, 2) {
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
    }
    ~UIKitTest() {
        UIView::setAnimationsEnabled(true);
        UIAppearanceRegistry::resetForTesting();
        pumpMainRunLoop();
    }
    SWManualClock& clock() { return clock_.clock(); }
    // Moves the clock and runs what fell due.
    void advance(double seconds) {
        clock_.advance(seconds);
        pumpMainRunLoop();
    }

private:
    FakeHardware hardware_;
    SWScopedManualClock clock_;
};

// The pixel of the window's snapshot at a point (in points, scale 2).
inline RGBA windowPixel(UIWindow& window, double x, double y) {
    auto image = window.snapshotImage();
    return pixelAt(*image, static_cast<int>(x * 2), static_cast<int>(y * 2));
}

}  // namespace SWTest
