#pragma once
// What SWKeyboardHost's own sources share (SWKeyboardHost.cpp: the host,
// its window, slide and notifications; SWKeyboardHost+KeyboardView.cpp: the
// drawn keyboard's state and touches; SWKeyboardHost+Keys.cpp: the keys of
// the phone's and the tablet's keyboards; SWKeyboardHost+Drawing.cpp: the
// keys and their callout drawn) and nothing else includes.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "UIKit/SWKeyboardHost.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGeometry.h"
#include "UIKit/UIKeyInput.h"
#include "UIKit/UIView.h"

class UIEvent;
class UITouch;

// The keyboard's ground, also laid behind input views of their own (a
// picker draws none); an accessory view keeps what is behind it.
inline const UIColor kKeyboardGround(209 / 255.0, 213 / 255.0, 219 / 255.0, 1);
inline const UIColor kDarkKeyboardGround(0.08, 0.08, 0.08, 0.85);

// The callout of a character key held down: the key drawn again, larger,
// above the finger, its foot standing on the key itself.
class SWKeyCalloutView : public UIView {
public:
    SWKeyCalloutView() : UIView(CGRectZero) {
        setOpaque(false);
        setUserInteractionEnabled(false);
        setHidden(true);
    }
    void showForKey(const SWKeyboardKey& key, CGFloat keyboardWidth, bool dark);
    void drawRect(CGRect) override;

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

    // The drawn keyboard's state and touches (SWKeyboardHost+KeyboardView.cpp).
    void reset(UIResponder& responder);
    void setMargins(UIEdgeInsets margins, bool stripKeys);
    void press(const SWKeyboardKey& key);
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent*) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent*) override;
    void touchesCancelled(const std::set<UITouch*>&, UIEvent*) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent*) override;

    // A key drawn as a bare glyph in the bottom strip.
    bool isInStrip(const SWKeyboardKey& key) const { return key.frame.origin.y >= bounds().size.height - margins_.bottom; }

    bool isDark() const { return dark_; }
    SWKeyboardPlane plane() const { return plane_; }
    bool isShifted() const { return shifted_; }
    bool isCapsLocked() const { return capsLocked_; }
    const SWKeyboardKey& pressedKey() const { return pressed_; }

    // Its keys as the device lays them out (SWKeyboardHost+Keys.cpp).
    std::vector<SWKeyboardKey> keys() const;
    std::vector<SWKeyboardKey> tabletKeys() const;
    std::vector<SWKeyboardKey> fullSizeKeys() const;
    std::string returnTitle() const;

    // Drawing (SWKeyboardHost+Drawing.cpp).
    void drawOlder();
    void drawRect(CGRect) override;

private:
    std::optional<SWKeyboardKey> keyAt(CGPoint p) const;
    void hold(CGPoint p);
    void release();
    bool isHeldFunctionKey(const SWKeyboardKey& key) const;

    bool drawGlyph(const SWKeyboardKey& key, const UIColor& colour, bool shiftOn) const;
    static void drawShiftArrow(CGRect r, const UIColor& colour, bool filled, bool underlined);
    static void drawGlobe(CGRect r, const UIColor& colour);
    static void drawHideKeyboard(CGRect r, const UIColor& colour);
    static void drawMicrophone(CGRect r, const UIColor& colour);
    static void drawDeleteGlyph(CGRect r, const UIColor& colour);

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
