#include "DisplayHost/SWScreenRenderer.h"

#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "CoreGraphics/CGContext.h"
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

}  // namespace

namespace SWScreenRenderer {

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
    }
    cairo_surface_flush(surface);
    return surface;
}

}  // namespace SWScreenRenderer
