#pragma once
// Paths as Core Graphics keeps them: figures of lines, curves and circular
// arcs in points. A CGPath never changes once handed to a layer, so layers
// share it (CGPathRef); building one goes through CGMutablePath, or a
// UIBezierPath.

#include <cairo.h>

#include <memory>
#include <vector>

#include "CoreGraphics/CGAffineTransform.h"
#include "CoreGraphics/CGGeometry.h"

class CGPath {
public:
    struct Element {
        enum Kind { Move, Line, Curve, Arc, Close } kind;
        CGPoint point;             // the end point, or the arc's centre
        CGPoint control1, control2;  // a curve's control points
        CGFloat radius = 0, startAngle = 0, endAngle = 0;
        bool clockwise = false;  // growing angles: clockwise on screen, where y points down
        bool operator==(const Element&) const = default;
    };

    void moveToPoint(CGPoint point) { elements_.push_back({Element::Move, point, {}, {}}); }
    void addLineToPoint(CGPoint point) { elements_.push_back({Element::Line, point, {}, {}}); }
    void addCurveToPoint(CGPoint point, CGPoint control1, CGPoint control2) {
        elements_.push_back({Element::Curve, point, control1, control2});
    }
    void addArc(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise) {
        elements_.push_back({Element::Arc, center, {}, {}, radius, startAngle, endAngle, clockwise});
    }
    void closeSubpath() { elements_.push_back({Element::Close, {}, {}, {}}); }
    void addRect(CGRect rect);
    // A rectangle with circular corners, clockwise on screen from the top
    // edge; the radius is at most half the shorter side, and none gives a
    // plain rectangle.
    void addRoundedRect(CGRect rect, CGFloat cornerRadius);
    void addEllipseInRect(CGRect rect);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }

    // Replaces cairo's current path with this one.
    void addToCairo(cairo_t* cr) const;
    // The smallest rectangle holding every point of the path (control points
    // of curves excluded); zero for an empty path.
    CGRect boundingBox() const;
    // Whether the point lies inside under the non-zero winding rule.
    bool containsPoint(CGPoint point) const;
    CGPath transformed(const CGAffineTransform& transform) const;

    bool operator==(const CGPath&) const = default;

private:
    std::vector<Element> elements_;
};

using CGPathRef = std::shared_ptr<const CGPath>;

inline CGPathRef CGPathCreateWithRect(CGRect rect) {
    auto path = std::make_shared<CGPath>();
    path->addRect(rect);
    return path;
}
inline CGPathRef CGPathCreateWithEllipseInRect(CGRect rect) {
    auto path = std::make_shared<CGPath>();
    path->addEllipseInRect(rect);
    return path;
}
