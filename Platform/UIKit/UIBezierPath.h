#pragma once
// Paths in points for filling, stroking and clipping the current context.

#include <memory>

#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGPath.h"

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
    void addCurveToPoint(CGPoint point, CGPoint controlPoint1, CGPoint controlPoint2);
    void closePath();

    // The path as a shape layer takes it.
    CGPathRef CGPath() const { return std::make_shared<::CGPath>(path_); }

    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat lineWidth) { lineWidth_ = lineWidth; }

    // In the current context, with its fill or stroke colour, blend mode and
    // alpha; addClip narrows the context's clip to the path's inside.
    void fill() const;
    void stroke() const;
    void addClip() const;

private:
    void addToCurrentPath() const;

    ::CGPath path_;
    CGFloat lineWidth_ = 1;
};
