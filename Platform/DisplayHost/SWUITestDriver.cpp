/*
 * Drives the interface the way touches and keys would. Views are found by walking the
 * application's windows from the front, their centres are turned into screen points, and synthetic
 * touches, wheel events or text go through SWScreenInput. After sending input each action calls
 * pump, which runs the main run loop until it reports nothing more, so effects are in place when
 * the action returns. Actions hold the view's shared pointer while input is sent, so a handler
 * that removes the view does not free it under the driver. Queries read the key window's
 * controllers, the alert overlays and the view tree.
 */
#include "DisplayHost/SWUITestDriver.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <fmt/format.h>

#include "CoreGraphics/CGImage.h"
#include "DisplayHost/SWScreenInput.h"
#include "DisplayHost/SWScreenRenderer.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWClock.h"
#include "UIKit/SWAlertOverlayView.h"
#include "UIKit/SWKeyboardHost.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIWindow.h"

namespace {

// A view also counts as hidden below alpha 0.01; search and describe stop at such a view, so its
// whole subtree is skipped.
bool isVisible(const UIView& view) { return !view.isHidden() && view.alpha() > 0.01; }

// Depth first, the view itself before its children and the last subview (front-most) first, so a
// container whose label matches wins over any matching child.
UIView* search(UIView& view, const std::string& text) {
    if (!isVisible(view)) return nullptr;
    if (view.accessibilityLabel() == text) return &view;
    const auto& children = view.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (UIView* found = search(**it, text)) return found;
    return nullptr;
}

CGPoint screenCentre(const UIView& view) {
    CGRect b = view.bounds();
    return SWUITestDriver::screenPoint(view, {CGRectGetMidX(b), CGRectGetMidY(b)});
}

// Same order as search, but it matches only table cells, by their text label's text rather than
// the accessibility label.
UITableViewCell* searchRow(UIView& view, const std::string& text) {
    if (!isVisible(view)) return nullptr;
    if (auto* cell = dynamic_cast<UITableViewCell*>(&view); cell && cell->textLabel()->text() == text) return cell;
    const auto& children = view.subviews();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto* found = searchRow(**it, text)) return found;
    return nullptr;
}

UITableViewCell* findRow(const std::string& text) {
    auto windows = UIApplication::sharedApplication().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (!(*it)->isHidden())
            if (auto* found = searchRow(**it, text)) return found;
    return nullptr;
}

UIViewController* keyRoot() {
    UIWindow* window = UIApplication::sharedApplication().keyWindow();
    return window ? window->rootViewController().get() : nullptr;
}

// Demangles the dynamic type's name, frees the buffer __cxa_demangle allocated, and falls back to
// the mangled name on failure; "(anonymous namespace)::Row" prints as "Row".
std::string className(const UIView& view) {
    const char* mangled = typeid(view).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    // Classes of anonymous namespaces and nested classes read by their last name.
    auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void describe(const UIView& view, int depth, std::string& out) {
    if (!isVisible(view)) return;
    CGRect f = view.frame();
    // "{:{}}" pads an empty string to depth * 2 columns, so depth 2 is indented four spaces; {:g}
    // drops trailing zeros, printing 320.0 as "320".
    out += fmt::format("{:{}}{} ({:g}, {:g}, {:g}, {:g})", "", depth * 2, className(view), f.origin.x, f.origin.y, f.size.width,
                       f.size.height);
    std::string label = view.accessibilityLabel();
    if (!label.empty()) out += fmt::format(" \"{}\"", label);
    out += '\n';
    // Children go in subview order, back to front, unlike search.
    for (const auto& child : view.subviews()) describe(*child, depth + 1, out);
}

}  // namespace

