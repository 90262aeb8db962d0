/*
 * Screen queries built on rotationAwareSize, which swaps the width and height of the bounds under
 * a landscape status bar up to iOS 7.1. The width tests read that size: a 320x480 screen in
 * landscape on iOS 7 gives a width of 480, so it is wide and not thin.
 */
#include "Categories/UIScreen+Additions.h"

#include <utility>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"

namespace UIScreenAdditions {

bool isiPadDisplay() { return UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad; }

CGSize rotationAwareSize(const UIScreen& screen) {
    CGSize size = screen.bounds().size;
    // From iOS 8 the bounds already follow the interface.
    if (NSFoundationVersionNumber() <= kSWFoundationVersion_iOS_7_1 &&
        UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication().statusBarOrientation())) {
        std::swap(size.width, size.height);
    }
    return size;
}

bool isThin(const UIScreen& screen) { return rotationAwareSize(screen).width <= 320; }

bool isWide(const UIScreen& screen) { return rotationAwareSize(screen).width > 420; }

bool orientationIsPortrait() {
    return UIInterfaceOrientationIsPortrait(UIApplication::sharedApplication().statusBarOrientation());
}

}  // namespace UIScreenAdditions
