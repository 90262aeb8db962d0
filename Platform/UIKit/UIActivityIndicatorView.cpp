#include "UIKit/UIActivityIndicatorView.h"

#include <cmath>

#include "UIKit/UIAppearance.h"
#include "UIKit/UIBezierPath.h"

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style) : UIView(CGRectZero), style_(style) {
    setOpaque(false);
    setUserInteractionEnabled(false);
    setHidden(true);
    UIView::setFrame(CGRect{CGPointZero, sizeThatFits(CGSizeZero)});
}

CGSize UIActivityIndicatorView::sizeThatFits(CGSize) const {
    return style_ == UIActivityIndicatorViewStyleWhiteLarge ? CGSize{37, 37} : CGSize{20, 20};
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle style) {
    style_ = style;
    setNeedsDisplay();
}

void UIActivityIndicatorView::setColor(std::optional<UIColor> color) {
    UIAppearanceRegistry::noteSet(*this, &UIActivityIndicatorView::setColor);
    color_ = color;
    setNeedsDisplay();
}

void UIActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    setHidden(hides && !animating_);
}

void UIActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    setHidden(false);
    // The spokes turn in twelve steps a second; the endless animation keeps
    // the screen drawing.
    CABasicAnimation spin;
    spin.setKeyPath("transform.rotation.z");
    spin.setFromValue(0.0);
    spin.setToValue(2 * M_PI);
    spin.setDuration(1);
    spin.setRepeatCount(HUGE_VALF);
    layer()->addAnimation(spin, "spin");
}

void UIActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    layer()->removeAnimationForKey("spin");
    if (hidesWhenStopped_) setHidden(true);
}

void UIActivityIndicatorView::drawRect(CGRect) {
    UIColor colour = color_.value_or(style_ == UIActivityIndicatorViewStyleGray ? UIColor(0.5, 1) : UIColor::whiteColor());
    CGRect b = bounds();
    CGPoint c{CGRectGetMidX(b), CGRectGetMidY(b)};
    CGFloat outer = std::min(b.size.width, b.size.height) / 2;
    CGFloat inner = outer * 0.45;
    CGFloat width = outer * 0.22;
    for (int i = 0; i < 12; ++i) {
        double angle = -M_PI_2 - i * M_PI / 6;
        // The newest spoke is darkest; the others fade behind it.
        colour.colorWithAlphaComponent(colour.alpha() * (1 - i / 14.0)).setStroke();
        UIBezierPath spoke;
        spoke.moveToPoint({c.x + inner * std::cos(angle), c.y + inner * std::sin(angle)});
        spoke.addLineToPoint({c.x + (outer - width / 2) * std::cos(angle), c.y + (outer - width / 2) * std::sin(angle)});
        spoke.setLineWidth(width);
        spoke.stroke();
    }
}