namespace SWUITestDriver {

UIView* findView(const std::string& text) {
    auto windows = UIApplication::sharedApplication().windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (UIView* found = search(**it, text)) return found;
    return nullptr;
}

bool tap(UIView* view) {
    if (!view || !view->window()) return false;
    // Held until the touches are delivered and pump has run, so a tap that dismisses the view does
    // not free it mid-event.
    auto keep = view->sharedView();
    CGPoint p = screenCentre(*view);
    // Began and ended at one point with touch 0: a tap with no movement.
    SWScreenInput::touch(0, UITouchPhaseBegan, p);
    SWScreenInput::touch(0, UITouchPhaseEnded, p);
    pump();
    return true;
}

bool tap(const std::string& text) { return tap(findView(text)); }

bool tapRow(const std::string& text) { return tap(findRow(text)); }

CGPoint screenPoint(const UIView& view, CGPoint point) {
    // With nullptr the conversion gives window coordinates; adding the window's frame origin less
    // its bounds origin moves them onto the screen. A window at (0, 20) with bounds origin (0, 0)
    // maps (10, 10) to (10, 30).
    CGPoint inWindow = view.convertPointToView(point, nullptr);
    UIWindow* window = view.window();
    if (!window) return inWindow;
    return {inWindow.x + window->frame().origin.x - window->bounds().origin.x,
            inWindow.y + window->frame().origin.y - window->bounds().origin.y};
}

bool swipeToDelete(const std::string& text) { return swipeToDelete(findRow(text)); }

bool swipeToDelete(UIView* row) {
    auto* cell = dynamic_cast<UITableViewCell*>(row);
    if (!cell || !cell->window()) return false;
    auto keep = cell->sharedView();
    // 120 points toward the row's own left, wherever that lies on the screen.
    const CGPoint centre = screenCentre(*cell);
    const CGRect b = cell->bounds();
    // Upright, a centre of (160, 200) and a left point of (40, 200) give a drag of (-120, 0).
    const CGPoint left = screenPoint(*cell, {CGRectGetMidX(b) - 120, CGRectGetMidY(b)});
    drag(cell, {left.x - centre.x, left.y - centre.y});
    // Read after drag has pumped, so it reflects the finished gesture.
    return cell->showingDeleteConfirmation();
}

bool moveRow(UIView* row, UIView* onto) {
    auto* cell = dynamic_cast<UITableViewCell*>(row);
    UIView* grip = cell ? cell->reorderControl() : nullptr;
    if (!grip || !onto || !onto->window()) return false;
    auto keep = cell->sharedView();
    auto keepOnto = onto->sharedView();
    // The drag starts at the grip's centre, not the row's, and moves by the offset between the two
    // rows' centres.
    CGPoint from = screenCentre(*cell), to = screenCentre(*onto);
    // From the grip, straight up or down the interface by the distance
    // between the rows.
    drag(grip, {to.x - from.x, to.y - from.y});
    return true;
}

bool moveRow(const std::string& text, const std::string& ontoText) { return moveRow(findRow(text), findRow(ontoText)); }

std::vector<std::string> navigationStack() {
    UIViewController* root = keyRoot();
    // Only one level is unwrapped: a tab bar's selected controller, which then must be a
    // navigation controller for any titles to come back.
    if (auto* tabs = dynamic_cast<UITabBarController*>(root)) root = tabs->selectedViewController();
    std::vector<std::string> titles;
    if (auto* nav = dynamic_cast<UINavigationController*>(root))
        for (const auto& c : nav->viewControllers()) titles.push_back(c->navigationItem().title());
    return titles;
}

std::optional<std::pair<size_t, std::string>> selectedTab() {
    auto* tabs = dynamic_cast<UITabBarController*>(keyRoot());
    if (!tabs || !tabs->selectedViewController()) return std::nullopt;
    return std::make_pair(tabs->selectedIndex(), tabs->selectedViewController()->tabBarItem().title());
}

std::optional<SWVisibleAlert> visibleAlert() {
    auto alerts = SWAlertOverlayView::visibleAlerts();
    if (alerts.empty()) return std::nullopt;
    // The last overlay visibleAlerts lists is taken as the one in front.
    const SWAlertContent& content = alerts.back()->content();
    SWVisibleAlert alert{content.title, content.message, {}, {}, content.sheet};
    for (const auto& button : content.buttons) alert.buttons.push_back(button.title);
    for (const auto& field : content.textFields) alert.textFields.push_back(field->text());
    return alert;
}

bool pressAlertButton(SWAlertOverlayView& alert, size_t position) {
    UIView* button = alert.buttonView(position);
    // Only a hidden button on a popover needs the outside tap; every other case, a missing button
    // included, is an ordinary tap, which answers false for nullptr.
    if (!button || !button->isHidden() || !alert.isPopover()) return tap(button);
    // A tap outside the panel is the cancel, as on the device.
    auto keep = alert.sharedView();
    const CGRect panel = alert.panel()->convertRectToView(alert.panel()->bounds(), nullptr);
    const CGRect screen = alert.convertRectToView(alert.bounds(), nullptr);
    const CGPoint corner{screen.origin.x + 4, screen.origin.y + 4};
    // Taps 4 points inside the overlay's top-left corner, or inside its bottom-right corner when
    // the panel covers the top-left, so the tap lands outside the panel.
    const CGPoint p = CGRectContainsPoint(panel, corner) ? CGPoint{CGRectGetMaxX(screen) - 4, CGRectGetMaxY(screen) - 4} : corner;
    SWScreenInput::touch(0, UITouchPhaseBegan, p);
    SWScreenInput::touch(0, UITouchPhaseEnded, p);
    pump();
    return true;
}

bool pressAlertButton(const std::string& title) {
    auto alerts = SWAlertOverlayView::visibleAlerts();
    if (alerts.empty()) return false;
    const auto& buttons = alerts.back()->content().buttons;
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].title == title) return pressAlertButton(*alerts.back(), i);
    return false;
}

