// The drawn keyboard's look: its keys in the iOS 7 and older looks, the
// glyphs of its function keys, and the callout of a key held down.
#include "UIKit/SWKeyboardHost+Internal.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"

// Over the key (in the keyboard's coordinates), its head kept inside
// the keyboard's width.
void SWKeyCalloutView::showForKey(const SWKeyboardKey& key, CGFloat keyboardWidth, bool dark) {
    const CGRect k = key.frame;
    const CGFloat spread = std::round(k.size.width * 0.4);
    const CGFloat headHeight = std::round(k.size.height * 1.4);
    CGFloat headX = std::clamp(k.origin.x - spread, 0.0, std::max(0.0, keyboardWidth - k.size.width - 2 * spread));
    CGRect frame = CGRectUnion(k, CGRectMake(headX, k.origin.y - headHeight, k.size.width + 2 * spread, headHeight));
    cap_ = key.cap;
    dark_ = dark;
    key_ = CGRectOffset(k, -frame.origin.x, -frame.origin.y);
    head_ = CGRectMake(headX - frame.origin.x, 0, k.size.width + 2 * spread, headHeight - 4);
    setFrame(frame);
    setHidden(false);
    setNeedsDisplay();
}

void SWKeyCalloutView::drawRect(CGRect) {
    const bool older = SWDrawsOlderLook();
    // The head and the key joined by a waist that narrows down to it.
    const UIBezierPath head = UIBezierPath::bezierPathWithRoundedRect(head_, older ? 8 : 7);
    const UIBezierPath foot = UIBezierPath::bezierPathWithRoundedRect(key_, 5);
    UIBezierPath waist;
    waist.moveToPoint({head_.origin.x, CGRectGetMaxY(head_) - 8});
    waist.addLineToPoint({CGRectGetMaxX(head_), CGRectGetMaxY(head_) - 8});
    waist.addLineToPoint({CGRectGetMaxX(key_), key_.origin.y + 6});
    waist.addLineToPoint({key_.origin.x, key_.origin.y + 6});
    waist.closePath();
    UIColor(0, older ? 0.5 : 0.3).setFill();
    UIBezierPath::bezierPathWithRoundedRect(CGRectOffset(head_, 0, 1), older ? 8 : 7).fill();
    UIBezierPath::bezierPathWithRoundedRect(CGRectOffset(key_, 0, 1), 5).fill();
    const CGFloat height = bounds().size.height;
    for (const UIBezierPath* part : std::initializer_list<const UIBezierPath*>{&head, &waist, &foot}) {
        if (older) {
            SWFillWithVerticalGradient(*part, 0, height, {{0, UIColor::whiteColor()}, {1, UIColor(0.87, 0.87, 0.89, 1)}});
        } else {
            (dark_ ? UIColor(0.35, 0.35, 0.35, 1) : UIColor::whiteColor()).setFill();
            part->fill();
        }
    }
    NSStringDrawing::SWTextStyle style;
    style.alignment = NSTextAlignmentCenter;
    style.numberOfLines = 1;
    style.font = older ? UIFont::fontWithName("Helvetica-Bold", 44) : UIFont::fontWithName("HelveticaNeue-Light", 36);
    const CGFloat h = style.font.lineHeight();
    NSStringDrawing::drawText(cap_, CGRectMake(head_.origin.x, std::round(CGRectGetMidY(head_) - h / 2 - 2), head_.size.width, h),
                              style, dark_ ? UIColor::whiteColor() : UIColor::blackColor());
}

