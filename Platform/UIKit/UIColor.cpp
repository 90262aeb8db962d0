#include "UIKit/UIColor.h"

#include "UIKit/UIGraphics.h"

void UIColor::set() const {
    setFill();
    setStroke();
}

void UIColor::setFill() const {
    CGContextSetRGBFillColor(UIGraphicsGetCurrentContext(), red_, green_, blue_, alpha_);
}

void UIColor::setStroke() const {
    CGContextSetRGBStrokeColor(UIGraphicsGetCurrentContext(), red_, green_, blue_, alpha_);
}
