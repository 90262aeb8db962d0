#include "UIKit/SWKeyboardHost.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSNotificationCenter.h"
#include "QuartzCore/CAAnimation.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UIPickerView.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UIToolbar.h"
#include "UIKit/UITouch.h"
#include "UIKit/UITraitCollection.h"
#include "UIKit/UIWindow.h"

CGRect SWKeyboardFrameFromUserInfo(const PlistValue::Dictionary& userInfo, const char* key) {
    auto it = userInfo.find(key);
    if (it == userInfo.end() || !it->second.isArray() || it->second.arrayValue().size() != 4) return CGRectZero;
    const auto& a = it->second.arrayValue();
    auto number = [](const PlistValue& v) { return v.isReal() ? v.realValue() : v.isInteger() ? static_cast<double>(v.integerValue()) : 0.0; };
    return CGRectMake(number(a[0]), number(a[1]), number(a[2]), number(a[3]));
}

namespace {

// On the phones with the sensor housing in portrait the keys' last row
// stands above a strip holding the globe and dictation.
bool keysStandOnAStrip() {
    return SWInterfaceMetrics::screenSafeAreaInsets().bottom > 0 && !SWInterfaceMetrics::isLandscapePhone();
}

constexpr double kSlideDuration = 0.25;
constexpr int kKeyboardCurve = 7;

// The keyboard's ground, also laid behind input views of their own (a
// picker draws none); an accessory view keeps what is behind it.
const UIColor kKeyboardGround(209 / 255.0, 213 / 255.0, 219 / 255.0, 1);
const UIColor kDarkKeyboardGround(0.08, 0.08, 0.08, 0.85);
// An input view's dark ground hides what lies behind, as the keyboard's
// blurred one does.
const UIColor kDarkInputViewGround(0.08, 0.08, 0.08, 1);

// The characters of a UTF-8 text, one a key.
std::vector<std::string> splitCharacters(std::string_view v) {
    std::vector<std::string> out;
    for (size_t i = 0; i < v.size();) {
        size_t n = 1;
        unsigned char c = static_cast<unsigned char>(v[i]);
        if (c >= 0xF0) n = 4; else if (c >= 0xE0) n = 3; else if (c >= 0xC0) n = 2;
        out.emplace_back(v.substr(i, n));
        i += n;
    }
    return out;
}

PlistValue rectValue(CGRect r) {
    return PlistValue(PlistValue::Array{r.origin.x, r.origin.y, r.size.width, r.size.height});
}

class SWKeyboardView;

// The callout of a character key held down: the key drawn again, larger,
// above the finger, its foot standing on the key itself.
class SWKeyCalloutView : public UIView {
public:
    SWKeyCalloutView() : UIView(CGRectZero) {
        setOpaque(false);
        setUserInteractionEnabled(false);
        setHidden(true);
    }
    // Over the key (in the keyboard's coordinates), its head kept inside
    // the keyboard's width.
    void showForKey(const SWKeyboardKey& key, CGFloat keyboardWidth, bool dark) {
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
    void drawRect(CGRect) override {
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

private:
    std::string cap_;
    bool dark_ = false;
    CGRect key_{}, head_{};
};

// The drawn keyboard, laid out as the device's iOS 7/8 keyboard: three
// rows of letters (shift and delete beside the third), then the plane key,
// the globe key, the space bar and the return key; the numbers plane and
// the symbols plane share the second and third rows' shape. Letters are
// lower case unless shift is on; shift lasts one letter unless locked.
class SWKeyboardView : public UIView {
public:
    SWKeyboardView() : UIView(CGRectMake(0, 0, 320, kSWKeyboardHeight)) {
        setBackgroundColor(UIColor::clearColor());
        setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        callout_ = std::make_shared<SWKeyCalloutView>();
        addSubview(callout_);
    }

    // Starts again for a new responder: letters, shift off, the return
    // key's title and the appearance from its traits.
    void reset(UIResponder& responder) {
        plane_ = SWKeyboardPlaneLetters;
        shifted_ = false;
        capsLocked_ = false;
        lastShiftTap_.reset();
        release();
        auto* traits = dynamic_cast<UITextInputTraits*>(&responder);
        returnKeyType_ = traits ? traits->returnKeyType() : UIReturnKeyDefault;
        UIKeyboardAppearance appearance = traits ? traits->keyboardAppearance() : UIKeyboardAppearanceDefault;
        auto* view = dynamic_cast<UIView*>(&responder);
        dark_ = appearance == UIKeyboardAppearanceDark ||
                (appearance == UIKeyboardAppearanceDefault && view && view->traitCollection().userInterfaceStyle == UIUserInterfaceStyleDark);
        // The dark ground is see-through, blurred like the bars.
        SWSetBarBackdrop(*this, dark_ ? kDarkKeyboardGround : kKeyboardGround);
        setNeedsDisplay();
    }

    // The room the keys leave free: a turned phone's side safe area, and
    // the strip along the bottom of the phones with the sensor housing
    // (the home indicator's; in portrait the last row stands above it with
    // the globe and dictation in the strip, from iOS 11).
    void setMargins(UIEdgeInsets margins, bool stripKeys) {
        if (margins == margins_ && stripKeys == stripKeys_) return;
        margins_ = margins;
        stripKeys_ = stripKeys;
        setNeedsDisplay();
    }
    // A key drawn as a bare glyph in the bottom strip.
    bool isInStrip(const SWKeyboardKey& key) const { return key.frame.origin.y >= bounds().size.height - margins_.bottom; }

    bool isDark() const { return dark_; }
    SWKeyboardPlane plane() const { return plane_; }
    bool isShifted() const { return shifted_; }
    bool isCapsLocked() const { return capsLocked_; }
    const SWKeyboardKey& pressedKey() const { return pressed_; }

    std::vector<SWKeyboardKey> keys() const {
        if (!SWInterfaceMetrics::isPhone()) return tabletKeys();
        const CGFloat w = std::max(0.0, bounds().size.width - margins_.left - margins_.right);
        const CGFloat h = bounds().size.height - margins_.bottom;
        // Landscape keyboards are lower: shorter keys, the same gaps.
        const bool low = h < kSWKeyboardHeight - 1;
        const CGFloat gap = 6, side = 3;
        const CGFloat keyHeight = low ? 32 : 39 + (h - kSWKeyboardHeight) / 4;
        const CGFloat rowPitch = (h - 4 * keyHeight - (low ? 8 : 12)) / 3 + keyHeight;
        const CGFloat top = low ? 5 : 11;
        const CGFloat unit = (w - 2 * side + gap) / 10;  // a letter key and its gap
        const CGFloat keyWidth = unit - gap;
        std::vector<SWKeyboardKey> list;
        auto rowY = [&](int r) { return top + r * rowPitch; };
        auto addRow = [&](const std::vector<std::string>& titles, int r, CGFloat x, CGFloat width) {
            for (const auto& t : titles) {
                list.push_back({t, SWKeyboardKeyCharacter, CGRectMake(x, rowY(r), width, keyHeight)});
                x += width + gap;
            }
        };
        auto centred = [&](const std::vector<std::string>& titles, int r, CGFloat width) {
            CGFloat total = titles.size() * (width + gap) - gap;
            addRow(titles, r, std::round((w - total) / 2 * 2) / 2, width);
        };
        const CGFloat sideKey = std::round(unit * 1.35 - gap);
        // Below iOS 7 the plane key says what it leads to in full.
        const bool older = SWDrawsOlderLook();
        if (plane_ == SWKeyboardPlaneLetters) {
            std::vector<std::string> rows[3] = {splitCharacters("qwertyuiop"), splitCharacters("asdfghjkl"),
                                                splitCharacters("zxcvbnm")};
            for (auto& row : rows)
                for (auto& t : row)
                    if (shifted_) t[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
            centred(rows[0], 0, keyWidth);
            centred(rows[1], 1, keyWidth);
            centred(rows[2], 2, keyWidth);
            list.push_back({"shift", SWKeyboardKeyShift, CGRectMake(side, rowY(2), sideKey, keyHeight)});
        } else {
            centred(plane_ == SWKeyboardPlaneNumbers ? splitCharacters("1234567890") : splitCharacters("[]{}#%^*+="), 0, keyWidth);
            centred(plane_ == SWKeyboardPlaneNumbers ? splitCharacters("-/:;()$&@\"") : splitCharacters("_\\|~<>€£¥•"), 1, keyWidth);
            // Five wider keys between the plane switch and delete.
            const CGFloat middle = w - 2 * side - 2 * (sideKey + gap);
            const CGFloat wide = (middle - gap * 6) / 5;
            addRow(splitCharacters(".,?!'"), 2, side + sideKey + 2 * gap, wide);
            list.push_back({plane_ == SWKeyboardPlaneNumbers ? "#+=" : "123", SWKeyboardKeySymbols,
                            CGRectMake(side, rowY(2), sideKey, keyHeight)});
        }
        list.push_back({"delete", SWKeyboardKeyDelete, CGRectMake(w - side - sideKey, rowY(2), sideKey, keyHeight)});
        const CGFloat planeWidth = std::round(unit * (older && plane_ == SWKeyboardPlaneLetters ? 1.6 : 1.2) - gap);
        const CGFloat globeWidth = std::round(unit * 1.2 - gap);
        const CGFloat returnWidth = std::round(unit * 2.5 - gap);
        list.push_back({plane_ != SWKeyboardPlaneLetters ? "ABC" : older ? ".?123" : "123", SWKeyboardKeyPlane,
                        CGRectMake(side, rowY(3), planeWidth, keyHeight)});
        CGFloat spaceX = side + planeWidth + gap;
        if (stripKeys_) {
            // The globe and dictation stand in the strip below the keys.
            const CGFloat stripKey = 44;
            list.push_back({"globe", SWKeyboardKeyGlobe, CGRectMake(side + 8, h + 2, stripKey, 38)});
            list.push_back({"dictation", SWKeyboardKeyDictation, CGRectMake(w - side - 8 - stripKey, h + 2, stripKey, 38)});
        } else {
            list.push_back({"globe", SWKeyboardKeyGlobe, CGRectMake(spaceX, rowY(3), globeWidth, keyHeight)});
            spaceX += globeWidth + gap;
        }
        const CGFloat returnX = w - side - returnWidth;
        list.push_back({"space", SWKeyboardKeySpace, CGRectMake(spaceX, rowY(3), returnX - gap - spaceX, keyHeight)});
        list.push_back({returnTitle(), SWKeyboardKeyReturn, CGRectMake(returnX, rowY(3), returnWidth, keyHeight)});
        // What the caps show: letters in capitals below iOS 9, from then on
        // as they type; the named keys their names (the older space bar
        // too); glyphs for shift, delete and the globe.
        const bool capitals = NSFoundationVersionNumber() < kSWFoundationVersion_iOS_9_0;
        for (auto& key : list) {
            switch (key.kind) {
                case SWKeyboardKeyCharacter:
                    key.cap = key.title;
                    if (capitals && key.cap.size() == 1)
                        key.cap[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key.cap[0])));
                    break;
                case SWKeyboardKeyShift:
                case SWKeyboardKeyDelete:
                case SWKeyboardKeyGlobe:
                case SWKeyboardKeyDictation: break;
                default: key.cap = key.title; break;
            }
            key.frame.origin.x += margins_.left;
        }
        return list;
    }

    // The tablet's keyboard: taller keys in four rows, delete and return at
    // the ends of the first two, shift at both ends of the third (the
    // numbers planes' symbols key there instead), and below the plane key
    // (".?123" on both sides of the space bar), the globe and the key that
    // hides the keyboard.
    std::vector<SWKeyboardKey> tabletKeys() const {
        const CGFloat w = bounds().size.width, h = bounds().size.height;
        const CGFloat side = std::round(w * 0.008), gap = std::round(w * 0.0156), top = 8, bottom = 8, rowGap = 10;
        const CGFloat keyHeight = std::floor((h - top - bottom - 3 * rowGap) / 4);
        const CGFloat unit = (w - 2 * side + gap) / 11.6;  // a letter key and its gap
        const CGFloat keyWidth = std::round(unit - gap);
        std::vector<SWKeyboardKey> list;
        auto rowY = [&](int r) { return top + r * (keyHeight + rowGap); };
        auto addRow = [&](const std::vector<std::string>& titles, int r, CGFloat x) {
            for (const auto& t : titles) {
                list.push_back({t, SWKeyboardKeyCharacter, CGRectMake(std::round(x), rowY(r), keyWidth, keyHeight)});
                x += unit;
            }
            return std::round(x);
        };
        const bool letters = plane_ == SWKeyboardPlaneLetters;
        std::vector<std::string> rows[3];
        if (letters) {
            rows[0] = splitCharacters("qwertyuiop"), rows[1] = splitCharacters("asdfghjkl");
            rows[2] = splitCharacters("zxcvbnm,.");
            if (shifted_)
                for (auto& row : rows)
                    for (auto& t : row) t[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
        } else if (plane_ == SWKeyboardPlaneNumbers) {
            rows[0] = splitCharacters("1234567890"), rows[1] = splitCharacters("-/:;()$&@");
            rows[2] = splitCharacters(".,?!'\"");
        } else {
            rows[0] = splitCharacters("[]{}#%^*+="), rows[1] = splitCharacters("_\\|~<>€£¥");
            rows[2] = splitCharacters(".,?!'\"");
        }
        CGFloat x = addRow(rows[0], 0, side);
        list.push_back({"delete", SWKeyboardKeyDelete, CGRectMake(x, rowY(0), w - side - x, keyHeight)});
        x = addRow(rows[1], 1, side + std::round(unit * 0.5));
        list.push_back({returnTitle(), SWKeyboardKeyReturn, CGRectMake(x, rowY(1), w - side - x, keyHeight)});
        // The third row's end keys share what the characters leave.
        const CGFloat characters = rows[2].size() * unit - gap;
        const CGFloat end = std::round((w - 2 * side - characters - 2 * gap) / 2);
        const SWKeyboardKeyKind endKind = letters ? SWKeyboardKeyShift : SWKeyboardKeySymbols;
        const std::string endTitle = letters ? "shift" : plane_ == SWKeyboardPlaneNumbers ? "#+=" : "123";
        list.push_back({endTitle, endKind, CGRectMake(side, rowY(2), end, keyHeight)});
        x = addRow(rows[2], 2, side + end + gap);
        list.push_back({endTitle, endKind, CGRectMake(x, rowY(2), w - side - x, keyHeight)});
        // The bottom row: plane, globe, space, plane, hide.
        const std::string planeTitle = letters ? ".?123" : "ABC";
        const CGFloat planeWidth = std::round(unit * 1.6 - gap), small = keyWidth;
        list.push_back({planeTitle, SWKeyboardKeyPlane, CGRectMake(side, rowY(3), planeWidth, keyHeight)});
        const CGFloat globeX = side + planeWidth + gap;
        list.push_back({"globe", SWKeyboardKeyGlobe, CGRectMake(globeX, rowY(3), small, keyHeight)});
        const CGFloat hideX = w - side - small, rightPlaneX = hideX - gap - planeWidth;
        const CGFloat spaceX = globeX + small + gap;
        list.push_back({"space", SWKeyboardKeySpace, CGRectMake(spaceX, rowY(3), rightPlaneX - gap - spaceX, keyHeight)});
        list.push_back({planeTitle, SWKeyboardKeyPlane, CGRectMake(rightPlaneX, rowY(3), planeWidth, keyHeight)});
        list.push_back({"hide", SWKeyboardKeyDismiss, CGRectMake(hideX, rowY(3), small, keyHeight)});
        const bool capitals = NSFoundationVersionNumber() < kSWFoundationVersion_iOS_9_0;
        for (auto& key : list) {
            if (key.kind == SWKeyboardKeyCharacter) {
                key.cap = key.title;
                if (capitals && key.cap.size() == 1)
                    key.cap[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(key.cap[0])));
            } else if (key.kind != SWKeyboardKeyShift && key.kind != SWKeyboardKeyDelete && key.kind != SWKeyboardKeyGlobe &&
                       key.kind != SWKeyboardKeyDismiss) {
                key.cap = key.title;
            }
        }
        return list;
    }

    std::string returnTitle() const {
        switch (returnKeyType_) {
            case UIReturnKeyGo: return "Go";
            case UIReturnKeyGoogle: return "Search";
            case UIReturnKeyJoin: return "Join";
            case UIReturnKeyNext: return "Next";
            case UIReturnKeyRoute: return "Route";
            case UIReturnKeySearch: return "Search";
            case UIReturnKeySend: return "Send";
            case UIReturnKeyYahoo: return "Search";
            case UIReturnKeyDone: return "Done";
            default: return "return";
        }
    }

    // The older keyboard: glossy white keys with black letters on a
    // grey-blue gradient; function keys grey-blue with white titles; a
    // return key that searches or finishes in blue.
    void drawOlder() {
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

    void drawRect(CGRect) override {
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
            // A function key held down lights up as a letter key.
            const bool light = character || key.kind == SWKeyboardKeySpace || shiftOn || isHeldFunctionKey(key);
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

    // What a tap on the key does; the responder gets typed text through
    // UIKeyInput.
    void press(const SWKeyboardKey& key) {
        auto responder = UIResponder::currentFirstResponder();
        auto* input = dynamic_cast<UIKeyInput*>(responder.get());
        switch (key.kind) {
            case SWKeyboardKeyCharacter:
                if (input) input->insertText(key.title);
                if (shifted_ && !capsLocked_) shifted_ = false;
                break;
            case SWKeyboardKeySpace:
                if (input) input->insertText(" ");
                break;
            case SWKeyboardKeyReturn:
                if (input) input->insertText("\n");
                break;
            case SWKeyboardKeyDelete:
                if (input) input->deleteBackward();
                break;
            case SWKeyboardKeyShift: {
                // A second tap soon after the one that shifted locks
                // capitals; a tap while locked ends both.
                const double now = CACurrentMediaTime();
                const bool soon = lastShiftTap_ && now - *lastShiftTap_ <= kSWKeyboardCapsLockInterval;
                if (capsLocked_) {
                    capsLocked_ = shifted_ = false;
                } else if (shifted_ && soon) {
                    capsLocked_ = true;
                } else {
                    shifted_ = !shifted_;
                }
                lastShiftTap_ = shifted_ && !capsLocked_ ? std::optional<double>(now) : std::nullopt;
                break;
            }
            case SWKeyboardKeyPlane:
                plane_ = plane_ == SWKeyboardPlaneLetters ? SWKeyboardPlaneNumbers : SWKeyboardPlaneLetters;
                shifted_ = capsLocked_ = false;
                break;
            case SWKeyboardKeyGlobe: break;      // no other keyboard to go to
            case SWKeyboardKeyDictation: break;  // nothing listens
            case SWKeyboardKeyDismiss:
                if (auto first = UIResponder::currentFirstResponder()) first->resignFirstResponder();
                return;
            case SWKeyboardKeySymbols:
                plane_ = plane_ == SWKeyboardPlaneNumbers ? SWKeyboardPlaneSymbols : SWKeyboardPlaneNumbers;
                break;
        }
        setNeedsDisplay();
    }

    // The key under the finger shows it is held (a character key its
    // callout) until the finger lifts, when it is pressed, or leaves it.
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent*) override { hold((*touches.begin())->locationInView(this)); }
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent*) override { hold((*touches.begin())->locationInView(this)); }
    void touchesCancelled(const std::set<UITouch*>&, UIEvent*) override { release(); }
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent*) override {
        auto key = keyAt((*touches.begin())->locationInView(this));
        release();
        if (key) press(*key);
    }

private:
    // The nearest key takes a touch in a gap between keys, as on the
    // device.
    std::optional<SWKeyboardKey> keyAt(CGPoint p) const {
        const std::vector<SWKeyboardKey> all = keys();
        const SWKeyboardKey* best = nullptr;
        CGFloat bestDistance = 1e9;
        for (const auto& key : all) {
            CGRect grown = CGRectInset(key.frame, -3, -6);
            if (!CGRectContainsPoint(grown, p)) continue;
            CGFloat dx = p.x - CGRectGetMidX(key.frame), dy = p.y - CGRectGetMidY(key.frame);
            CGFloat distance = dx * dx + dy * dy;
            if (CGRectContainsPoint(key.frame, p)) distance = -1;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = &key;
            }
        }
        if (!best) return std::nullopt;
        return *best;
    }

