#pragma once
// Helpers for tests that look at images: pixels, and PNG and JPEG files made
// on the spot.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "UIKit/UIImage.h"

namespace SWTest {

// A pixel with straight (not premultiplied) components, 0-255.
struct RGBA {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const RGBA&) const = default;
};
std::ostream& operator<<(std::ostream& out, const RGBA& pixel);

// Whether every component lies within tolerance of the other's.
bool near(const RGBA& a, const RGBA& b, int tolerance = 2);

// The pixel at (x, y) of the image's pixel grid (its orientation ignored).
RGBA pixelAt(const UIImage& image, int x, int y);

// The largest difference between two bytes at the same place of two image
// surfaces of the same size and form (their premultiplied channels).
int largestByteDifference(cairo_surface_t* a, cairo_surface_t* b);

// The pixel at (x, y) in points of the whole screen as it is drawn now
// (scale 2).
RGBA screenPixel(double x, double y);

// PNG data of a width x height image painted pixel by pixel, or in one colour.
std::string makePNG(int width, int height, const std::function<RGBA(int x, int y)>& paint);
std::string makePNG(int width, int height, RGBA colour);

// Baseline JPEG data of one colour (quality 95).
std::string makeJPEG(int width, int height, RGBA colour);

// Pretends, on the host, to run on a device with that model and screen;
// afterwards the hardware, the Foundation version and the status bar's
// orientation are the host's again.
class FakeHardware {
public:
    FakeHardware(const std::string& machine, double width, double height, double scale);
    ~FakeHardware();
    FakeHardware(const FakeHardware&) = delete;
    FakeHardware& operator=(const FakeHardware&) = delete;
};

}  // namespace SWTest
