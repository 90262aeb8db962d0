#pragma once
// Switches: an on/off control of 51 x 31 points (below iOS 7 the older
// rounded switch with its "ON" and "OFF" halves: 79 x 27, 94 x 27 on
// iOS 4). A tap flips it and sends value changed; the thumb slides over
// 0.25 s when animated.

#include <optional>

#include "UIKit/UIControl.h"

class UISwitch : public UIControl {
public:
    explicit UISwitch(CGRect frame = CGRectZero);

    bool isOn() const { return on_; }
    void setOn(bool on) { setOn(on, false); }
    void setOn(bool on, bool animated);
    // Nil colours take the platform's: green when on, a light grey edge,
    // a white thumb.
    const std::optional<UIColor>& onTintColor() const { return onTintColor_; }
    void setOnTintColor(std::optional<UIColor> color);
    const std::optional<UIColor>& thumbTintColor() const { return thumbTintColor_; }
    void setThumbTintColor(std::optional<UIColor> color);

    // The size the running system gives every switch.
    static CGSize switchSize();
    // Where the thumb is now: 0 off to 1 on (between while it slides).
    CGFloat thumbPosition() const;

    CGSize sizeThatFits(CGSize size) const override { return switchSize(); }
    void setFrame(CGRect frame) override;
    void drawRect(CGRect rect) override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;

private:
    void drawOlder(double position);

    bool on_ = false;
    // 0 off to 1 on: where the thumb is drawn; moves with the clock while
    // animated.
    double position_ = 0;
    double animationStart_ = 0;
    double animationFrom_ = 0;
    bool animating_ = false;
    std::optional<UIColor> onTintColor_;
    std::optional<UIColor> thumbTintColor_;
};
