#include "UIKit/UIProgressView.h"

#include <algorithm>

#include "UIKit/SWLook.h"
#include "UIKit/UIAppearance.h"
#include "UIKit/UIBezierPath.h"

namespace {
// The done part; the older one draws its glossy capsule itself.
class SWProgressFillView : public UIView {
public:
    SWProgressFillView() : UIView(CGRectZero) {}
    std::optional<UIColor> olderColour;
    void drawRect(CGRect) override {
        if (!SWDrawsOlderLook()) return;
        CGRect b = bounds();
        if (b.size.width <= 0) return;
        auto capsule = UIBezierPath::bezierPathWithRoundedRect(CGRectInset(b, 0.5, 0.5), (b.size.height - 1) / 2);
        if (olderColour) {
            olderColour->setFill();
            capsule.fill();
        } else {
            SWFillWithVerticalGradient(capsule, 0, b.size.height,
                                       {{0, UIColor(0.55, 0.78, 1, 1)}, {0.5, UIColor(0.18, 0.5, 0.95, 1)}, {1, UIColor(0.1, 0.4, 0.85, 1)}});
        }
        UIColor(0, 0.3).setStroke();
        capsule.stroke();
    }
};
}  // namespace

CGFloat UIProgressView::barHeight() { return SWDrawsOlderLook() ? 9 : 2; }

UIProgressView::UIProgressView(CGRect frame) : UIView(CGRect{frame.origin, {frame.size.width, barHeight()}}) {
    bar_ = std::make_shared<SWProgressFillView>();
    addSubview(bar_);
    refresh();
}

UIProgressView::UIProgressView(UIProgressViewStyle style) : UIProgressView(CGRectZero) { style_ = style; }

// The bar is always 2 points high (9 below iOS 7), as on the device.
void UIProgressView::setFrame(CGRect frame) { UIView::setFrame(CGRect{frame.origin, {frame.size.width, barHeight()}}); }

void UIProgressView::drawRect(CGRect) {
    if (!SWDrawsOlderLook()) return;
    CGRect b = bounds();
    auto capsule = UIBezierPath::bezierPathWithRoundedRect(CGRectInset(b, 0.5, 0.5), (b.size.height - 1) / 2);
    if (trackTintColor_) {
        trackTintColor_->setFill();
        capsule.fill();
    } else {
        SWFillWithVerticalGradient(capsule, 0, b.size.height, {{0, UIColor(0.72, 1)}, {0.4, UIColor(0.88, 1)}, {1, UIColor(0.97, 1)}});
    }
    UIColor(0, 0.35).setStroke();
    capsule.stroke();
}

void UIProgressView::setProgress(float progress, bool animated) {
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    if (animated) {
        UIView::animateWithDuration(0.25, [this] { layoutSubviews(); });
    } else {
        UIView::performWithoutAnimation([this] { layoutSubviews(); });
    }
}

void UIProgressView::setProgressTintColor(std::optional<UIColor> color) {
    UIAppearanceRegistry::noteSet(*this, &UIProgressView::setProgressTintColor);
    progressTintColor_ = color;
    refresh();
}

void UIProgressView::setTrackTintColor(std::optional<UIColor> color) {
    UIAppearanceRegistry::noteSet(*this, &UIProgressView::setTrackTintColor);
    trackTintColor_ = color;
    refresh();
}

void UIProgressView::tintColorDidChange() { refresh(); }

void UIProgressView::refresh() {
    if (SWDrawsOlderLook()) {
        setBackgroundColor(std::nullopt);
        setOpaque(false);
        bar_->setBackgroundColor(std::nullopt);
        bar_->setOpaque(false);
        static_cast<SWProgressFillView&>(*bar_).olderColour = progressTintColor_;
        bar_->setNeedsDisplay();
        setNeedsDisplay();
    } else {
        setBackgroundColor(trackTintColor_.value_or(UIColor(183 / 255.0, 183 / 255.0, 183 / 255.0, 1)));
        bar_->setBackgroundColor(progressTintColor_.value_or(tintColor()));
    }
    setNeedsLayout();
}

void UIProgressView::layoutSubviews() {
    CGRect b = bounds();
    bar_->setFrame(CGRectMake(0, 0, b.size.width * progress_, b.size.height));
    if (SWDrawsOlderLook()) bar_->setNeedsDisplay();
}
