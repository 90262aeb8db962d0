#pragma once
// Blurs for the compositor: backdrops (what lies under a translucent panel)
// and soft shadows. Both work in device pixels at a reduced resolution (a
// blur removes the detail anyway), with three box passes each way, which
// come close to a Gaussian of the given deviation at a cost that does not
// grow with it.

#include <cairo.h>

#include "CoreGraphics/CGGeometry.h"

namespace SWBlur {

// Blurs an ARGB32 image surface in place: three box passes across and down
// of a width that approximates a Gaussian of sigma pixels.
void blurImage(cairo_surface_t* image, double sigma);

// Fills the rounded rectangle (user space) with the pixels of cr's target
// surface under it, blurred by sigma points: what lies behind, seen through
// frosted glass, its colours saturated by the factor (1 leaves them; 0
// greys them). Nothing unless the target is an image surface.
void fillWithBlurredBackdrop(cairo_t* cr, CGRect rect, CGFloat cornerRadius, CGFloat sigma, CGFloat saturation = 1);

// Moves each pixel of an ARGB32 image surface away from (factor above 1) or
// towards (below 1) its grey of the same luminance.
void saturateImage(cairo_surface_t* image, double factor);

// Paints the current source through the group surface of the pattern (as
// cairo_pop_group made it) as a mask, blurred by sigma points and moved by
// the offset (user space): the pixels around the user rectangle, grown by
// three deviations, count. Falls back to a plain mask when the pattern has
// no image.
void maskWithBlurredGroup(cairo_t* cr, cairo_pattern_t* group, CGRect around, CGSize offset, CGFloat sigma);

}  // namespace SWBlur
