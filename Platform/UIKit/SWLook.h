#pragma once
// Which generation of the platform's look a control draws in, as the device
// chooses it: the older look below iOS 7 (gradients, rounded and bordered
// shapes, the black tab bar), the flat look from iOS 7, and from iOS 13 the
// flat look's dark form when the view's interface style is dark. Controls
// ask at drawing time, so a changed system or style shows at the next draw.
// Also the drawing pieces the older look shares. Main thread only.

#include <initializer_list>

#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"

class UIView;

enum class SWLook { Older, Light, Dark };

// The older look: the system is below iOS 7.
bool SWDrawsOlderLook();
// The look a view draws in: older below iOS 7; dark when its trait
// collection's interface style is dark (only iOS 13 and later have one);
// light otherwise.
SWLook SWLookOfView(const UIView& view);

// The grouped tables' sections stand this far in from each side in the older
// look: 10 points, 45 on a tablet; none in the flat look.
CGFloat SWOlderGroupedSectionInset();

struct SWGradientStop {
    CGFloat location;  // 0 at top, 1 at bottom
    UIColor colour;
};
// Fills the path with a vertical gradient running from top to bottom.
void SWFillWithVerticalGradient(const UIBezierPath& path, CGFloat top, CGFloat bottom,
                                std::initializer_list<SWGradientStop> stops);
// A rectangle whose top corners, bottom corners, both or neither are rounded
// (the older grouped sections' first, last, only and middle rows).
UIBezierPath SWRoundedRectWithCorners(CGRect rect, CGFloat radius, bool top, bool bottom);
// The older systems' grouped ground: vertical pinstripes of grey-blue.
void SWDrawOlderPinstripes(CGRect rect);
class UIImage;
// Draws the image's shape (its alpha) filled with a vertical gradient over
// the rectangle: the older tab bar's items.
void SWDrawImageWithVerticalGradient(const UIImage& image, CGRect rect, std::initializer_list<SWGradientStop> stops);

// The older bars' bordered buttons (bar-button items, the back button):
// the shape filled with the base colour under a glossy upper half, darker
// while pressed, with a dark rim. rect is the shape's bounding box.
void SWDrawOlderBarBezel(const UIBezierPath& shape, CGRect rect, const UIColor& base, bool pressed);

// The older glossy blue disc of the contact-add and detail-disclosure
// buttons, side points across: a white rim and a soft shadow below, darker
// while pressed. Its glyph goes on it in white.
void SWDrawOlderBlueDisc(CGPoint centre, CGFloat side, bool pressed);
// The older detail-disclosure button: the blue disc with a white chevron.
void SWDrawOlderDetailDisclosure(CGPoint centre, CGFloat side, bool pressed);

// The older blue gradient of a selected row, a pressed button and a switch
// that is on (grey when asked).
void SWFillOlderSelection(const UIBezierPath& path, CGFloat top, CGFloat bottom, bool grey);
