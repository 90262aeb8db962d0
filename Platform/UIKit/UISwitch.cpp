#include "UIKit/UISwitch.h"

#include <algorithm>

#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITouch.h"

namespace {
constexpr CGFloat kWidth = 51, kHeight = 31;
constexpr double kSlide = 0.25;
}  // namespace

UISwitch::UISwitch(CGRect frame) : UIControl(CGRect{frame.origin, {kWidth, kHeight}}) { setOpaque(false); }

void UISwitch::setFrame(CGRect frame) { UIControl::setFrame(CGRect{frame.origin, {kWidth, kHeight}}); }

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
    double target = on_ ? 1 : 0;
    if (animating_) {
        double t = std::clamp((CACurrentMediaTime() - animationStart_) / kSlide, 0.0, 1.0);
        position_ = animationFrom_ + (target - animationFrom_) * t;
        if (t >= 1) animating_ = false;
    } else {
        position_ = target;
    }
    const double p = position_;
    CGRect track = CGRectInset(CGRectMake(0, 0, kWidth, kHeight), 0.5, 0.5);
    UIColor on = onTintColor_.value_or(UIColor(76 / 255.0, 217 / 255.0, 100 / 255.0, 1));
    UIColor edge(0.9, 1);
    // The track fills with the on colour as the thumb moves right.
    UIColor fill(edge.red() + (on.red() - edge.red()) * p, edge.green() + (on.green() - edge.green()) * p,
                 edge.blue() + (on.blue() - edge.blue()) * p, 1);
    auto trackPath = UIBezierPath::bezierPathWithRoundedRect(track, kHeight / 2);
    fill.setFill();
    trackPath.fill();
    if (p < 1) {
        UIColor::whiteColor().setFill();
        UIBezierPath::bezierPathWithRoundedRect(CGRectInset(track, 1.5 + 20 * p, 1.5 + 13 * p), (kHeight - 3) / 2).fill();
    }
    CGFloat thumbX = 1.5 + (kWidth - kHeight) * p;
    CGRect thumb = CGRectMake(thumbX, 1.5, kHeight - 3, kHeight - 3);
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

