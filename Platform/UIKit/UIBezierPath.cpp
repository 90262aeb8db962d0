/*
 * Collects path geometry in a CGPath and replays it into the current UIGraphics context's cairo
 * state only when fill, stroke or addClip runs. Each of those three returns without drawing when
 * no context is current.
 */
#include "UIKit/UIBezierPath.h"

#include "UIKit/UIGraphics.h"

UIBezierPath UIBezierPath::bezierPathWithRect(CGRect rect) {
    UIBezierPath path;
    path.path_.addRect(rect);
    return path;
}

UIBezierPath UIBezierPath::bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius) {
    UIBezierPath path;
    path.path_.addRoundedRect(rect, cornerRadius);
    return path;
}

void UIBezierPath::moveToPoint(CGPoint point) { path_.moveToPoint(point); }

void UIBezierPath::addLineToPoint(CGPoint point) { path_.addLineToPoint(point); }

void UIBezierPath::addCurveToPoint(CGPoint point, CGPoint controlPoint1, CGPoint controlPoint2) {
    path_.addCurveToPoint(point, controlPoint1, controlPoint2);
}

void UIBezierPath::addArcWithCenter(CGPoint center, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                                    bool clockwise) {
    path_.addArc(center, radius, startAngle, endAngle, clockwise);
}

void UIBezierPath::closePath() { path_.closeSubpath(); }

// Only called from fill, stroke and addClip, after each has checked that a current context exists.
void UIBezierPath::addToCurrentPath() const { path_.addToCairo(UIGraphicsGetCurrentContext()->cairo()); }

void UIBezierPath::fill() const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    addToCurrentPath();
    context->fillPath();
}

void UIBezierPath::stroke() const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    addToCurrentPath();
    // Saving and restoring around the stroke keeps this path's line width from carrying over to
    // later strokes in the context.
    cairo_save(context->cairo());
    cairo_set_line_width(context->cairo(), lineWidth_);
    context->strokePath();
    cairo_restore(context->cairo());
}

void UIBezierPath::addClip() const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    addToCurrentPath();
    // cairo_clip also clears the path it clips to.
    cairo_clip(context->cairo());
}
