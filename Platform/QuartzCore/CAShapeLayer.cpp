/*
 * Keeps a path and its paint settings, and draws the path through cairo: each setter clamps or
 * stores its value, then calls changed(). Five of the settings are also reachable by key path for
 * animation, and every other key goes to CALayer. drawShape fills the whole path first, then
 * strokes it. Before the stroke, cutPath flattens the path into line segments and keeps only the
 * stretch between strokeStart and strokeEnd. The path is added to cairo again before the stroke
 * because cairo_fill consumes the current path.
 */
#include "QuartzCore/CAShapeLayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

void CAShapeLayer::setPath(CGPathRef path) {
    path_ = std::move(path);
    changed();
}

void CAShapeLayer::setFillColor(std::optional<CGColor> color) {
    fillColor_ = color;
    changed();
}

void CAShapeLayer::setStrokeColor(std::optional<CGColor> color) {
    strokeColor_ = color;
    changed();
}

void CAShapeLayer::setLineWidth(CGFloat width) {
    // A negative width becomes 0, and drawShape strokes nothing at width 0.
    lineWidth_ = std::max(0.0, width);
    changed();
}

void CAShapeLayer::setStrokeStart(CGFloat value) {
    // Out-of-range values are pinned, not rejected: 1.3 is stored as 1 and -0.2 as 0.
    strokeStart_ = std::clamp(value, 0.0, 1.0);
    changed();
}

void CAShapeLayer::setStrokeEnd(CGFloat value) {
    strokeEnd_ = std::clamp(value, 0.0, 1.0);
    changed();
}

void CAShapeLayer::setLineCap(std::string cap) {
    lineCap_ = std::move(cap);
    changed();
}

void CAShapeLayer::setLineJoin(std::string join) {
    lineJoin_ = std::move(join);
    changed();
}

void CAShapeLayer::setFillRule(std::string rule) {
    fillRule_ = std::move(rule);
    changed();
}

CAAnimationValue CAShapeLayer::valueForKeyPath(const std::string& key) const {
    if (key == "strokeStart") return strokeStart_;
    if (key == "strokeEnd") return strokeEnd_;
    if (key == "lineWidth") return lineWidth_;
    // A nil colour reads back as an empty value, not as a colour.
    if (key == "fillColor") return fillColor_ ? CAAnimationValue(*fillColor_) : CAAnimationValue();
    if (key == "strokeColor") return strokeColor_ ? CAAnimationValue(*strokeColor_) : CAAnimationValue();
    return CALayer::valueForKeyPath(key);
}

void CAShapeLayer::setValueForKeyPath(const std::string& key, const CAAnimationValue& value) {
    // Null when the value holds another type; the numeric keys below then leave their property
    // unchanged.
    auto number = std::get_if<double>(&value);
    auto colour = [&]() -> std::optional<CGColor> {
        if (auto c = std::get_if<CGColor>(&value)) return *c;
        return std::nullopt;
    };
    if (key == "strokeStart") {
        if (number) setStrokeStart(*number);
    } else if (key == "strokeEnd") {
        if (number) setStrokeEnd(*number);
    } else if (key == "lineWidth") {
        if (number) setLineWidth(*number);
    } else if (key == "fillColor") {
        // Any value that is not a CGColor sets the fill to nil, so nothing is filled.
        setFillColor(colour());
    } else if (key == "strokeColor") {
        setStrokeColor(colour());
    } else {
        CALayer::setValueForKeyPath(key, value);
    }
}

