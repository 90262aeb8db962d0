#include "UIKit/UIToolbar.h"

#include <algorithm>
#include <cmath>

#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/UIGraphics.h"

namespace {
constexpr CGFloat kMargin = 16;
constexpr CGFloat kGap = 10;
}  // namespace

UIToolbar::UIToolbar(CGRect frame) : UIView(frame) { setOpaque(false); }

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    for (auto& view : itemViews_)
        if (view->superview() == this) view->removeFromSuperview();
    itemViews_.clear();
    items_ = std::move(items);
    for (auto& item : items_)
        if (auto view = item->view()) {
            itemViews_.push_back(view);
            addSubview(view);
        }
    setNeedsLayout();
}

void UIToolbar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    setNeedsDisplay();
}

void UIToolbar::setBarTintColor(std::optional<UIColor> color) {
    barTintColor_ = color;
    setNeedsDisplay();
}

void UIToolbar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    setNeedsDisplay();
}

CGSize UIToolbar::sizeThatFits(CGSize size) const {
    return {size.width > 0 ? size.width : bounds().size.width, SWInterfaceMetrics::navigationBarHeight()};
}

void UIToolbar::layoutSubviews() {
    // The items keep above the bottom safe area the bar may reach over.
    CGRect b = bounds();
    b.size.height = std::max(0.0, b.size.height - safeAreaInsets().bottom);
    // The natural widths first; what is left goes to the flexible spaces.
    std::vector<CGFloat> widths;
    CGFloat used = 0;
    int flexible = 0;
    for (auto& item : items_) {
        CGFloat w = 0;
        if (item->systemItem() == UIBarButtonSystemItemFlexibleSpace) {
            ++flexible;
        } else if (item->systemItem() == UIBarButtonSystemItemFixedSpace) {
            w = item->width();
        } else if (auto view = item->view()) {
            w = item->customView() ? view->frame().size.width : view->sizeThatFits(b.size).width;
            if (item->width() > 0) w = item->width();
        }
        widths.push_back(w);
        used += w;
    }
    size_t gaps = 0;
    for (size_t i = 0; i + 1 < items_.size(); ++i)
        if (!items_[i]->isSpace() && !items_[i + 1]->isSpace()) ++gaps;
    CGFloat spare = std::max(0.0, b.size.width - 2 * kMargin - used - gaps * kGap);
    CGFloat x = kMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        CGFloat w = item->systemItem() == UIBarButtonSystemItemFlexibleSpace ? spare / flexible : widths[i];
        if (auto view = item->view()) {
            CGFloat h = item->customView() ? std::min(view->frame().size.height, b.size.height) : 30;
            if (item->customView() && h <= 0) h = b.size.height;
            view->setFrame(CGRectMake(std::round(x), std::round((b.size.height - h) / 2), w, h));
        }
        x += w;
        if (i + 1 < items_.size() && !item->isSpace() && !items_[i + 1]->isSpace()) x += kGap;
    }
}

UIColor SWBarFillColor(UIBarStyle style, const std::optional<UIColor>& barTint, bool translucent) {
    UIColor fill = barTint.value_or(style == UIBarStyleBlack ? UIColor(0.09, 1) : UIColor(0.97, 1));
    if (translucent && !barTint) fill = fill.colorWithAlphaComponent(0.92);
    return fill;
}

void UIToolbar::drawRect(CGRect) {
    // A clear bar tint draws nothing.
    if (barTintColor_ && barTintColor_->alpha() == 0) return;
    SWBarFillColor(barStyle_, barTintColor_, translucent_).setFill();
    UIRectFillUsingBlendMode(bounds(), kCGBlendModeNormal);
    UIColor(0, barStyle_ == UIBarStyleBlack ? 0.6 : 0.3).setFill();
    UIRectFillUsingBlendMode(CGRectMake(0, 0, bounds().size.width, 0.5), kCGBlendModeNormal);
}