    void hold(CGPoint p) {
        auto key = keyAt(p);
        if (!key) {
            release();
            return;
        }
        if (key->title == pressed_.title && key->kind == pressed_.kind) return;
        pressed_ = *key;
        // A tablet's keys show no callout.
        if (key->kind == SWKeyboardKeyCharacter && SWInterfaceMetrics::isPhone())
            callout_->showForKey(*key, bounds().size.width, dark_ && !SWDrawsOlderLook());
        else
            callout_->setHidden(true);
        setNeedsDisplay();
    }

    void release() {
        if (pressed_.title.empty()) return;
        pressed_ = SWKeyboardKey{};
        callout_->setHidden(true);
        setNeedsDisplay();
    }

    bool isHeldFunctionKey(const SWKeyboardKey& key) const {
        return key.kind != SWKeyboardKeyCharacter && key.kind == pressed_.kind && key.title == pressed_.title;
    }

    // Shift (filled while on, underlined while locked), delete and the
    // globe are drawn; false for a key with a text cap.
    bool drawGlyph(const SWKeyboardKey& key, const UIColor& colour, bool shiftOn) const {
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

    static void drawShiftArrow(CGRect r, const UIColor& colour, bool filled, bool underlined) {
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
    static void drawGlobe(CGRect r, const UIColor& colour) {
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
    static void drawHideKeyboard(CGRect r, const UIColor& colour) {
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
    static void drawMicrophone(CGRect r, const UIColor& colour) {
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

    static void drawDeleteGlyph(CGRect r, const UIColor& colour) {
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

    SWKeyboardPlane plane_ = SWKeyboardPlaneLetters;
    UIEdgeInsets margins_{};
    bool stripKeys_ = false;
    bool shifted_ = false;
    bool capsLocked_ = false;
    std::optional<double> lastShiftTap_;
    SWKeyboardKey pressed_;
    std::shared_ptr<SWKeyCalloutView> callout_;
    bool dark_ = false;
    UIReturnKeyType returnKeyType_ = UIReturnKeyDefault;
};

// A window over the whole screen that takes touches only on the keyboard.
class SWKeyboardWindow : public UIWindow {
public:
    using UIWindow::UIWindow;
    UIView* hitTest(CGPoint point, UIEvent* event) override {
        UIView* hit = UIWindow::hitTest(point, event);
        return hit == this ? nullptr : hit;
    }
};

struct Keyboard {
    std::shared_ptr<SWKeyboardWindow> window;
    std::shared_ptr<UIView> container;
    std::shared_ptr<UIView> keys;
    std::shared_ptr<UIView> ground;  // behind the input view
    bool visible = false;
    CGRect frame{};           // screen coordinates
    CGRect interfaceFrame{};  // the same in the interface's coordinates
    NSObserverToken rotation;
};

Keyboard& keyboard() {
    static auto* k = new Keyboard();
    return *k;
}

void post(const char* name, CGRect begin, CGRect end) {
    NSNotificationCenter::defaultCenter().postNotificationName(
        name, &UIApplication::sharedApplication(),
        {{UIKeyboardFrameBeginUserInfoKey, rectValue(begin)},
         {UIKeyboardFrameEndUserInfoKey, rectValue(end)},
         {UIKeyboardAnimationDurationUserInfoKey, kSlideDuration},
         {UIKeyboardAnimationCurveUserInfoKey, kKeyboardCurve}});
}

// Where the interface stands on the screen. From iOS 8 the screen's bounds
// turn with the interface; below, windows stay upright and the interface is
// turned within them, the keyboard with it, so that it always comes up from
// the interface's bottom edge while its frames stay in screen coordinates.
struct Placement {
    CGRect screen;
    // The interface's turn within the screen, in quarter turns (exact).
    CGFloat cosine = 1, sine = 0;
    CGSize interface;

    CGPoint toScreen(CGPoint p) const {
        CGFloat dx = p.x - interface.width / 2, dy = p.y - interface.height / 2;
        return {CGRectGetMidX(screen) + dx * cosine - dy * sine, CGRectGetMidY(screen) + dx * sine + dy * cosine};
    }
    CGRect toScreen(CGRect r) const {
        CGPoint a = toScreen(r.origin), b = toScreen(CGPoint{CGRectGetMaxX(r), CGRectGetMaxY(r)});
        return CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    // Lays the view over the interface rectangle, turned with the interface.
    void place(UIView& view, CGRect r) const {
        view.setTransform(CGAffineTransformMake(cosine, sine, -sine, cosine, 0, 0));
        view.setBounds(CGRectMake(0, 0, r.size.width, r.size.height));
        view.setCenter(toScreen(CGPoint{CGRectGetMidX(r), CGRectGetMidY(r)}));
    }
};

Placement currentPlacement() {
    Placement p;
    p.screen = UIScreen::mainScreen().bounds();
    p.interface = p.screen.size;
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0) return p;
    switch (UIApplication::sharedApplication().statusBarOrientation()) {
        case UIInterfaceOrientationPortraitUpsideDown: p.cosine = -1; break;
        case UIInterfaceOrientationLandscapeRight: p.cosine = 0, p.sine = 1; break;
        case UIInterfaceOrientationLandscapeLeft: p.cosine = 0, p.sine = -1; break;
        default: break;
    }
    if (p.cosine == 0) p.interface = CGSizeMake(p.screen.size.height, p.screen.size.width);
    return p;
}

// The scroll view the first responder lies in shows it above the keyboard
// (in a table, its whole row), once the screen has made room for the
// keyboard, moving as the keyboard slides in.
void revealAboveKeyboard(UIResponder& responder, CGRect keyboardOnScreen) {
    auto* view = dynamic_cast<UIView*>(&responder);
    if (!view || !view->window()) return;
    UIView* shown = view;
    for (UIView* v = view->superview(); v; v = v->superview()) {
        if (dynamic_cast<UITableViewCell*>(v)) {
            shown = v;
            continue;
        }
        auto* scroll = dynamic_cast<UIScrollView*>(v);
        if (!scroll || !scroll->isScrollEnabled()) continue;
        CGRect keyboard = scroll->convertRectFromView(keyboardOnScreen, nullptr);
        CGRect rect = scroll->convertRectFromView(shown->bounds(), shown);
        auto keep = scroll->sharedView();
        scroll->scrollRectToVisibleAbove(rect, keyboard.origin.y, true);
        return;
    }
}

void show(UIResponder& responder) {
    Keyboard& k = keyboard();
    Placement placement = currentPlacement();
    CGRect screen = placement.screen;
    if (!k.window) {
        k.window = std::make_shared<SWKeyboardWindow>(screen);
        k.window->setWindowLevel(10000000);
        k.container = std::make_shared<UIView>();
        k.ground = std::make_shared<UIView>();
        k.ground->setBackgroundColor(kKeyboardGround);
        k.window->addSubview(k.container);
        k.keys = std::make_shared<SWKeyboardView>();
    }
    k.window->setFrame(screen);
    for (auto& v : std::vector<std::shared_ptr<UIView>>(k.container->subviews())) v->removeFromSuperview();
    std::shared_ptr<UIView> input = responder.inputView();
    // On the phones with the sensor housing the keyboard reaches over the
    // bottom safe area, its keys kept out of it (and out of the sides in
    // landscape); an input view stands above it on the keyboard's ground.
    const UIEdgeInsets safe = SWInterfaceMetrics::screenSafeAreaInsets();
    CGFloat pad = safe.bottom;
    if (!input) {
        input = k.keys;
        auto& keys = static_cast<SWKeyboardView&>(*k.keys);
        keys.reset(responder);
        // In portrait the last row is raised over a strip that holds the
        // globe and dictation.
        const bool strip = keysStandOnAStrip();
        const CGFloat below = SWKeyboardHost::drawnKeyboardHeight() - SWInterfaceMetrics::keyboardHeight();
        keys.setMargins({0, safe.left, below, safe.right}, strip);
        pad = 0;
        // The device's drawn keyboard is lower on a phone in landscape.
        input->setFrame(CGRectMake(0, 0, placement.interface.width, SWKeyboardHost::drawnKeyboardHeight()));
        k.ground->setBackgroundColor(static_cast<SWKeyboardView&>(*k.keys).isDark() ? UIColor::clearColor() : kKeyboardGround);
    } else {
        // An input view takes the responder's interface style, on the dark
        // keyboard's ground when that is dark.
        auto* view = dynamic_cast<UIView*>(&responder);
        UIUserInterfaceStyle style = view ? view->traitCollection().userInterfaceStyle : UIUserInterfaceStyleUnspecified;
        if (UIView::respondsToSetOverrideUserInterfaceStyle()) k.window->setOverrideUserInterfaceStyle(style);
        k.ground->setBackgroundColor(style == UIUserInterfaceStyleDark ? kDarkInputViewGround : kKeyboardGround);
        input->setNeedsDisplay();
        // A picker in the keyboard's place takes its height.
        if (dynamic_cast<UIPickerView*>(input.get())) {
            CGRect frame = input->frame();
            frame.size.height = SWInterfaceMetrics::inputViewHeight();
            input->setFrame(frame);
        }
    }
    std::shared_ptr<UIView> accessory = responder.inputAccessoryView();
    CGFloat inputHeight = input->frame().size.height > 0 ? input->frame().size.height : kSWKeyboardHeight;
    CGFloat accessoryHeight = accessory ? accessory->frame().size.height : 0;
    CGFloat height = inputHeight + accessoryHeight + pad;
    CGSize interface = placement.interface;
    // In the interface's coordinates: up along its bottom edge, and just
    // below it.
    CGRect shown = CGRectMake(0, interface.height - height, interface.width, height);
    CGRect below = CGRectOffset(shown, 0, height);
    CGRect end = placement.toScreen(shown);
    CGRect begin = k.visible ? k.frame : placement.toScreen(below);
    CGPoint from = k.visible ? k.container->center() : placement.toScreen(CGPoint{CGRectGetMidX(below), CGRectGetMidY(below)});
    UIView::performWithoutAnimation([&] {
        // Turned and sized at once (a turn while up); only the slide is
        // animated.
        placement.place(*k.container, shown);
        k.container->setCenter(from);
        if (accessory) {
            accessory->setFrame(CGRectMake(0, 0, interface.width, accessoryHeight));
            k.container->addSubview(accessory);
        }
        input->setFrame(CGRectMake(0, accessoryHeight, interface.width, inputHeight));
        k.ground->setFrame(CGRectMake(0, accessoryHeight, interface.width, inputHeight + pad));
        k.container->addSubview(k.ground);
        k.container->addSubview(input);
        k.window->setHidden(false);
    });
    k.visible = true;
    k.frame = end;
    k.interfaceFrame = shown;
    post(UIKeyboardWillShowNotification, begin, end);
    revealAboveKeyboard(responder, end);
    CGPoint to = placement.toScreen(CGPoint{CGRectGetMidX(shown), CGRectGetMidY(shown)});
    UIView::animateWithDuration(kSlideDuration, 0, 0, [&] { k.container->setCenter(to); },
                                [begin, end](bool) {
                                    if (keyboard().visible) post(UIKeyboardDidShowNotification, begin, end);
                                });
}

void hide() {
    Keyboard& k = keyboard();
    if (!k.visible) return;
    Placement placement = currentPlacement();
    CGRect begin = k.frame;
    CGRect below = CGRectOffset(k.interfaceFrame, 0, k.interfaceFrame.size.height);
    CGRect end = placement.toScreen(below);
    k.visible = false;
    k.frame = CGRectZero;
    post(UIKeyboardWillHideNotification, begin, end);
    CGPoint to = placement.toScreen(CGPoint{CGRectGetMidX(below), CGRectGetMidY(below)});
    UIView::animateWithDuration(kSlideDuration, 0, 0, [&] { k.container->setCenter(to); },
                                [begin, end](bool) {
                                    Keyboard& k = keyboard();
                                    if (k.visible) return;  // shown again meanwhile
                                    k.window->setHidden(true);
                                    for (auto& v : std::vector<std::shared_ptr<UIView>>(k.container->subviews()))
                                        v->removeFromSuperview();
                                    post(UIKeyboardDidHideNotification, begin, end);
                                });
}

void firstResponderChanged(UIResponder*, UIResponder* current) {
    if (current && (current->isTextInput() || current->inputView())) {
        show(*current);
    } else {
        hide();
    }
}

}  // namespace

namespace SWKeyboardHost {

double drawnKeyboardHeight() {
    const CGFloat bottom = SWInterfaceMetrics::screenSafeAreaInsets().bottom;
    return SWInterfaceMetrics::keyboardHeight() + (keysStandOnAStrip() ? kSWKeyboardStripHeight : bottom);
}

std::vector<SWKeyboardKey> visibleKeys() {
    Keyboard& k = keyboard();
    std::vector<SWKeyboardKey> list;
    if (!k.visible || !k.keys || !k.keys->window()) return list;
    for (auto key : static_cast<SWKeyboardView&>(*k.keys).keys()) {
        CGRect r = k.keys->convertRectToView(key.frame, nullptr);
        key.frame = r;
        list.push_back(std::move(key));
    }
    return list;
}

SWKeyboardPlane plane() { return keyboard().keys ? static_cast<SWKeyboardView&>(*keyboard().keys).plane() : SWKeyboardPlaneLetters; }

bool isShifted() { return keyboard().keys && static_cast<SWKeyboardView&>(*keyboard().keys).isShifted(); }

bool isCapsLocked() { return keyboard().keys && static_cast<SWKeyboardView&>(*keyboard().keys).isCapsLocked(); }

SWKeyboardKey pressedKey() {
    Keyboard& k = keyboard();
    if (!k.visible || !k.keys || !k.keys->window()) return {};
    SWKeyboardKey key = static_cast<SWKeyboardView&>(*k.keys).pressedKey();
    if (!key.title.empty()) key.frame = k.keys->convertRectToView(key.frame, nullptr);
    return key;
}

bool isDark() { return keyboard().keys && static_cast<SWKeyboardView&>(*keyboard().keys).isDark(); }

void install() {
    UIResponder::setFirstResponderListener(firstResponderChanged);
    // A turn while the keyboard is up shows it again at the new width.
    keyboard().rotation = NSNotificationCenter::defaultCenter().addObserverForName(
        UIApplicationDidChangeStatusBarOrientationNotification, nullptr, [](const NSNotification&) {
            auto responder = UIResponder::currentFirstResponder();
            if (keyboard().visible && responder) show(*responder);
        });
}

bool isVisible() { return keyboard().visible; }

CGRect keyboardFrame() { return keyboard().frame; }

UIWindow* keyboardWindow() { return keyboard().visible ? keyboard().window.get() : nullptr; }

}  // namespace SWKeyboardHost