namespace {

// Replaces cairo's current path by the part of it between the two fractions
// of its length, walking the flattened path.
void cutPath(cairo_t* cr, double from, double to) {
    // Curves come back as runs of straight lines, so arc length is the sum of the segment lengths.
    cairo_path_t* flat = cairo_copy_path_flat(cr);
    struct Segment {
        double x0, y0, x1, y1, length;
        bool starts;  // begins a new figure
    };
    std::vector<Segment> segments;
    double total = 0, cx = 0, cy = 0, sx = 0, sy = 0;
    bool newFigure = true;
    for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
        const cairo_path_data_t& d = flat->data[i];
        switch (d.header.type) {
            case CAIRO_PATH_MOVE_TO:
                cx = sx = flat->data[i + 1].point.x;
                cy = sy = flat->data[i + 1].point.y;
                newFigure = true;
                break;
            case CAIRO_PATH_LINE_TO:
            // A close adds the segment back to the figure's start point; its length is 0 if the
            // figure already ends there.
            case CAIRO_PATH_CLOSE_PATH: {
                double x = d.header.type == CAIRO_PATH_LINE_TO ? flat->data[i + 1].point.x : sx;
                double y = d.header.type == CAIRO_PATH_LINE_TO ? flat->data[i + 1].point.y : sy;
                double length = std::hypot(x - cx, y - cy);
                segments.push_back({cx, cy, x, y, length, newFigure});
                total += length;
                newFigure = false;
                cx = x, cy = y;
                break;
            }
            case CAIRO_PATH_CURVE_TO: break;  // never in a flattened path
        }
    }
    cairo_path_destroy(flat);
    // The rebuilt, cut path replaces the original, so this must come before any move_to or line_to
    // below.
    cairo_new_path(cr);
    // A path of zero length leaves cairo's path empty, and the stroke then draws nothing.
    if (total <= 0) return;
    // Example: total 200, from 0.25 and to 0.75 give start 50 and end 150. A first segment
    // spanning 0..100 gets t0 0.5 and t1 1, so only its second half is drawn. A second segment
    // spanning 100..200 gets t0 0 and t1 0.5, and it continues without a move_to.
    double start = from * total, end = to * total, walked = 0;
    bool drawing = false;
    for (const auto& s : segments) {
        double a = walked, b = walked + s.length;
        walked = b;
        // A new figure must begin with its own move_to, or its piece would be joined to the
        // previous figure's.
        if (s.starts) drawing = false;
        // Skipping zero-length segments keeps the divisions below from dividing by 0.
        if (b < start || a > end || s.length <= 0) continue;
        double t0 = std::clamp((start - a) / s.length, 0.0, 1.0), t1 = std::clamp((end - a) / s.length, 0.0, 1.0);
        double x0 = s.x0 + (s.x1 - s.x0) * t0, y0 = s.y0 + (s.y1 - s.y0) * t0;
        double x1 = s.x0 + (s.x1 - s.x0) * t1, y1 = s.y0 + (s.y1 - s.y0) * t1;
        if (!drawing) cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        drawing = true;
    }
}

}  // namespace

void CAShapeLayer::drawInContext(CGContextRef context) {
    drawShape(context);
    // The shape goes down first, so whatever CALayer::drawInContext draws lands over it.
    CALayer::drawInContext(context);
}

void CAShapeLayer::drawShape(CGContextRef context) {
    if (!path_ || path_->isEmpty() || !context) return;
    cairo_t* cr = context->cairo();
    // Save and restore keep the fill rule, line settings and source colour from leaking into later
    // drawing on the same context.
    cairo_save(cr);
    if (fillColor_ && fillColor_->alpha() > 0) {
        path_->addToCairo(cr);
        // Any string other than the even-odd constant falls back to winding.
        cairo_set_fill_rule(cr, fillRule_ == kCAFillRuleEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(cr, fillColor_->red(), fillColor_->green(), fillColor_->blue(), fillColor_->alpha());
        cairo_fill(cr);
    }
    // Nothing is stroked unless strokeEnd exceeds strokeStart; for example, 0.5 and 0.5 draw
    // nothing.
    if (strokeColor_ && strokeColor_->alpha() > 0 && lineWidth_ > 0 && strokeEnd_ > strokeStart_) {
        path_->addToCairo(cr);
        // The cut is done only when part of the path is excluded, so a full stroke keeps its
        // curves and closed figures.
        if (strokeStart_ > 0 || strokeEnd_ < 1) cutPath(cr, strokeStart_, strokeEnd_);
        cairo_set_line_width(cr, lineWidth_);
        // Unrecognised cap or join strings fall back to butt and miter.
        cairo_set_line_cap(cr, lineCap_ == kCALineCapRound    ? CAIRO_LINE_CAP_ROUND
                               : lineCap_ == kCALineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                              : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, lineJoin_ == kCALineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                : lineJoin_ == kCALineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                : CAIRO_LINE_JOIN_MITER);
        cairo_set_source_rgba(cr, strokeColor_->red(), strokeColor_->green(), strokeColor_->blue(),
                              strokeColor_->alpha());
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}
