#include "UIKit/UIProgressView.h"

#include <algorithm>

UIProgressView::UIProgressView(CGRect frame) : UIView(CGRect{frame.origin, {frame.size.width, 2}}) {
    bar_ = std::make_shared<UIView>();
    addSubview(bar_);
    refresh();
}

UIProgressView::UIProgressView(UIProgressViewStyle style) : UIProgressView(CGRectZero) { style_ = style; }

// The bar is always 2 points high, as on the device.
void UIProgressView::setFrame(CGRect frame) { UIView::setFrame(CGRect{frame.origin, {frame.size.width, 2}}); }

void UIProgressView::setProgress(float progress, bool animated) {
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    if (animated) {
        UIView::animateWithDuration(0.25, [this] { layoutSubviews(); });
    } else {
        UIView::performWithoutAnimation([this] { layoutSubviews(); });
    }
}

void UIProgressView::setProgressTintColor(std::optional<UIColor> color) {
    progressTintColor_ = color;
    refresh();
}

void UIProgressView::setTrackTintColor(std::optional<UIColor> color) {
    trackTintColor_ = color;
    refresh();
}

void UIProgressView::tintColorDidChange() { refresh(); }

void UIProgressView::refresh() {
    setBackgroundColor(trackTintColor_.value_or(UIColor(183 / 255.0, 183 / 255.0, 183 / 255.0, 1)));
    bar_->setBackgroundColor(progressTintColor_.value_or(tintColor()));
    setNeedsLayout();
}

void UIProgressView::layoutSubviews() {
    CGRect b = bounds();
    bar_->setFrame(CGRectMake(0, 0, b.size.width * progress_, b.size.height));
}
