#include "UIKit/UIVisualEffectView.h"

#include "Foundation/NSFoundationVersion.h"

namespace {
std::optional<bool> gAvailable;
}

bool UIVisualEffectView::isAvailable() {
    if (gAvailable) return *gAvailable;
    return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_8_0;
}

void UIVisualEffectView::setAvailableForTesting(std::optional<bool> available) { gAvailable = available; }

UIVisualEffectView::UIVisualEffectView(std::optional<UIBlurEffect> effect) : UIView(CGRectZero), effect_(effect) {
    setOpaque(false);
    contentView_ = std::make_shared<UIView>();
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
    applyBlur();
}

void UIVisualEffectView::setEffect(std::optional<UIBlurEffect> effect) {
    effect_ = effect;
    applyBlur();
}

// The style's wash over the blur.
std::optional<UIColor> UIVisualEffectView::washColour(const std::optional<UIBlurEffect>& effect) {
    if (!effect) return std::nullopt;
    switch (effect->style()) {
        case UIBlurEffectStyleExtraLight: return UIColor(0.97, 0.82);
        case UIBlurEffectStyleLight: return UIColor(0.97, 0.62);
        case UIBlurEffectStyleDark: return UIColor(0.11, 0.73);
    }
    return std::nullopt;
}

void UIVisualEffectView::applyBlur() {
    // What lies behind is blurred (a deviation of 10 points, as the
    // device's styles look), then washed in the style's colour. Inside an
    // animation block the change animates, as the system's effect views
    // do: the blur's deviation and the wash go to the new effect's (an
    // effect going away thins to nothing over the block's time, after its
    // delay), so that what lies on the view fades with it.
    const CGFloat radius = effect_ ? 10 : 0, before = layer()->backdropBlurRadius();
    layer()->setBackdropBlurRadius(radius);
    if (radius != before) animateChange("backdropBlurRadius", before);
    std::optional<UIColor> wash = washColour(effect_);
    // A wash going away fades in its own colour, not through grey.
    if (!wash && backgroundColor()) wash = backgroundColor()->colorWithAlphaComponent(0);
    setBackgroundColor(wash);
}

void UIVisualEffectView::layoutSubviews() { contentView_->setFrame(bounds()); }


