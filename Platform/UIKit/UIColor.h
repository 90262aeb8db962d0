#pragma once
// Colours as UIKit hands them around: red, green, blue and alpha components
// between 0 and 1. A missing colour (nil on the device) is an empty
// std::optional<UIColor> where the system allows one. A UIColor is the
// CGColor layers keep, and any CGColor reads back as one.

#include "CoreGraphics/CGColor.h"

class UIColor : public CGColor {
public:
    UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) : CGColor(red, green, blue, alpha) {}
    UIColor(const CGColor& color) : CGColor(color) {}
    UIColor(CGFloat white, CGFloat alpha) : UIColor(white, white, white, alpha) {}

    static UIColor colorWithRed(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
        return UIColor(red, green, blue, alpha);
    }
    static UIColor colorWithWhite(CGFloat white, CGFloat alpha) { return UIColor(white, alpha); }
    static UIColor blackColor() { return UIColor(0, 1); }
    static UIColor whiteColor() { return UIColor(1, 1); }
    static UIColor clearColor() { return UIColor(0, 0); }
    static UIColor blueColor() { return UIColor(0, 0, 1, 1); }
    static UIColor orangeColor() { return UIColor(1, 0.5, 0, 1); }
    static UIColor redColor() { return UIColor(1, 0, 0, 1); }

    UIColor colorWithAlphaComponent(CGFloat alpha) const { return UIColor(red(), green(), blue(), alpha); }

    // Make this the fill and stroke colour, or one of them, of the current
    // drawing context (nothing when there is none).
    void set() const;
    void setFill() const;
    void setStroke() const;
};