// The older keyboard: glossy white keys with black letters on a
// grey-blue gradient; function keys grey-blue with white titles; a
// return key that searches or finishes in blue.
void SWKeyboardView::drawOlder() {
    CGRect b = bounds();
    SWFillWithVerticalGradient(UIBezierPath::bezierPathWithRect(b), 0, b.size.height,
                               {{0, UIColor(0.55, 0.57, 0.61, 1)}, {1, UIColor(0.3, 0.32, 0.37, 1)}});
    UIColor(0.2, 1).setFill();
    UIRectFillUsingBlendMode(CGRectMake(0, 0, b.size.width, 1), kCGBlendModeNormal);
    NSStringDrawing::SWTextStyle style;
    style.alignment = NSTextAlignmentCenter;
    style.numberOfLines = 1;
    for (const auto& key : keys()) {
        const bool character = key.kind == SWKeyboardKeyCharacter;
        // Shift on is a light key; locked, it turns blue.
        const bool shiftOn = key.kind == SWKeyboardKeyShift && shifted_ && !capsLocked_;
        const bool locked = key.kind == SWKeyboardKeyShift && capsLocked_;
        const bool blueReturn = key.kind == SWKeyboardKeyReturn && returnKeyType_ != UIReturnKeyDefault;
        const bool light = character || key.kind == SWKeyboardKeySpace || shiftOn || isHeldFunctionKey(key);
        UIColor(0, 0.55).setFill();
        UIBezierPath::bezierPathWithRoundedRect(CGRectOffset(key.frame, 0, 1), 5).fill();
        auto face = UIBezierPath::bezierPathWithRoundedRect(key.frame, 5);
        const CGFloat top = key.frame.origin.y, bottom = CGRectGetMaxY(key.frame);
        if (blueReturn || locked)
            SWFillOlderSelection(face, top, bottom, false);
        else if (light)
            SWFillWithVerticalGradient(face, top, bottom, {{0, UIColor::whiteColor()}, {1, UIColor(0.87, 0.87, 0.89, 1)}});
        else
            SWFillWithVerticalGradient(face, top, bottom,
                                       {{0, UIColor(0.62, 0.65, 0.71, 1)}, {1, UIColor(0.45, 0.48, 0.55, 1)}});
        UIColor colour = light ? UIColor::blackColor() : UIColor::whiteColor();
        if (drawGlyph(key, colour, shiftOn || locked)) continue;
        style.font = character ? UIFont::fontWithName("Helvetica", 22) : UIFont::fontWithName("Helvetica-Bold", 15);
        const CGFloat h = style.font.lineHeight();
        CGRect r = CGRectMake(key.frame.origin.x, std::round(CGRectGetMidY(key.frame) - h / 2), key.frame.size.width, h);
        if (!light) NSStringDrawing::drawText(key.cap, CGRectOffset(r, 0, -1), style, UIColor(0, 0.4));
        NSStringDrawing::drawText(key.cap, r, style, colour);
    }
}

