#pragma once
// A PNG encoding written for speed rather than size: no search for the best
// row filter (every row is filtered against its left neighbour) and zlib's
// fastest compression for runs. Pictures of the screen, which are written at
// once and read back rarely, take it; the same pixels still always give the
// same bytes. An image with an alpha channel is written as SWCGImagePNGData
// writes it.

#include <string>

#include "CoreGraphics/CGImage.h"

std::string SWCGImageQuickPNGData(const CGImage& image);
