#pragma once
// Colours as Core Graphics and the layers keep them: red, green, blue and
// alpha components between 0 and 1, in the device's RGB space. UIKit's
// UIColor is one of these with UIKit's calls added. A missing colour (nil
// on the device) is an empty std::optional<CGColor> where one is allowed.

#include "CoreGraphics/CGGeometry.h"

class CGColor {
public:
    CGColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha)
        : red_(red), green_(green), blue_(blue), alpha_(alpha) {}

    CGFloat red() const { return red_; }
    CGFloat green() const { return green_; }
    CGFloat blue() const { return blue_; }
    CGFloat alpha() const { return alpha_; }

    bool operator==(const CGColor&) const = default;

private:
    CGFloat red_;
    CGFloat green_;
    CGFloat blue_;
    CGFloat alpha_;
};