void SWKeyboardView::drawRect(CGRect) {
    if (SWDrawsOlderLook()) {
        drawOlder();
        return;
    }
    // The device's colours: light keys on a light grey ground, or grey
    // keys on a dark translucent ground; function keys a shade darker,
    // a key's shadow one point below it.
    const UIColor ground = dark_ ? kDarkKeyboardGround : kKeyboardGround;
    const UIColor letterKey = dark_ ? UIColor(0.35, 0.35, 0.35, 1) : UIColor::whiteColor();
    const UIColor functionKey = dark_ ? UIColor(0.21, 0.21, 0.21, 1) : UIColor(172 / 255.0, 179 / 255.0, 188 / 255.0, 1);
    const UIColor shadow = dark_ ? UIColor(0, 0, 0, 0.6) : UIColor(136 / 255.0, 138 / 255.0, 142 / 255.0, 1);
    const UIColor ink = dark_ ? UIColor::whiteColor() : UIColor::blackColor();
    const UIColor blue(0, 122 / 255.0, 1, 1);
    ground.setFill();
    UIBezierPath::bezierPathWithRect(bounds()).fill();
    NSStringDrawing::SWTextStyle style;
    style.alignment = NSTextAlignmentCenter;
    style.numberOfLines = 1;
    for (const auto& key : keys()) {
        const bool character = key.kind == SWKeyboardKeyCharacter;
        const bool shiftOn = key.kind == SWKeyboardKeyShift && shifted_;
        const bool blueReturn = key.kind == SWKeyboardKeyReturn && returnKeyType_ != UIReturnKeyDefault;
        // A function key held down lights up as a letter key; so does caps
        // lock while it holds capitals.
        const bool locked = key.kind == SWKeyboardKeyCapsLock && capsLocked_;
        const bool light = character || key.kind == SWKeyboardKeySpace || shiftOn || locked || isHeldFunctionKey(key);
        if (isInStrip(key)) {
            // Bare glyphs, no key under them.
            drawGlyph(key, dark_ ? UIColor(0.8, 1) : UIColor(0.32, 1), false);
            continue;
        }
        shadow.setFill();
        UIBezierPath::bezierPathWithRoundedRect(CGRectOffset(key.frame, 0, 1), 5).fill();
        (blueReturn ? blue : light ? letterKey : functionKey).setFill();
        UIBezierPath::bezierPathWithRoundedRect(key.frame, 5).fill();
        UIColor colour = blueReturn ? UIColor::whiteColor() : ink;
        if (drawGlyph(key, colour, shiftOn)) continue;
        const bool tablet = !SWInterfaceMetrics::isPhone();
        style.font = character ? UIFont::fontWithName("HelveticaNeue-Light", tablet ? 26 : 22)
                               : UIFont::fontWithName("HelveticaNeue", tablet ? 18 : 16);
        const CGFloat h = style.font.lineHeight();
        NSStringDrawing::drawText(key.cap, CGRectMake(key.frame.origin.x, std::round(CGRectGetMidY(key.frame) - h / 2 - (character ? 1 : 0)),
                                                        key.frame.size.width, h),
                                  style, colour);
    }
}

// Shift (filled while on, underlined while locked), delete and the
// globe are drawn; false for a key with a text cap.
bool SWKeyboardView::drawGlyph(const SWKeyboardKey& key, const UIColor& colour, bool shiftOn) const {
    switch (key.kind) {
        case SWKeyboardKeyShift:
            drawShiftArrow(key.frame, colour, shiftOn || capsLocked_, capsLocked_);
            return true;
        case SWKeyboardKeyDelete: drawDeleteGlyph(key.frame, colour); return true;
        case SWKeyboardKeyGlobe: drawGlobe(key.frame, colour); return true;
        case SWKeyboardKeyDictation: drawMicrophone(key.frame, colour); return true;
        case SWKeyboardKeyDismiss: drawHideKeyboard(key.frame, colour); return true;
        default: return false;
    }
}

void SWKeyboardView::drawShiftArrow(CGRect r, const UIColor& colour, bool filled, bool underlined) {
    const CGFloat cx = CGRectGetMidX(r), cy = CGRectGetMidY(r) - (underlined ? 2 : 0);
    UIBezierPath arrow;
    arrow.moveToPoint({cx, cy - 8});
    arrow.addLineToPoint({cx + 8, cy + 1});
    arrow.addLineToPoint({cx + 4, cy + 1});
    arrow.addLineToPoint({cx + 4, cy + 7});
    arrow.addLineToPoint({cx - 4, cy + 7});
    arrow.addLineToPoint({cx - 4, cy + 1});
    arrow.addLineToPoint({cx - 8, cy + 1});
    arrow.closePath();
    colour.setStroke();
    colour.setFill();
    arrow.setLineWidth(1.2);
    arrow.stroke();
    if (filled) arrow.fill();
    if (underlined) UIRectFillUsingBlendMode(CGRectMake(cx - 4, cy + 10, 8, 1.5), kCGBlendModeNormal);
}