void drag(UIView* view, CGPoint distance) {
    if (!view || !view->window()) return;
    auto keep = view->sharedView();
    CGPoint start = screenCentre(*view);
    // Eight moves of an eighth of the distance each, then the end at the full distance: a drag of
    // (-120, 0) moves in steps of -15.
    const int steps = 8;
    SWScreenInput::touch(0, UITouchPhaseBegan, start);
    for (int i = 1; i <= steps; ++i)
        SWScreenInput::touch(0, UITouchPhaseMoved, {start.x + distance.x * i / steps, start.y + distance.y * i / steps});
    SWScreenInput::touch(0, UITouchPhaseEnded, {start.x + distance.x, start.y + distance.y});
    pump();
}

bool swipeBack() {
    size_t before = navigationStack().size();
    CGRect screen = UIScreen::mainScreen().bounds();
    // Starts two points from the left edge, halfway down; a screen 320 points wide gives a drag of
    // 240 points, 30 a step.
    CGPoint start{2, CGRectGetMidY(screen)};
    CGFloat distance = screen.size.width * 0.75;
    const int steps = 8;
    SWScreenInput::touch(0, UITouchPhaseBegan, start);
    for (int i = 1; i <= steps; ++i) SWScreenInput::touch(0, UITouchPhaseMoved, {start.x + distance * i / steps, start.y});
    SWScreenInput::touch(0, UITouchPhaseEnded, {start.x + distance, start.y});
    pump();
    // Compared after pump, so a pop the gesture started has already shortened the stack.
    return navigationStack().size() < before;
}

void scroll(UIView* view, CGPoint distance) {
    if (!view || !view->window()) return;
    SWScreenInput::wheel(screenCentre(*view), distance);
    pump();
}

void typeText(const std::string& text) {
    SWScreenInput::typeText(text);
    pump();
}

void deleteBackward() {
    SWScreenInput::deleteBackward();
    pump();
}

void rotate(UIInterfaceOrientation orientation) {
    UIApplication::sharedApplication().rotateToInterfaceOrientation(orientation);
    pump();
}

void advance(double seconds) {
    // Only a manual clock is moved; under any other clock this only pumps, and no time passes.
    if (auto* manual = dynamic_cast<SWManualClock*>(SWClock::current().get())) manual->advance(seconds);
    pump();
}

void pump() {
    // A zero timeout never waits; the loop repeats while runMode answers true, so work queued by
    // one pass runs in a later one before pump returns.
    while (NSRunLoop::mainRunLoop().runMode(NSDefaultRunLoopMode, 0)) {
    }
}

std::string describeViewTree() {
    std::string out;
    for (UIWindow* window : UIApplication::sharedApplication().windows()) describe(*window, 0, out);
    return out;
}

bool tapKeyboardKey(const std::string& title) {
    // key.frame is used directly as screen points; the first shown key with the title is tapped.
    for (const auto& key : SWKeyboardHost::visibleKeys()) {
        if (key.title != title) continue;
        CGPoint p{CGRectGetMidX(key.frame), CGRectGetMidY(key.frame)};
        SWScreenInput::touch(0, UITouchPhaseBegan, p);
        SWScreenInput::touch(0, UITouchPhaseEnded, p);
        pump();
        return true;
    }
    return false;
}

bool screenshot(const std::string& path) {
    // Renders at the screen's own scale; false when no image is made or the PNG cannot be written.
    CGImageRef screen = SWCGImageCreateWithSurface(SWScreenRenderer::renderScreen());
    return screen && SWCGImageWritePNG(*screen, path);
}

}  // namespace SWUITestDriver
