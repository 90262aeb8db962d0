// The status bar's style as the controllers decide it from iOS 7: the key
// window's root controller, or the controller presented on top of it that
// covers the screen or captures the bar's appearance, or the child it hands
// the decision to, answers its preferred style.
#include "Foundation/NSBundle.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSObjectValue.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace {

UIApplication::StatusBarStyleSource gStatusBarStyleSource = nullptr;

// Whether a presented controller takes the status bar's appearance over
// from its presenter.
bool capturesStatusBar(const UIViewController& presented) {
    switch (presented.modalPresentationStyle()) {
        case UIModalPresentationFullScreen:
        case UIModalPresentationPageSheet:
        case UIModalPresentationFormSheet:
        case UIModalPresentationCurrentContext: return true;
        default: return presented.modalPresentationCapturesStatusBarAppearance();
    }
}

}  // namespace

// ---- the application's side

void UIApplication::setStatusBarStyleSource(StatusBarStyleSource source) { gStatusBarStyleSource = source; }

bool UIApplication::usesViewControllerBasedStatusBarAppearance() const {
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0) return false;
    const PlistValue* value = NSBundle::mainBundle().objectForInfoDictionaryKey("UIViewControllerBasedStatusBarAppearance");
    return !value || NSObjectValue::boolValue(*value).value_or(true);
}

UIStatusBarStyle UIApplication::shownStatusBarStyle() const {
    if (gStatusBarStyleSource && usesViewControllerBasedStatusBarAppearance())
        if (auto style = gStatusBarStyleSource()) return *style;
    return statusBarStyle_;
}

// ---- the controllers' side

UIViewController* UIViewController::statusBarStyleController() {
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    // An alert's window has no controller of its own: the bar keeps what the
    // window it covers shows.
    if (!window || !window->rootViewController()) {
        window = nullptr;
        auto windows = UIApplication::sharedApplication().windows();
        for (auto it = windows.rbegin(); it != windows.rend() && !window; ++it)
            if (!(*it)->isHidden() && (*it)->rootViewController()) window = *it;
    }
    if (!window) return nullptr;
    UIViewController* decider = window->rootViewController().get();
    for (auto* next = decider->presentedViewController(); next; next = next->presentedViewController())
        if (capturesStatusBar(*next)) decider = next;
    // A container that hands the decision on; a chain that comes back on
    // itself stops where it would repeat.
    for (int depth = 0; depth < 64; ++depth) {
        UIViewController* child = decider->childViewControllerForStatusBarStyle();
        if (!child || child == decider) break;
        decider = child;
    }
    return decider;
}

void UIViewController::setNeedsStatusBarAppearanceUpdate() {
    // The bar is drawn with the screen: have the screen drawn again.
    for (UIWindow* window : UIApplication::sharedApplication().windows())
        if (!window->isHidden()) {
            window->setNeedsDisplay();
            return;
        }
}

void SWInstallStatusBarStyleSource() {
    UIApplication::setStatusBarStyleSource([]() -> std::optional<UIStatusBarStyle> {
        UIViewController* decider = UIViewController::statusBarStyleController();
        if (!decider) return std::nullopt;
        return decider->preferredStatusBarStyle();
    });
}
