/*
 * Draws through cairo behind the Core Graphics context calls. A CGContext holds its own reference
 * to the target surface and a cairo context scaled by the device scale. It also keeps a stack of
 * drawing states (fill and stroke colours, alpha, blend mode, interpolation quality) beside
 * cairo's save stack. saveState and restoreState push and pop both stacks together, so they stay
 * in step. Paths, clips, line width and CTM changes go straight to cairo, while colours, alpha and
 * blend mode take effect only when a fill or stroke paints. The free functions do nothing when the
 * context is null.
 */
#include "CoreGraphics/CGContext.h"

#include <algorithm>

namespace {

// Maps each Core Graphics blend mode to the cairo operator of the same effect.
cairo_operator_t cairoOperator(CGBlendMode mode) {
    switch (mode) {
        case kCGBlendModeNormal: return CAIRO_OPERATOR_OVER;
        case kCGBlendModeMultiply: return CAIRO_OPERATOR_MULTIPLY;
        case kCGBlendModeScreen: return CAIRO_OPERATOR_SCREEN;
        case kCGBlendModeOverlay: return CAIRO_OPERATOR_OVERLAY;
        case kCGBlendModeDarken: return CAIRO_OPERATOR_DARKEN;
        case kCGBlendModeLighten: return CAIRO_OPERATOR_LIGHTEN;
        case kCGBlendModeColorDodge: return CAIRO_OPERATOR_COLOR_DODGE;
        case kCGBlendModeColorBurn: return CAIRO_OPERATOR_COLOR_BURN;
        case kCGBlendModeSoftLight: return CAIRO_OPERATOR_SOFT_LIGHT;
        case kCGBlendModeHardLight: return CAIRO_OPERATOR_HARD_LIGHT;
        case kCGBlendModeDifference: return CAIRO_OPERATOR_DIFFERENCE;
        case kCGBlendModeExclusion: return CAIRO_OPERATOR_EXCLUSION;
        case kCGBlendModeHue: return CAIRO_OPERATOR_HSL_HUE;
        case kCGBlendModeSaturation: return CAIRO_OPERATOR_HSL_SATURATION;
        case kCGBlendModeColor: return CAIRO_OPERATOR_HSL_COLOR;
        case kCGBlendModeLuminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
        case kCGBlendModeClear: return CAIRO_OPERATOR_CLEAR;
        case kCGBlendModeCopy: return CAIRO_OPERATOR_SOURCE;
        case kCGBlendModeSourceIn: return CAIRO_OPERATOR_IN;
        case kCGBlendModeSourceOut: return CAIRO_OPERATOR_OUT;
        case kCGBlendModeSourceAtop: return CAIRO_OPERATOR_ATOP;
        case kCGBlendModeDestinationOver: return CAIRO_OPERATOR_DEST_OVER;
        case kCGBlendModeDestinationIn: return CAIRO_OPERATOR_DEST_IN;
        case kCGBlendModeDestinationOut: return CAIRO_OPERATOR_DEST_OUT;
        case kCGBlendModeDestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
        case kCGBlendModeXOR: return CAIRO_OPERATOR_XOR;
        // Cairo has no plus-darker; darken is its nearest neighbour.
        case kCGBlendModePlusDarker: return CAIRO_OPERATOR_DARKEN;
        case kCGBlendModePlusLighter: return CAIRO_OPERATOR_ADD;
    }
    // Reached only for a value outside the enum; it falls back to plain over.
    return CAIRO_OPERATOR_OVER;
}

}  // namespace

// Takes its own reference on the surface and releases it in the destructor. The initial scale maps
// points to pixels, e.g. at scale 2 a 10-point rectangle covers 20 pixels. states_ starts with one
// default state.
CGContext::CGContext(cairo_surface_t* target, CGFloat scale)
    : target_(cairo_surface_reference(target)), cr_(cairo_create(target)), scale_(scale), states_(1) {
    cairo_scale(cr_, scale, scale);
}

CGContext::~CGContext() {
    // The cairo context is destroyed before the surface reference it draws into is dropped.
    cairo_destroy(cr_);
    cairo_surface_destroy(target_);
}

void CGContext::saveState() {
    cairo_save(cr_);
    // The new top starts as a copy of the current state, so changes made after a save are undone
    // by the matching restore.
    states_.push_back(states_.back());
}

void CGContext::restoreState() {
    // An unbalanced restore is ignored, as Core Graphics does.
    if (states_.size() <= 1) return;
    cairo_restore(cr_);
    states_.pop_back();
}

