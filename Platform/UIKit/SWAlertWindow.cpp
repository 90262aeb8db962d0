#include "UIKit/SWAlertWindow.h"

#include <algorithm>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/SWInterfacePlacement.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"

namespace {
constexpr double kAlertFade = 0.2;
constexpr double kSheetSlide = 0.3;
}  // namespace

SWAlertWindow::SWAlertWindow(std::function<void(size_t)> pressed) {
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
    window_->setWindowLevel(UIWindowLevelAlert);
    window_->setBackgroundColor(std::nullopt);
    window_->setOpaque(false);
    overlay_ = std::make_shared<SWAlertOverlayView>(window_->bounds(), std::move(pressed));
    window_->addSubview(overlay_);
    // The window stays upright below iOS 8: the overlay stands in it as the
    // interface stands, so that an alert is upright and a sheet rises from
    // the interface's bottom edge, and it turns with the interface.
    SWPlaceViewForInterface(*overlay_, window_->bounds());
    rotation_ = NSNotificationCenter::defaultCenter().addObserverForName(
        UIApplicationDidChangeStatusBarOrientationNotification, nullptr, [this](const NSNotification&) {
            if (!shown_) return;
            auto overlay = overlay_;
            UIView::animateWithDuration(UIApplication::sharedApplication().statusBarOrientationAnimationDuration(), [&] {
                SWPlaceViewForInterface(*overlay, window_->bounds());
                overlay->layoutIfNeeded();
            });
        });
}

SWAlertWindow::~SWAlertWindow() {
    if (shown_) window_->setHidden(true);
}

void SWAlertWindow::show(bool animated, std::function<void()> shown) {
    if (shown_) return;
    shown_ = true;
    UIWindow* key = UIApplication::sharedApplication().keyWindow();
    // The alert takes the interface style of the window it covers.
    if (key && key != window_.get()) window_->setOverrideUserInterfaceStyle(key->traitCollection().userInterfaceStyle);
    window_->setFrame(UIScreen::mainScreen().bounds());
    SWPlaceViewForInterface(*overlay_, window_->bounds());
    window_->makeKeyAndVisible();
    overlay_->dimTintsBehind();
    animated = animated && UIView::areAnimationsEnabled();
    auto overlay = overlay_;
    bool sheet = overlay->content().sheet;
    // A sheet slides up whole while the dimming behind it deepens; an alert
    // fades in.
    auto dimming = overlay->backgroundColor();
    UIView::performWithoutAnimation([&] {
        overlay->setAlpha(animated && !sheet ? 0 : 1);
        overlay->setPanelsOffset(animated && sheet ? overlay->sheetHeight() : 0);
        if (animated && sheet) overlay->setBackgroundColor(UIColor::clearColor());
    });
    UIView::animateWithDuration(
        animated ? (sheet ? kSheetSlide : kAlertFade) : 0,
        [&] {
            overlay->setAlpha(1);
            overlay->setPanelsOffset(0);
            if (animated && sheet) overlay->setBackgroundColor(dimming);
        },
        [shown = std::move(shown)](bool) {
            if (shown) shown();
        });
}

void SWAlertWindow::hide(bool animated, std::function<void()> gone) {
    if (!shown_) return;
    shown_ = false;
    overlay_->restoreTintsBehind();
    animated = animated && UIView::areAnimationsEnabled();
    auto overlay = overlay_;
    auto window = window_;
    bool sheet = overlay->content().sheet;
    UIView::animateWithDuration(
        animated ? (sheet ? kSheetSlide : kAlertFade) : 0,
        [&] {
            if (sheet) overlay->setPanelsOffset(overlay->sheetHeight());
            else overlay->setAlpha(0);
        },
        [window, gone = std::move(gone)](bool) {
            // Hidden, the window gives the key back to the one it covered.
            window->setHidden(true);
            if (gone) gone();
        });
}
