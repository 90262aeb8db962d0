/*
 * Passes the colour's red, green, blue and alpha to the current UIGraphics context as its fill
 * colour, stroke colour, or both.
 */
#include "UIKit/UIColor.h"

#include "UIKit/UIGraphics.h"

void UIColor::set() const {
    setFill();
    setStroke();
}

void UIColor::setFill() const {
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), red(), green(), blue(), alpha());
}

void UIColor::setStroke() const {
    CGContextSetRGBStrokeColor(UIGraphicsGetCurrentContext(), red(), green(), blue(), alpha());
}
