#include "UIKit/UIVisualEffectView.h"

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIGraphics.h"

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
    setNeedsDisplay();
}

void UIVisualEffectView::applyBlur() {
    // What lies behind is blurred (a deviation of 10 points, as the
    // device's styles look), then washed in the style's colour.
    layer()->setBackdropBlurRadius(effect_ ? 10 : 0);
}

void UIVisualEffectView::layoutSubviews() { contentView_->setFrame(bounds()); }

void UIVisualEffectView::drawRect(CGRect) {
    if (!effect_) return;
    switch (effect_->style()) {
        case UIBlurEffectStyleExtraLight: UIColor(0.97, 0.82).setFill(); break;
        case UIBlurEffectStyleLight: UIColor(0.97, 0.62).setFill(); break;
        case UIBlurEffectStyleDark: UIColor(0.11, 0.73).setFill(); break;
    }
    UIRectFillUsingBlendMode(bounds(), kCGBlendModeNormal);
}
