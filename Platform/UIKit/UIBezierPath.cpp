#include "UIKit/UIBezierPath.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UIGraphics.h"

UIBezierPath UIBezierPath::bezierPathWithRect(CGRect rect) {
    UIBezierPath path;
    path.moveToPoint({CGRectGetMinX(rect), CGRectGetMinY(rect)});
    path.addLineToPoint({CGRectGetMaxX(rect), CGRectGetMinY(rect)});
    path.addLineToPoint({CGRectGetMaxX(rect), CGRectGetMaxY(rect)});
    path.addLineToPoint({CGRectGetMinX(rect), CGRectGetMaxY(rect)});
    path.closePath();
    return path;
}

UIBezierPath UIBezierPath::bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius) {
    double r = std::clamp(cornerRadius, 0.0, std::min(std::fabs(rect.size.width), std::fabs(rect.size.height)) / 2);
    if (!(r > 0)) return bezierPathWithRect(rect);
    double minX = CGRectGetMinX(rect), minY = CGRectGetMinY(rect);
    double maxX = CGRectGetMaxX(rect), maxY = CGRectGetMaxY(rect);
    // UIKit's coordinates point downwards, so "clockwise" on screen is the
    // direction of growing angles.
    UIBezierPath path;
    path.moveToPoint({minX + r, minY});
    path.addLineToPoint({maxX - r, minY});
    path.addArcWithCenter({maxX - r, minY + r}, r, -M_PI_2, 0, true);
    path.addLineToPoint({maxX, maxY - r});
    path.addArcWithCenter({maxX - r, maxY - r}, r, 0, M_PI_2, true);
    path.addLineToPoint({minX + r, maxY});
    path.addArcWithCenter({minX + r, maxY - r}, r, M_PI_2, M_PI, true);
    path.addLineToPoint({minX, minY + r});
    path.addArcWithCenter({minX + r, minY + r}, r, M_PI, 3 * M_PI_2, true);
    path.closePath();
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
    cairo_save(context->cairo());
    cairo_set_line_width(context->cairo(), lineWidth_);
    context->strokePath();
    cairo_restore(context->cairo());
}

void UIBezierPath::addClip() const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    addToCurrentPath();
    cairo_clip(context->cairo());
}
