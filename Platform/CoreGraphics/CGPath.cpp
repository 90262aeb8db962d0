/*
 * Builds a path as a list of elements: moves, lines, cubic curves, circular arcs and closes.
 * Rectangles, rounded rectangles and ellipses are made from those primitives. addToCairo replays
 * the elements into a cairo context. boundingBox and containsPoint replay them into a throwaway
 * one-pixel context and let cairo answer. transformed maps every point through an affine
 * transform, keeping arcs as arcs only under an equal positive scale plus translation and turning
 * them into line segments otherwise.
 */
#include "CoreGraphics/CGPath.h"

#include <algorithm>
#include <cmath>

// Corners run top-left, top-right, bottom-right, bottom-left, which with y pointing down is
// clockwise on screen, the same way addRoundedRect and addEllipseInRect go.
void CGPath::addRect(CGRect rect) {
    moveToPoint({CGRectGetMinX(rect), CGRectGetMinY(rect)});
    addLineToPoint({CGRectGetMaxX(rect), CGRectGetMinY(rect)});
    addLineToPoint({CGRectGetMaxX(rect), CGRectGetMaxY(rect)});
    addLineToPoint({CGRectGetMinX(rect), CGRectGetMaxY(rect)});
    closeSubpath();
}

void CGPath::addRoundedRect(CGRect rect, CGFloat cornerRadius) {
    // The radius is limited to half the shorter side, measured by magnitude so a negative width or
    // height still bounds it: a 100 by 40 rectangle asked for 30 gets 20, making the short sides
    // full semicircles, while a negative request becomes 0.
    double r = std::clamp(cornerRadius, 0.0, std::min(std::fabs(rect.size.width), std::fabs(rect.size.height)) / 2);
    // Also catches a NaN radius, which std::clamp passes through unchanged and which fails every
    // comparison.
    if (!(r > 0)) return addRect(rect);
    double minX = CGRectGetMinX(rect), minY = CGRectGetMinY(rect);
    double maxX = CGRectGetMaxX(rect), maxY = CGRectGetMaxY(rect);
    // UIKit's coordinates point downwards, so "clockwise" on screen is the
    // direction of growing angles.
    moveToPoint({minX + r, minY});
    addLineToPoint({maxX - r, minY});
    // Each arc starts exactly where the preceding line ends (here at angle -pi/2, the point (maxX
    // - r, minY)), so cairo's joining segment from the current point to the arc's start has zero
    // length.
    addArc({maxX - r, minY + r}, r, -M_PI_2, 0, true);
    addLineToPoint({maxX, maxY - r});
    addArc({maxX - r, maxY - r}, r, 0, M_PI_2, true);
    addLineToPoint({minX + r, maxY});
    addArc({minX + r, maxY - r}, r, M_PI_2, M_PI, true);
    addLineToPoint({minX, minY + r});
    addArc({minX + r, minY + r}, r, M_PI, 3 * M_PI_2, true);
    closeSubpath();
}

