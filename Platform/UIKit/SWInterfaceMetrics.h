#pragma once
// The sizes the system gives its bars and input views on the running device,
// in its interface orientation now: a phone turned to landscape has lower
// bars (and from iOS 8 no status bar), the phones with the sensor housing
// ("notch", 812 points and taller, from iOS 11) have a taller status bar
// and a home indicator area along the bottom, and tablets keep their
// portrait metrics whichever way they are turned. Main thread only.

#include "UIKit/UIGeometry.h"

class UIView;

namespace SWInterfaceMetrics {

// A phone (or the device is not known: a phone's metrics) rather than a
// tablet.
bool isPhone();
// A phone whose interface is in landscape now.
bool isLandscapePhone();
// A phone with the sensor housing cut into the top of its screen (running
// iOS 11 or later, where the system knows it).
bool hasSensorHousing();

// The status bar's height while it is shown: 44 on the phones with the
// sensor housing, 20 otherwise.
CGFloat statusBarHeight();
// From iOS 8 a phone in landscape shows no status bar, whatever the
// application asks.
bool hidesStatusBarForOrientation();

// Navigation bars and toolbars: 44 points, 32 on a phone in landscape.
CGFloat navigationBarHeight();
// The height of a bar's button items (the bordered bezels and the back
// button below iOS 7): 30 points, 24 in the lower bar of an older system's
// phone in landscape.
CGFloat barButtonHeight();
// The tab bar's own height (not counting the bottom safe area): 49 points;
// from iOS 11 a phone in landscape has the compact bar, 32 points, its
// items' images beside their titles.
CGFloat tabBarHeight();
bool tabBarIsCompact();

// A 12.9-inch tablet (a screen 1366 points long) running iOS 9 or later,
// whose drawn keyboard is the full-size one: a row of numbers on top, tab
// and caps lock.
bool hasFullSizeKeyboard();

// Input views (the drawn keyboard, a picker taking the keyboard's place):
// 216 points, 162 on a phone in landscape.
CGFloat inputViewHeight();
// The drawn keyboard's keys: a phone's input view height; a tablet's
// taller keyboard, 264 points, 352 in landscape; the full-size keyboard's
// five rows 328, 423 in landscape.
CGFloat keyboardHeight();

// What the screen's edges keep free of content beyond the status bar (from
// iOS 11, on the phones with the sensor housing): the home indicator's 34
// points along the bottom in portrait; in landscape 44 at each side for the
// housing and the corners, and 21 along the bottom.
UIEdgeInsets screenSafeAreaInsets();
// How far the view reaches into its window's bottom safe area (a bar along
// the screen's bottom extends over it); the screen's when it is in no window.
CGFloat bottomSafeAreaUnder(const UIView& view);

}  // namespace SWInterfaceMetrics