// The globe: a circle, its equator, two meridians and the axis.
void SWKeyboardView::drawGlobe(CGRect r, const UIColor& colour) {
    const CGFloat cx = CGRectGetMidX(r), cy = CGRectGetMidY(r), radius = 8.5;
    UIBezierPath globe;
    globe.moveToPoint({cx + radius, cy});
    globe.addArcWithCenter({cx, cy}, radius, 0, 2 * M_PI, true);
    const CGFloat bulge = radius * 0.6;
    globe.moveToPoint({cx, cy - radius});
    globe.addCurveToPoint({cx, cy + radius}, {cx + bulge, cy - radius * 0.5}, {cx + bulge, cy + radius * 0.5});
    globe.addCurveToPoint({cx, cy - radius}, {cx - bulge, cy + radius * 0.5}, {cx - bulge, cy - radius * 0.5});
    globe.moveToPoint({cx - radius, cy});
    globe.addLineToPoint({cx + radius, cy});
    globe.moveToPoint({cx, cy - radius});
    globe.addLineToPoint({cx, cy + radius});
    globe.moveToPoint({cx - radius * 0.85, cy - radius * 0.5});
    globe.addLineToPoint({cx + radius * 0.85, cy - radius * 0.5});
    globe.moveToPoint({cx - radius * 0.85, cy + radius * 0.5});
    globe.addLineToPoint({cx + radius * 0.85, cy + radius * 0.5});
    colour.setStroke();
    globe.setLineWidth(1.1);
    globe.stroke();
}

// Hiding the keyboard: a small keyboard over a chevron pointing down.
void SWKeyboardView::drawHideKeyboard(CGRect r, const UIColor& colour) {
    const CGFloat cx = CGRectGetMidX(r), cy = CGRectGetMidY(r) - 4;
    UIBezierPath outline = UIBezierPath::bezierPathWithRoundedRect(CGRectMake(cx - 13, cy - 8, 26, 16), 2);
    colour.setStroke();
    outline.setLineWidth(1.2);
    outline.stroke();
    colour.setFill();
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 6; ++col)
            UIRectFillUsingBlendMode(CGRectMake(cx - 10.5 + col * 3.6, cy - 5 + row * 4, 2.2, 2.2), kCGBlendModeNormal);
    UIRectFillUsingBlendMode(CGRectMake(cx - 6, cy + 3.5, 12, 1.6), kCGBlendModeNormal);
    UIBezierPath chevron;
    chevron.moveToPoint({cx - 4, cy + 12});
    chevron.addLineToPoint({cx, cy + 15.5});
    chevron.addLineToPoint({cx + 4, cy + 12});
    chevron.setLineWidth(1.4);
    chevron.stroke();
}

// Dictation: a microphone, its stand and its foot.
void SWKeyboardView::drawMicrophone(CGRect r, const UIColor& colour) {
    const CGFloat cx = CGRectGetMidX(r), cy = CGRectGetMidY(r);
    colour.setFill();
    UIBezierPath::bezierPathWithRoundedRect(CGRectMake(cx - 3.5, cy - 11, 7, 14), 3.5).fill();
    UIBezierPath stand;
    stand.moveToPoint({cx - 6.5, cy - 3});
    stand.addArcWithCenter({cx, cy - 3}, 6.5, M_PI, 0, false);
    stand.moveToPoint({cx, cy + 3.5});
    stand.addLineToPoint({cx, cy + 8});
    stand.moveToPoint({cx - 4, cy + 8});
    stand.addLineToPoint({cx + 4, cy + 8});
    colour.setStroke();
    stand.setLineWidth(1.3);
    stand.stroke();
}

void SWKeyboardView::drawDeleteGlyph(CGRect r, const UIColor& colour) {
    const CGFloat cx = CGRectGetMidX(r), cy = CGRectGetMidY(r);
    UIBezierPath outline;
    outline.moveToPoint({cx - 11, cy});
    outline.addLineToPoint({cx - 5, cy - 7});
    outline.addLineToPoint({cx + 10, cy - 7});
    outline.addLineToPoint({cx + 10, cy + 7});
    outline.addLineToPoint({cx - 5, cy + 7});
    outline.closePath();
    outline.moveToPoint({cx - 1.5, cy - 3.5});
    outline.addLineToPoint({cx + 5.5, cy + 3.5});
    outline.moveToPoint({cx - 1.5, cy + 3.5});
    outline.addLineToPoint({cx + 5.5, cy - 3.5});
    colour.setStroke();
    outline.setLineWidth(1.2);
    outline.stroke();
}
