#pragma once
// Drawing contexts as Core Graphics offers them to UIKit code: a cairo
// context over an image surface, with UIKit's coordinates (origin at the top
// left, y downwards, one unit per point) and the context's scale applied.

#include <cairo.h>

#include <vector>

#include "CoreGraphics/CGGeometry.h"

// Core Graphics' blend modes, with its values.
enum CGBlendMode : int {
    kCGBlendModeNormal,
    kCGBlendModeMultiply,
    kCGBlendModeScreen,
    kCGBlendModeOverlay,
    kCGBlendModeDarken,
    kCGBlendModeLighten,
    kCGBlendModeColorDodge,
    kCGBlendModeColorBurn,
    kCGBlendModeSoftLight,
    kCGBlendModeHardLight,
    kCGBlendModeDifference,
    kCGBlendModeExclusion,
    kCGBlendModeHue,
    kCGBlendModeSaturation,
    kCGBlendModeColor,
    kCGBlendModeLuminosity,
    kCGBlendModeClear,
    kCGBlendModeCopy,
    kCGBlendModeSourceIn,
    kCGBlendModeSourceOut,
    kCGBlendModeSourceAtop,
    kCGBlendModeDestinationOver,
    kCGBlendModeDestinationIn,
    kCGBlendModeDestinationOut,
    kCGBlendModeDestinationAtop,
    kCGBlendModeXOR,
    kCGBlendModePlusDarker,
    kCGBlendModePlusLighter,
};

enum CGInterpolationQuality : int {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1,
    kCGInterpolationLow = 2,
    kCGInterpolationMedium = 4,
    kCGInterpolationHigh = 3,
};

class CGContext {
public:
    // Draws into the surface (one reference is taken) at the scale: one
    // point is scale pixels.
    CGContext(cairo_surface_t* target, CGFloat scale);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    cairo_t* cairo() const { return cr_; }
    cairo_surface_t* target() const { return target_; }
    CGFloat scale() const { return scale_; }

    // The graphics state beyond what cairo keeps itself.
    struct State {
        CGBlendMode blendMode = kCGBlendModeNormal;
        CGFloat alpha = 1;
        CGInterpolationQuality interpolationQuality = kCGInterpolationDefault;
        double fill[4] = {0, 0, 0, 1};
        double stroke[4] = {0, 0, 0, 1};
    };
    State& state() { return states_.back(); }
    const State& state() const { return states_.back(); }
    void saveState();
    void restoreState();

    // Composites the pattern over the area of the current path (which is
    // consumed) with the state's blend mode and alpha. Like Core Graphics,
    // the blend mode acts only inside that area, never beyond it.
    void paintPath(cairo_pattern_t* pattern);
    // The same with the state's fill colour.
    void fillPath();
    // Strokes the current path with the stroke colour and the line width.
    void strokePath();
    // The cairo filter for images drawn at the state's interpolation quality.
    cairo_filter_t imageFilter() const;

private:
    cairo_surface_t* target_;
    cairo_t* cr_;
    CGFloat scale_;
    std::vector<State> states_;
};

using CGContextRef = CGContext*;

// The Core Graphics calls UIKit code makes. Calls on a null context do
// nothing, as on the device.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);
void CGContextSetBlendMode(CGContextRef context, CGBlendMode mode);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetInterpolationQuality(CGContextRef context, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(CGContextRef context);
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextClipToRect(CGContextRef context, CGRect rect);
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
