#pragma once
// Driving the interface as a user would, for tests and tools: find a view by
// its text or accessibility label, tap it, type into the first responder,
// scroll, turn the device, let time pass, read the view tree and take a
// screenshot. Everything goes through the same screen input as the SDL
// window (SWScreenInput.h) and then runs the main run loop's passes that
// are due, never waiting. Main thread only.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/UIApplication.h"

class UIView;
class UIWindow;

class SWAlertOverlayView;

namespace SWUITestDriver {

// The first visible view (front window first, then depth first, top
// subview first) whose accessibility label (a label's or button's text, a
// field's text or placeholder) is the text; nullptr when none.
UIView* findView(const std::string& text);
// Taps the view's centre (or the view found by its text); false when
// there is none or nothing under its centre takes touches.
bool tap(UIView* view);
bool tap(const std::string& text);
// Taps the table row on screen whose text label shows the text; false
// when none shows.
bool tapRow(const std::string& text);
// Swipes that row (or the row) to its left as the interface stands (on a
// turned interface below iOS 8 that is not the screen's left), as a user
// does to show its delete button; answers whether the button shows.
bool swipeToDelete(const std::string& text);
bool swipeToDelete(UIView* row);
// Where a point of the view lies on the screen.
CGPoint screenPoint(const UIView& view, CGPoint point);
// In edit mode, drags the row's reorder control until the row lies over the
// other row (along the interface's height, however it is turned), as a user
// moves a row; false when either row does not show
// or the first shows no reorder control.
bool moveRow(UIView* row, UIView* onto);
bool moveRow(const std::string& text, const std::string& ontoText);
// The titles of the navigation stack on screen (the key window's root, or
// its selected tab, when that is a navigation controller), root first;
// empty when there is none.
std::vector<std::string> navigationStack();
// The key window's tab bar controller's selected index and its tab's
// title; nullopt without one.
std::optional<std::pair<size_t, std::string>> selectedTab();
// The alert in front (of either generation), as the user reads it:
// buttons in the order shown, the text fields' texts.
struct SWVisibleAlert {
    std::string title;
    std::string message;
    std::vector<std::string> buttons;
    std::vector<std::string> textFields;
    bool sheet = false;
};
std::optional<SWVisibleAlert> visibleAlert();
// Taps the button of the alert in front with the title; false when there
// is no alert or no such button.
bool pressAlertButton(const std::string& title);
// Presses the button shown at the position of that alert; a popover's
// cancel button, which is not shown, by a tap outside the popover.
bool pressAlertButton(SWAlertOverlayView& alert, size_t position);
// Drags from the left edge of the screen rightwards across three quarters
// of it, as a user goes back a screen; answers whether the navigation stack
// on screen lost its top (the pop then slides to its end).
bool swipeBack();
// Drags from the view's centre by the distance, in steps.
void drag(UIView* view, CGPoint distance);
// Scrolls the scroll view (or whatever is under the point) by the
// distance, as the wheel does.
void scroll(UIView* view, CGPoint distance);
// Types text (a "\n" is return) into the first responder; deletes back.
void typeText(const std::string& text);
void deleteBackward();
// Taps the drawn keyboard's key of that title ("shift", "delete", "123",
// "space", the return key's title...); false when no such key is shown.
bool tapKeyboardKey(const std::string& title);
void rotate(UIInterfaceOrientation orientation);
// Moves the manual clock (which a test installed) and runs what fell due.
void advance(double seconds);
// Runs every pass of the main run loop that has work, without waiting.
void pump();
// The visible view tree of every window, one view a line, indented:
// class, frame, and label text when there is one.
std::string describeViewTree();
// The screen (every visible window) as a PNG file; false when it could not
// be written.
bool screenshot(const std::string& path);

}  // namespace SWUITestDriver
