#include "DisplayHost/SWScreenRenderer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/SWHomeIndicator.h"
#include "UIKit/SWStatusBar.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {

constexpr size_t kHugePage = 2 * 1024 * 1024;
cairo_user_data_key_t kPixelsKey;

// The screen's pixels in memory the kernel may back with huge pages: a
// screen of new memory otherwise takes a page fault for every 4 KiB the
// first time it is drawn, which in a virtual machine costs more than
// drawing the first frame itself. Black (every channel 0), as a new
// surface is.
cairo_surface_t* createScreenSurface(int width, int height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, width);
    if (stride <= 0) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    const size_t size = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* pixels = nullptr;
    if (posix_memalign(&pixels, kHugePage, rounded) != 0) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    (void)madvise(pixels, rounded, MADV_HUGEPAGE);
    std::memset(pixels, 0, size);
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, width, height, stride);
    if (cairo_surface_set_user_data(surface, &kPixelsKey, pixels, std::free) != CAIRO_STATUS_SUCCESS) {
        // An error surface keeps no data: the pixels are ours to free.
        std::free(pixels);
    }
    return surface;
}

// The mean luminance (0..1) of the surface's pixels under the rectangle
// (points at the scale); the home indicator reads against it.
double meanLuminance(cairo_surface_t* surface, CGRect rect, CGFloat scale) {
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (!data) return 1;
    const int x0 = std::max(0, static_cast<int>(std::floor(rect.origin.x * scale)));
    const int y0 = std::max(0, static_cast<int>(std::floor(rect.origin.y * scale)));
    const int x1 = std::min(width, static_cast<int>(std::ceil(CGRectGetMaxX(rect) * scale)));
    const int y1 = std::min(height, static_cast<int>(std::ceil(CGRectGetMaxY(rect) * scale)));
    double sum = 0;
    long count = 0;
    for (int y = y0; y < y1; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = x0; x < x1; ++x) {
            const uint32_t p = row[x];
            sum += 0.2126 * ((p >> 16) & 0xff) + 0.7152 * ((p >> 8) & 0xff) + 0.0722 * (p & 0xff);
            ++count;
        }
    }
    return count ? sum / count / 255 : 1;
}

// How far the screen as held is turned from the upright screen: the
// interface's orientation below iOS 8, none from iOS 8 (the screen's
// bounds turn themselves).
UIInterfaceOrientation heldTurn() {
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0) return UIInterfaceOrientationPortrait;
    return UIApplication::sharedApplication().statusBarOrientation();
}

bool turnsAQuarter(UIInterfaceOrientation turn) {
    return turn == UIInterfaceOrientationLandscapeLeft || turn == UIInterfaceOrientationLandscapeRight;
}

}  // namespace

namespace SWScreenRenderer {

CGSize heldScreenSize() {
    const CGSize upright = UIScreen::mainScreen().bounds().size;
    return turnsAQuarter(heldTurn()) ? CGSizeMake(upright.height, upright.width) : upright;
}

CGPoint screenPointFromHeld(CGPoint point) {
    const CGSize upright = UIScreen::mainScreen().bounds().size;
    // As the status bar is laid along the interface's top edge.
    switch (heldTurn()) {
        case UIInterfaceOrientationLandscapeRight: return {upright.width - point.y, point.x};
        case UIInterfaceOrientationLandscapeLeft: return {point.y, upright.height - point.x};
        case UIInterfaceOrientationPortraitUpsideDown: return {upright.width - point.x, upright.height - point.y};
        default: return point;
    }
}

cairo_surface_t* renderHeldScreen(CGFloat scale) {
    cairo_surface_t* upright = renderScreen(scale);
    const UIInterfaceOrientation turn = heldTurn();
    if (!upright || turn == UIInterfaceOrientationPortrait || turn == UIInterfaceOrientationUnknown) return upright;
    const int width = cairo_image_surface_get_width(upright), height = cairo_image_surface_get_height(upright);
    const bool quarter = turnsAQuarter(turn);
    cairo_surface_t* held = createScreenSurface(quarter ? height : width, quarter ? width : height);
    cairo_t* cr = cairo_create(held);
    // The inverse of screenPointFromHeld, in whole pixels, so that every
    // pixel is copied as it is.
    switch (turn) {
        case UIInterfaceOrientationLandscapeRight:
            cairo_translate(cr, 0, width);
            cairo_rotate(cr, -std::numbers::pi / 2);
            break;
        case UIInterfaceOrientationLandscapeLeft:
            cairo_translate(cr, height, 0);
            cairo_rotate(cr, std::numbers::pi / 2);
            break;
        default:
            cairo_translate(cr, width, height);
            cairo_rotate(cr, std::numbers::pi);
            break;
    }
    cairo_set_source_surface(cr, upright, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(upright);
    cairo_surface_flush(held);
    return held;
}

cairo_surface_t* renderScreen() { return renderScreen(UIScreen::mainScreen().scale()); }

cairo_surface_t* renderScreen(CGFloat scale) {
    CGRect screen = UIScreen::mainScreen().bounds();
    if (!(scale > 0)) return nullptr;
    int width = static_cast<int>(std::ceil(screen.size.width * scale - 1e-6));
    int height = static_cast<int>(std::ceil(screen.size.height * scale - 1e-6));
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* surface = createScreenSurface(width, height);
    {
        CGContext context(surface, scale);
        bool statusBarDrawn = false;
        for (UIWindow* window : UIApplication::sharedApplication().windows()) {
            // The status bar lies over the windows below its level.
            if (!statusBarDrawn && window->windowLevel() >= UIWindowLevelStatusBar) {
                SWStatusBar::draw(context);
                statusBarDrawn = true;
            }
            auto keep = window->sharedView();
            window->layoutIfNeeded();
            window->layer()->renderPlacedInContext(&context);
        }
        if (!statusBarDrawn) SWStatusBar::draw(context);
        // The home indicator lies over everything, even the keyboard.
        if (auto indicator = SWHomeIndicator::frame())
            SWHomeIndicator::draw(context, *indicator, meanLuminance(surface, CGRectInset(*indicator, 0, -4), scale));
    }
    cairo_surface_flush(surface);
    return surface;
}

}  // namespace SWScreenRenderer