void CGContext::paintPath(cairo_pattern_t* pattern) {
    // Clips to the current path and paints the clip, so the alpha applies once across the whole
    // shape. The clip consumes the path, and the outer save and restore undo the clip, source and
    // operator.
    cairo_save(cr_);
    cairo_clip(cr_);
    cairo_set_operator(cr_, cairoOperator(state().blendMode));
    cairo_set_source(cr_, pattern);
    // The context alpha multiplies the colour's own alpha: a fill alpha of 0.5 at context alpha
    // 0.5 paints at 0.25.
    cairo_paint_with_alpha(cr_, std::clamp(state().alpha, 0.0, 1.0));
    cairo_restore(cr_);
}

void CGContext::fillPath() {
    const double* c = state().fill;
    // A fresh solid pattern for each fill, freed after painting.
    cairo_pattern_t* colour = cairo_pattern_create_rgba(c[0], c[1], c[2], c[3]);
    paintPath(colour);
    cairo_pattern_destroy(colour);
}

void CGContext::strokePath() {
    cairo_save(cr_);
    const double* c = state().stroke;
    cairo_set_operator(cr_, cairoOperator(state().blendMode));
    // The context alpha is folded into the stroke colour's alpha, since cairo_stroke takes no
    // alpha of its own: 0.8 at context alpha 0.5 strokes at 0.4.
    cairo_set_source_rgba(cr_, c[0], c[1], c[2], c[3] * std::clamp(state().alpha, 0.0, 1.0));
    // cairo_stroke clears the path, and the restore returns the operator and source to what they
    // were.
    cairo_stroke(cr_);
    cairo_restore(cr_);
}

// Turns the state's interpolation quality into the cairo filter for images; default and medium
// both map to good.
cairo_filter_t CGContext::imageFilter() const {
    switch (state().interpolationQuality) {
        case kCGInterpolationNone: return CAIRO_FILTER_NEAREST;
        case kCGInterpolationLow: return CAIRO_FILTER_FAST;
        case kCGInterpolationHigh: return CAIRO_FILTER_BEST;
        case kCGInterpolationDefault:
        case kCGInterpolationMedium: return CAIRO_FILTER_GOOD;
    }
    return CAIRO_FILTER_GOOD;
}

void CGContextSaveGState(CGContextRef context) {
    if (context) context->saveState();
}

void CGContextRestoreGState(CGContextRef context) {
    if (context) context->restoreState();
}

void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode) {
    if (context) context->state().blendMode = mode;
}

void CGContextSetAlpha(CGContextRef context, CGFloat alpha) {
    // Clamped here as well as when painting, e.g. 1.5 is stored as 1.
    if (context) context->state().alpha = std::clamp(alpha, 0.0, 1.0);
}

void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality) {
    if (context) context->state().interpolationQuality = quality;
}

CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef context) {
    return context ? context->state().interpolationQuality : kCGInterpolationDefault;
}

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    if (!context) return;
    double* fill = context->state().fill;
    // The components are stored as given, without clamping, and are used only at the next fill.
    fill[0] = red, fill[1] = green, fill[2] = blue, fill[3] = alpha;
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    if (!context) return;
    double* stroke = context->state().stroke;
    stroke[0] = red, stroke[1] = green, stroke[2] = blue, stroke[3] = alpha;
}

void CGContextSetLineWidth(CGContextRef context, CGFloat width) {
    // The width lives in cairo's own state, so cairo_save and cairo_restore keep it in step with
    // saved states, not states_.
    if (context) cairo_set_line_width(context->cairo(), width);
}

void CGContextFillRect(CGContextRef context, CGRect rect) {
    if (!context) return;
    // Any current path is discarded first, so the fill covers only this rectangle.
    cairo_new_path(context->cairo());
    cairo_rectangle(context->cairo(), rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    context->fillPath();
}

void CGContextClipToRect(CGContextRef context, CGRect rect) {
    if (!context) return;
    cairo_new_path(context->cairo());
    cairo_rectangle(context->cairo(), rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    // cairo_clip intersects with the existing clip, so only restoring a saved state widens the
    // clip again.
    cairo_clip(context->cairo());
}

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty) {
    // CTM changes go directly to cairo and compose with the initial device scale.
    if (context) cairo_translate(context->cairo(), tx, ty);
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy) {
    if (context) cairo_scale(context->cairo(), sx, sy);
}
