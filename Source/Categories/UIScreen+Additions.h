#pragma once
// What the views ask of the screen: the device class, the size as the user
// sees it and the interface's orientation. Main thread only: they read the
// main screen and the application's status bar.

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/UIScreen.h"

namespace UIScreenAdditions {

// Whether the device is a pad; false when the device cannot tell.
bool isiPadDisplay();

// The screen's size as shown: the bounds' size, turned for a landscape
// interface on systems whose bounds do not turn by themselves (up to iOS 7).
CGSize rotationAwareSize(const UIScreen& screen);

// A narrow screen (at most 320 points wide as shown) or a wide one (more
// than 420 points).
bool isThin(const UIScreen& screen);
bool isWide(const UIScreen& screen);

// Whether the status bar stands upright (portrait, either way up).
bool orientationIsPortrait();

}  // namespace UIScreenAdditions
