#include "UIKit/UIGraphics.h"

#include <cmath>
#include <vector>

#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

namespace {

// Null entries stand for contexts that could not be made, so that every
// begin still has its end. Image contexts are owned by their entry; pushed
// contexts belong to whoever pushed them.
struct Entry {
    std::unique_ptr<CGContext> owned;
    CGContext* context = nullptr;
    bool pushed = false;
};
thread_local std::vector<Entry> tContexts;

// Pixels for a length in points; a hair above a whole number is rounding
// noise and does not add a pixel.
long pixelsFor(CGFloat points, CGFloat scale) {
    double pixels = points * scale;
    if (!std::isfinite(pixels) || pixels <= 0) return 0;
    return static_cast<long>(std::ceil(pixels - 1e-6));
}

}  // namespace

void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale) {
    if (!(scale > 0) || !std::isfinite(scale)) scale = UIScreen::mainScreen().scale();
    long width = pixelsFor(size.width, scale), height = pixelsFor(size.height, scale);
    if (width <= 0 || height <= 0 || width > kSWMaximumImageDimension || height > kSWMaximumImageDimension) {
        tContexts.push_back({});
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                          static_cast<int>(width), static_cast<int>(height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        tContexts.push_back({});
        return;
    }
    if (opaque) {
        // An opaque context starts black, like a fresh bitmap without alpha.
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    auto context = std::make_unique<CGContext>(surface, scale);
    CGContext* raw = context.get();
    tContexts.push_back({std::move(context), raw});
    cairo_surface_destroy(surface);
}

void UIGraphicsBeginImageContext(CGSize size) { UIGraphicsBeginImageContextWithOptions(size, false, 1); }

CGContextRef UIGraphicsGetCurrentContext() { return tContexts.empty() ? nullptr : tContexts.back().context; }

void UIGraphicsPushContext(CGContextRef context) { tContexts.push_back({nullptr, context, true}); }

void UIGraphicsPopContext() {
    if (!tContexts.empty() && tContexts.back().pushed) tContexts.pop_back();
}

std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext() {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return nullptr;
    cairo_surface_t* target = context->target();
    cairo_surface_flush(target);
    // The context may go on drawing: the image gets its own copy.
    int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    cairo_surface_t* copy = cairo_image_surface_create(cairo_image_surface_get_format(target), width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, target, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return UIImage::imageWithCGImage(SWCGImageCreateWithSurface(copy), context->scale(), UIImageOrientationUp);
}

void UIGraphicsEndImageContext() {
    if (!tContexts.empty() && !tContexts.back().pushed) tContexts.pop_back();
}

// UIKit fills by copying: the colour replaces what was there, alpha included.
void UIRectFill(CGRect rect) { UIRectFillUsingBlendMode(rect, kCGBlendModeCopy); }

void UIRectFillUsingBlendMode(CGRect rect, CGBlendMode blendMode) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGContextSaveGState(context);
    CGContextSetBlendMode(context, blendMode);
    CGContextFillRect(context, rect);
    CGContextRestoreGState(context);
}
