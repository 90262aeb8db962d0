#include "UIKit/UISwitch.h"

#include <algorithm>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIAppearance.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITouch.h"

namespace {
constexpr CGFloat kSwitchWidth = 51, kSwitchHeight = 31;
constexpr double kSlide = 0.25;
const UIColor kOlderBlue(0 / 255.0, 127 / 255.0, 234 / 255.0, 1);
}  // namespace

CGSize UISwitch::switchSize() {
    if (!SWDrawsOlderLook()) return {kSwitchWidth, kSwitchHeight};
    // iOS 5 and 6 drew a shorter switch than iOS 4's wide one.
    return {NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_5_0 ? 79.0 : 94.0, 27};
}

UISwitch::UISwitch(CGRect frame) : UIControl(CGRect{frame.origin, switchSize()}) { setOpaque(false); }

void UISwitch::setFrame(CGRect frame) { UIControl::setFrame(CGRect{frame.origin, switchSize()}); }

CGFloat UISwitch::thumbPosition() const {
    double target = on_ ? 1 : 0;
    if (!animating_) return target;
    double t = std::clamp((CACurrentMediaTime() - animationStart_) / kSlide, 0.0, 1.0);
    return animationFrom_ + (target - animationFrom_) * t;
}

void UISwitch::setOn(bool on, bool animated) {
    if (on == on_) return;
    on_ = on;
    if (animated) {
        // The thumb slides: an opacity animation of no visible change keeps
        // the screen drawing while the clock moves it.
        animationFrom_ = position_;
        animationStart_ = CACurrentMediaTime();
        animating_ = true;
        CABasicAnimation tick;
        tick.setKeyPath("opacity");
        tick.setDuration(kSlide);
        layer()->addAnimation(tick, "slide");
    } else {
        animating_ = false;
        position_ = on ? 1 : 0;
    }
    setNeedsDisplay();
}

void UISwitch::setOnTintColor(std::optional<UIColor> color) {
    UIAppearanceRegistry::noteSet(*this, &UISwitch::setOnTintColor);
    onTintColor_ = color;
    setNeedsDisplay();
}

void UISwitch::setThumbTintColor(std::optional<UIColor> color) {
    thumbTintColor_ = color;
    setNeedsDisplay();
}

