#pragma once
// The simulated keyboard. When a responder that takes text (or brings its
// own input view) becomes first responder, the keyboard slides in from the
// bottom of the interface in a window of its own above every other (below
// iOS 8, where windows stay upright, turned with the interface): the
// responder's input view in place of the keys (else a drawn keyboard 216
// points high, 162 on a phone in landscape, as a picker taking its place),
// with its accessory view above. The platform's will-show,
// did-show, will-hide and did-hide notifications are posted with the
// keyboard's frames in screen coordinates. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/PropertyList.h"

class UIWindow;

inline constexpr const char* UIKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// User information: the frames as arrays of x, y, width and height; the
// duration in seconds; the curve (7, the keyboard's own).
inline constexpr const char* UIKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* UIKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* UIKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

inline constexpr double kSWKeyboardHeight = 216;
// The drawn keyboard's height while the interface is in landscape.
inline constexpr double kSWLandscapeKeyboardHeight = 162;
// On the phones with the sensor housing (iOS 11 on) the drawn keyboard
// reaches over the bottom safe area: in portrait its keys stand above a
// strip this high (the globe and dictation in it, the home indicator
// below them), in landscape above the 21-point safe area, 44 points from
// each side.
inline constexpr double kSWKeyboardStripHeight = 75;

// The drawn keyboard's keys: letters (or numbers and symbols, by plane)
// type themselves; shift makes the next letter upper case, and a second tap
// soon after locks it until shift is tapped again; delete deletes
// backwards; the plane key (".?123" below iOS 7) switches letters and
// numbers, the symbols key numbers and symbols; the globe key, beside it,
// would go to the next keyboard (there is only this one); space types a
// space; return types "\n" and is titled by the responder's return key
// type. Letter caps are upper case below iOS 9 and follow shift from then
// on. A character key held down shows its callout, the enlarged key above
// the finger. The dark appearance is drawn when the responder's keyboard
// appearance is dark, or default in a dark interface.
enum SWKeyboardKeyKind : int {
    SWKeyboardKeyCharacter,
    SWKeyboardKeyShift,
    SWKeyboardKeyDelete,
    SWKeyboardKeyPlane,
    SWKeyboardKeySymbols,
    SWKeyboardKeySpace,
    SWKeyboardKeyReturn,
    SWKeyboardKeyGlobe,
    SWKeyboardKeyDictation,  // in the bottom strip of the phones with the sensor housing; does nothing
    SWKeyboardKeyDismiss,    // a tablet's: hides the keyboard (the responder resigns)
    SWKeyboardKeyTab,        // the full-size keyboard's: types a tab
    SWKeyboardKeyCapsLock,   // the full-size keyboard's: capitals until tapped again
};
enum SWKeyboardPlane : int { SWKeyboardPlaneLetters, SWKeyboardPlaneNumbers, SWKeyboardPlaneSymbols };
struct SWKeyboardKey {
    std::string title;  // what it types, or names the function key
    SWKeyboardKeyKind kind = SWKeyboardKeyCharacter;
    CGRect frame{};
    std::string cap;  // what its cap shows (empty for a drawn glyph)
};
// Two taps of shift this close together lock capitals.
inline constexpr double kSWKeyboardCapsLockInterval = 0.35;

// A frame from a keyboard notification's user information; zero when absent.
CGRect SWKeyboardFrameFromUserInfo(const PlistValue::Dictionary& userInfo, const char* key);

namespace SWKeyboardHost {

// Starts following the first responder (done when the run-loop step is
// installed).
void install();
// Whether the keyboard is up, and where (screen coordinates).
bool isVisible();
CGRect keyboardFrame();
// How high the drawn keyboard stands along the interface's bottom edge on
// the running device as it is turned now: its keys (a phone's 216 or 162
// points, a tablet's taller ones) and, on the phones with the sensor
// housing, the strip or safe area below them.
double drawnKeyboardHeight();
// The keyboard's window while it is up, else nullptr.
UIWindow* keyboardWindow();
// The drawn keyboard's keys while it is up (screen coordinates; none while
// an input view takes its place), its plane, shift and appearance.
std::vector<SWKeyboardKey> visibleKeys();
SWKeyboardPlane plane();
bool isShifted();
bool isCapsLocked();
bool isDark();
// The key held down now, whose callout shows (title empty: none).
SWKeyboardKey pressedKey();

}  // namespace SWKeyboardHost
