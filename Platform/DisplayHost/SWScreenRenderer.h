#pragma once
// The screen's image: every visible window, back to front, on black, at the
// screen's scale, with the status bar over the windows below its level.
// What a display host presents.

#include <cairo.h>

#include "CoreGraphics/CGGeometry.h"

namespace SWScreenRenderer {

// A new image surface of the screen's size in pixels (the caller destroys
// it); nullptr without a screen.
cairo_surface_t* renderScreen();
// The same drawn for another pixel scale (a window's own).
cairo_surface_t* renderScreen(CGFloat scale);

}  // namespace SWScreenRenderer