void UISwitch::endTrackingWithTouch(UITouch* touch, UIEvent*) {
    if (!touch || !CGRectContainsPoint(CGRectInset(bounds(), -70, -70), touch->locationInView(this))) return;
    setOn(!on_, true);
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISwitch::drawRect(CGRect) {
    position_ = thumbPosition();
    if (animating_ && CACurrentMediaTime() - animationStart_ >= kSlide) animating_ = false;
    const double p = position_;
    SWLook look = SWLookOfView(*this);
    if (look == SWLook::Older) {
        drawOlder(p);
        return;
    }
    CGRect track = CGRectInset(CGRectMake(0, 0, kSwitchWidth, kSwitchHeight), 0.5, 0.5);
    UIColor on = onTintColor_.value_or(UIColor(76 / 255.0, 217 / 255.0, 100 / 255.0, 1));
    // The dark appearance's off track is a translucent grey, not the light
    // edge.
    UIColor edge = look == SWLook::Dark ? UIColor(0.22, 0.22, 0.23, 1) : UIColor(0.9, 1);
    // The track fills with the on colour as the thumb moves right.
    UIColor fill(edge.red() + (on.red() - edge.red()) * p, edge.green() + (on.green() - edge.green()) * p,
                 edge.blue() + (on.blue() - edge.blue()) * p, 1);
    auto trackPath = UIBezierPath::bezierPathWithRoundedRect(track, kSwitchHeight / 2);
    fill.setFill();
    trackPath.fill();
    if (p < 1 && look == SWLook::Light) {
        UIColor::whiteColor().setFill();
        UIBezierPath::bezierPathWithRoundedRect(CGRectInset(track, 1.5 + 20 * p, 1.5 + 13 * p), (kSwitchHeight - 3) / 2).fill();
    }
    CGFloat thumbX = 1.5 + (kSwitchWidth - kSwitchHeight) * p;
    CGRect thumb = CGRectMake(thumbX, 1.5, kSwitchHeight - 3, kSwitchHeight - 3);
    UIColor(0, 0.15).setFill();
    UIBezierPath::bezierPathWithRoundedRect(CGRectOffset(thumb, 0, 1.5), thumb.size.width / 2).fill();
    UIColor(0, 0.12).setFill();
    UIBezierPath::bezierPathWithRoundedRect(CGRectInset(thumb, -0.5, -0.5), thumb.size.width / 2 + 0.5).fill();
    thumbTintColor_.value_or(UIColor::whiteColor()).setFill();
    UIBezierPath::bezierPathWithRoundedRect(thumb, thumb.size.width / 2).fill();
    if (!isEnabled()) {
        UIColor(1, 0.5).setFill();
        trackPath.fill();
    }
}


// The older switch: a rounded track whose blue "ON" half and white "OFF"
// half slide with the round knob between them.
void UISwitch::drawOlder(double p) {
    CGSize size = switchSize();
    CGFloat w = size.width, h = size.height;
    CGRect track = CGRectInset(CGRectMake(0, 0, w, h), 0.5, 0.5);
    auto trackPath = UIBezierPath::bezierPathWithRoundedRect(track, h / 2);
    CGFloat knob = h;
    CGFloat knobX = (w - knob) * p;
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSaveGState(context);
    trackPath.addClip();
    UIColor on = onTintColor_.value_or(kOlderBlue);
    SWFillWithVerticalGradient(UIBezierPath::bezierPathWithRect(CGRectMake(0, 0, knobX + knob / 2, h)), 0, h,
                               {{0, UIColor(on.red() * 0.8, on.green() * 0.8, on.blue() * 0.8, 1)},
                                {0.5, on},
                                {1, UIColor(on.red() + (1 - on.red()) * 0.25, on.green() + (1 - on.green()) * 0.25,
                                            on.blue() + (1 - on.blue()) * 0.25, 1)}});
    SWFillWithVerticalGradient(UIBezierPath::bezierPathWithRect(CGRectMake(knobX + knob / 2, 0, w, h)), 0, h,
                               {{0, UIColor(0.93, 1)}, {0.5, UIColor(0.99, 1)}, {1, UIColor::whiteColor()}});
    // The labels ride with the knob: "ON" to its left, "OFF" to its right.
    NSStringDrawing::SWTextStyle style;
    style.font = UIFont::boldSystemFontOfSize(17);
    style.alignment = NSTextAlignmentCenter;
    style.numberOfLines = 1;
    CGFloat lineHeight = style.font.lineHeight();
    CGFloat labelWidth = w - knob;
    CGFloat y = std::floor((h - lineHeight) / 2);
    NSStringDrawing::drawText("ON", CGRectMake(knobX - labelWidth, y, labelWidth, lineHeight), style, UIColor::whiteColor());
    NSStringDrawing::drawText("OFF", CGRectMake(knobX + knob, y, labelWidth, lineHeight), style, UIColor(0.5, 1));
    // An inner shadow along the top edge.
    UIColor(0, 0.18).setFill();
    UIRectFillUsingBlendMode(CGRectMake(0, 0, w, 1.5), kCGBlendModeNormal);
    CGContextRestoreGState(context);
    UIColor(0.58, 1).setStroke();
    trackPath.stroke();
    CGRect thumb = CGRectInset(CGRectMake(knobX, 0, knob, h), 0.5, 0.5);
    auto thumbPath = UIBezierPath::bezierPathWithRoundedRect(thumb, thumb.size.height / 2);
    if (thumbTintColor_) {
        thumbTintColor_->setFill();
        thumbPath.fill();
    } else {
        SWFillWithVerticalGradient(thumbPath, 0, h, {{0, UIColor(0.8, 1)}, {1, UIColor(0.99, 1)}});
    }
    UIColor(0.62, 1).setStroke();
    thumbPath.stroke();
    if (!isEnabled()) {
        UIColor(1, 0.5).setFill();
        trackPath.fill();
    }
}
