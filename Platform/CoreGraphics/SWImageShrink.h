#pragma once
// Shrinking a picture by averaging: each pixel of the result is the mean of
// the area of the source it covers, which is what cairo's good filter draws
// when it shrinks (a box kernel), done in two passes (across, then down)
// instead of one pass over every pixel's whole square of the source, for a
// fraction of the work.

#include <cairo.h>

// Shrinks the whole of source (an ARGB32 or RGB24 image surface) onto the
// whole of target (an ARGB32 image surface no wider and no higher), which
// it replaces. False, leaving target as it was, when the surfaces are not
// of that kind, the target is larger on either side, or smaller by more
// than kSWShrinkLargestRatio (where cairo's filter stops widening its box
// and averages only part of the area).
inline constexpr int kSWShrinkLargestRatio = 16;
bool SWShrinkImageSurface(cairo_surface_t* source, cairo_surface_t* target);