void CGPath::addEllipseInRect(CGRect rect) {
    // Four quarter curves with the usual control distance, as Core Graphics
    // builds an ellipse.
    constexpr CGFloat k = 0.5522847498;
    CGFloat cx = CGRectGetMidX(rect), cy = CGRectGetMidY(rect);
    CGFloat rx = rect.size.width / 2, ry = rect.size.height / 2;
    // Starts at the rightmost point, and each curve ends at the next axis point (bottom, left,
    // top, right), so angles grow and the ellipse runs clockwise on screen; the control points sit
    // k times the radius along the tangents at the ends.
    moveToPoint({cx + rx, cy});
    addCurveToPoint({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
    addCurveToPoint({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
    addCurveToPoint({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
    addCurveToPoint({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
    closeSubpath();
}

void CGPath::addToCairo(cairo_t* cr) const {
    // Clears any path already in cr, so the elements replace it rather than append to it.
    cairo_new_path(cr);
    for (const auto& e : elements_) {
        switch (e.kind) {
            case Element::Move: cairo_move_to(cr, e.point.x, e.point.y); break;
            case Element::Line: cairo_line_to(cr, e.point.x, e.point.y); break;
            case Element::Curve:
                cairo_curve_to(cr, e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.point.x, e.point.y);
                break;
            case Element::Arc:
                // Clockwise means growing angles, which is cairo_arc's direction, while
                // cairo_arc_negative goes by decreasing angles; if cr has a current point, either
                // one first adds a line from it to the arc's start.
                if (e.clockwise) {
                    cairo_arc(cr, e.point.x, e.point.y, e.radius, e.startAngle, e.endAngle);
                } else {
                    cairo_arc_negative(cr, e.point.x, e.point.y, e.radius, e.startAngle, e.endAngle);
                }
                break;
            case Element::Close: cairo_close_path(cr); break;
        }
    }
}

namespace {

// A scratch context for questions about paths; cairo answers them in user
// space without drawing anything.
struct Scratch {
    // A 1 by 1 alpha-only surface is enough because path queries need a fresh context, whose
    // matrix is the identity, and no real pixels.
    Scratch() : surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1)), cr(cairo_create(surface)) {}
    ~Scratch() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_t* surface;
    cairo_t* cr;
};

}  // namespace

CGRect CGPath::boundingBox() const {
    // An empty path gives CGRectZero without creating a scratch surface.
    if (elements_.empty()) return CGRectZero;
    Scratch scratch;
    addToCairo(scratch.cr);
    double x0, y0, x1, y1;
    // cairo_path_extents covers the path's geometry with no allowance for a stroke width.
    cairo_path_extents(scratch.cr, &x0, &y0, &x1, &y1);
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

bool CGPath::containsPoint(CGPoint point) const {
    if (elements_.empty()) return false;
    Scratch scratch;
    addToCairo(scratch.cr);
    // Set explicitly so the answer follows the non-zero winding rule; cairo_in_fill disregards the
    // clip, so the one-pixel surface does not limit which points can be tested.
    cairo_set_fill_rule(scratch.cr, CAIRO_FILL_RULE_WINDING);
    return cairo_in_fill(scratch.cr, point.x, point.y);
}

CGPath CGPath::transformed(const CGAffineTransform& t) const {
    CGPath result;
    for (auto e : elements_) {
        // An arc is kept only for a matrix with no rotation or shear and equal positive scales,
        // e.g. a scale of 2 plus any translation, where the radius just doubles; any other matrix,
        // a negative scale included, flattens it.
        if (e.kind == Element::Arc && !(t.b == 0 && t.c == 0 && t.a == t.d && t.a > 0)) {
            // Arcs survive only uniform scales and translations; anything
            // else turns the arc into its flattened points.
            Scratch scratch;
            CGPath single;
            single.elements_.push_back(e);
            single.addToCairo(scratch.cr);
            // The arc alone is flattened at the scratch context's tolerance, in the path's own
            // units before the transform, so the transform then scales the resulting segments too.
            cairo_path_t* flat = cairo_copy_path_flat(scratch.cr);
            bool first = true;
            // Steps by each entry's header length; the point of a move or line sits in the entry
            // right after its header.
            for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
                const cairo_path_data_t& data = flat->data[i];
                if (data.header.type == CAIRO_PATH_MOVE_TO || data.header.type == CAIRO_PATH_LINE_TO) {
                    CGPoint p = CGPointApplyAffineTransform({flat->data[i + 1].point.x, flat->data[i + 1].point.y}, t);
                    // The flattened arc's first point becomes a Move only when the result has no
                    // open subpath; otherwise it becomes a Line, joining the arc to what came
                    // before as cairo_arc would.
                    bool continues = !result.elements_.empty() && result.elements_.back().kind != Element::Close;
                    result.elements_.push_back({first && !continues ? Element::Move : Element::Line, p, {}, {}});
                    first = false;
                }
            }
            cairo_path_destroy(flat);
            continue;
        }
        e.point = CGPointApplyAffineTransform(e.point, t);
        e.control1 = CGPointApplyAffineTransform(e.control1, t);
        e.control2 = CGPointApplyAffineTransform(e.control2, t);
        // Only reached for arcs under the equal positive scale checked above, so a alone is the
        // scale factor.
        if (e.kind == Element::Arc) e.radius *= t.a;
        result.elements_.push_back(e);
    }
    return result;
}
