#pragma once
// The screen's image: every visible window, back to front, on black, at the
// screen's scale, with the status bar over the windows below its level.
// What a display host presents; a window presents it as the device is held.

#include <cairo.h>

#include "CoreGraphics/CGGeometry.h"

namespace SWScreenRenderer {

// A new image surface of the screen's size in pixels (the caller destroys
// it); nullptr without a screen.
cairo_surface_t* renderScreen();
// The same drawn for another pixel scale (a window's own).
cairo_surface_t* renderScreen(CGFloat scale);

// The screen as the user holds the device, as a window shows it. From iOS 8
// the screen's bounds turn with the interface, so the screen is as held;
// below, the screen stays upright and the interface turns within it, so the
// screen as held is the upright screen turned by the interface's
// orientation (in landscape as wide as the upright screen is high).
CGSize heldScreenSize();
// renderScreen(scale) turned so: a new surface the caller destroys.
cairo_surface_t* renderHeldScreen(CGFloat scale);
// Where a point of the screen as held (points) lies on the upright screen.
CGPoint screenPointFromHeld(CGPoint point);

}  // namespace SWScreenRenderer
