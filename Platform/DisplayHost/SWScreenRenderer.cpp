#include "DisplayHost/SWScreenRenderer.h"

#include <cmath>

#include "CoreGraphics/CGContext.h"
#include "UIKit/SWStatusBar.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace SWScreenRenderer {

cairo_surface_t* renderScreen() { return renderScreen(UIScreen::mainScreen().scale()); }

cairo_surface_t* renderScreen(CGFloat scale) {
    CGRect screen = UIScreen::mainScreen().bounds();
    if (!(scale > 0)) return nullptr;
    int width = static_cast<int>(std::ceil(screen.size.width * scale - 1e-6));
    int height = static_cast<int>(std::ceil(screen.size.height * scale - 1e-6));
    if (width <= 0 || height <= 0) return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    {
        CGContext context(surface, scale);
        cairo_set_source_rgb(context.cairo(), 0, 0, 0);
        cairo_paint(context.cairo());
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
