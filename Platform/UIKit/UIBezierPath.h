#pragma once
// Paths in points for filling, stroking and clipping the current context.

#include <vector>

#include "UIKit/CGGeometry.h"

class UIBezierPath {
public:
    UIBezierPath() = default;

    static UIBezierPath bezierPathWithRect(CGRect rect);
    // A rectangle with circular corners; the radius is kept to half the
    // shorter side, as UIKit does.
    static UIBezierPath bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius);

    void moveToPoint(CGPoint point);
    void addLineToPoint(CGPoint point);
    // A circular arc around the centre, angles in radians.
    void addArcWithCenter(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    void closePath();

    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat lineWidth) { lineWidth_ = lineWidth; }

    // In the current context, with its fill or stroke colour, blend mode and
    // alpha; addClip narrows the context's clip to the path's inside.
    void fill() const;
    void stroke() const;
    void addClip() const;

private:
    struct Element {
        enum Kind { Move, Line, Arc, Close } kind;
        CGPoint point;  // the end point, or the arc's centre
        CGFloat radius = 0, startAngle = 0, endAngle = 0;
        bool clockwise = false;
    };
    void addToCurrentPath() const;

    std::vector<Element> elements_;
    CGFloat lineWidth_ = 1;
};
