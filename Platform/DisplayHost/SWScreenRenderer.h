#pragma once
// The screen's image: every visible window, back to front, on black, at the
// screen's scale. What a display host presents.

#include <cairo.h>

namespace SWScreenRenderer {

// A new image surface of the screen's size in pixels (the caller destroys
// it); nullptr without a screen.
cairo_surface_t* renderScreen();

}  // namespace SWScreenRenderer
