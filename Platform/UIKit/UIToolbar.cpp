/*
 * Lays a toolbar's item views out in a row and paints its ground. setItems swaps which item views
 * are subviews, layoutSubviews sizes and places them inside the safe area, and drawRect fills the
 * bar. Each style, tint and translucency setter recomputes the layer backdrop through
 * SWSetBarBackdrop and asks for a redraw. Layout recomputes the backdrop again on every pass, so a
 * change in the view's look also reaches the blur. The free functions compute the fill, the shown
 * style, the older ground and the older item colour from a style and tint alone.
 */
#include "UIKit/UIToolbar.h"

#include <algorithm>
#include <cmath>

#include "QuartzCore/CALayer.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/UIGraphics.h"

namespace {
// kMargin is kept at each end of the row, and kGap between two neighbouring items that are not
// spaces.
constexpr CGFloat kMargin = 16;
constexpr CGFloat kGap = 10;
// The blur under the bars: a deviation of 10 points spreads what lies
// behind over 20 to 30 points, as the device's bars do, and its colours
// are saturated by 1.8 before the wash.
constexpr CGFloat kBarBlurDeviation = 10;
constexpr CGFloat kBarBlurSaturation = 1.8;
constexpr CGFloat kBlurredBarWash = 0.85;
}  // namespace

UIToolbar::UIToolbar(CGRect frame) : UIView(frame) { setOpaque(false); }

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) {
    // Only views still inside this bar are taken out, so a view that has since moved to another
    // parent stays there.
    for (auto& view : itemViews_)
        if (view->superview() == this) view->removeFromSuperview();
    itemViews_.clear();
    items_ = std::move(items);
    // Items whose view() is null are kept in items_ but add no subview.
    for (auto& item : items_)
        if (auto view = item->view()) {
            itemViews_.push_back(view);
            addSubview(view);
        }
    setNeedsLayout();
}

void UIToolbar::setBarStyle(UIBarStyle style) {
    barStyle_ = style;
    updateBackdrop();
    setNeedsDisplay();
}

void UIToolbar::setBarTintColor(std::optional<UIColor> color) {
    barTintColor_ = color;
    updateBackdrop();
    setNeedsDisplay();
}

void UIToolbar::setTranslucent(bool translucent) {
    translucent_ = translucent;
    updateBackdrop();
    setNeedsDisplay();
}

CGSize UIToolbar::sizeThatFits(CGSize size) const {
    // A width of zero or less keeps the bar's current width; the height is always the navigation
    // bar height.
    return {size.width > 0 ? size.width : bounds().size.width, SWInterfaceMetrics::navigationBarHeight()};
}

void UIToolbar::updateBackdrop() {
    SWSetBarBackdrop(*this, SWBarFillColor(SWShownBarStyle(*this, barStyle_), barTintColor_, translucent_));
}

void UIToolbar::layoutSubviews() {
    updateBackdrop();
    // The items keep above the bottom safe area the bar may reach over,
    // and out of the side safe area of a turned phone.
    CGRect b = bounds();
    const UIEdgeInsets safe = safeAreaInsets();
    b.size.height = std::max(0.0, b.size.height - safe.bottom);
    b.size.width = std::max(0.0, b.size.width - safe.left - safe.right);
    // The natural widths first; what is left goes to the flexible spaces.
    std::vector<CGFloat> widths;
    CGFloat used = 0;
    int flexible = 0;
    for (auto& item : items_) {
        CGFloat w = 0;
        // Flexible spaces take no width here and share the spare width later. Fixed spaces use
        // their set width. A custom view keeps its frame width and other views size to fit, but a
        // positive item width overrides both.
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
    // For example, with items [A, flexible, B, C] only B and C are neighbours that are not spaces,
    // so there is 1 gap. On a 320-point bar with A, B and C each 30 wide, spare is 320 - 32 - 90 -
    // 10 = 188, all of which goes to the flexible space.
    for (size_t i = 0; i + 1 < items_.size(); ++i)
        if (!items_[i]->isSpace() && !items_[i + 1]->isSpace()) ++gaps;
    CGFloat spare = std::max(0.0, b.size.width - 2 * kMargin - used - gaps * kGap);
    CGFloat x = safe.left + kMargin;
    for (size_t i = 0; i < items_.size(); ++i) {
        auto& item = items_[i];
        // The division only happens for a flexible item, so flexible is at least 1 there.
        CGFloat w = item->systemItem() == UIBarButtonSystemItemFlexibleSpace ? spare / flexible : widths[i];
        if (auto view = item->view()) {
            // A custom view keeps its own height, capped at the bar's height, and a zero height
            // fills the bar. Other views take the bar-button height. Every view is centred
            // vertically, and only x and y are rounded.
            CGFloat h = item->customView() ? std::min(view->frame().size.height, b.size.height) : SWInterfaceMetrics::barButtonHeight();
            if (item->customView() && h <= 0) h = b.size.height;
            view->setFrame(CGRectMake(std::round(x), std::round((b.size.height - h) / 2), w, h));
        }
        x += w;
        // This adds the gap under the same rule used when counting gaps, so the row spends exactly
        // the width that spare assumed.
        if (i + 1 < items_.size() && !item->isSpace() && !items_[i + 1]->isSpace()) x += kGap;
    }
}

UIColor SWBarFillColor(UIBarStyle style, const std::optional<UIColor>& barTint, bool translucent) {
    // A tint always wins. Otherwise the fill is near-black for the black style and near-white for
    // any other. Only an untinted translucent bar becomes see-through.
    UIColor fill = barTint.value_or(style == UIBarStyleBlack ? UIColor(0.09, 1) : UIColor(0.97, 1));
    // Over the blur a lighter wash lets the backdrop's colour through.
    if (translucent && !barTint) fill = fill.colorWithAlphaComponent(SWDrawsOlderLook() ? 0.92 : kBlurredBarWash);
    return fill;
}

UIBarStyle SWShownBarStyle(const UIView& bar, UIBarStyle style) {
    // Only the default style is remapped, and only when the view's look is dark.
    return style == UIBarStyleDefault && SWLookOfView(bar) == SWLook::Dark ? UIBarStyleBlack : style;
}

void SWSetBarBackdrop(UIView& bar, const UIColor& fill) {
    // A blur is set only for a partly see-through fill on the newer look. A fill of alpha 0 or 1
    // resets the radius to 0 and the saturation to 1.
    const bool blurred = !SWDrawsOlderLook() && fill.alpha() > 0 && fill.alpha() < 1;
    CALayer* layer = bar.layer();
    const CGFloat radius = blurred ? kBarBlurDeviation : 0, saturation = blurred ? kBarBlurSaturation : 1;
    // Only a change marks the layer, so that layout can ask every pass.
    if (layer->backdropBlurRadius() != radius) layer->setBackdropBlurRadius(radius);
    if (layer->backdropSaturation() != saturation) layer->setBackdropSaturation(saturation);
}

namespace {

UIColor scaled(const UIColor& colour, CGFloat factor, CGFloat alpha) {
    return UIColor(colour.red() * factor, colour.green() * factor, colour.blue() * factor, alpha);
}

}  // namespace

void SWDrawOlderBarGround(CGRect rect, UIBarStyle style, const std::optional<UIColor>& barTint, bool lineOnTop) {
    // Any style other than the default draws black, and only the untinted black-translucent style
    // is see-through.
    const bool black = style != UIBarStyleDefault;
    const CGFloat alpha = style == UIBarStyleBlackTranslucent && !barTint ? 0.75 : 1;
    auto ground = UIBezierPath::bezierPathWithRect(rect);
    const CGFloat top = rect.origin.y, bottom = CGRectGetMaxY(rect);
    if (barTint)
        SWFillWithVerticalGradient(ground, top, bottom, {{0, *barTint}, {1, scaled(*barTint, 0.7, 1)}});
    else if (black)
        SWFillWithVerticalGradient(ground, top, bottom, {{0, UIColor(0.25, alpha)}, {1, UIColor(0.02, alpha)}});
    else
        SWFillWithVerticalGradient(ground, top, bottom,
                                   {{0, UIColor(0.69, 0.75, 0.82, 1)}, {1, UIColor(0.43, 0.52, 0.63, 1)}});
    // A light line inside the top edge and a dark one along the outer edge.
    UIColor(1, black ? 0.2 : 0.45).setFill();
    // With lineOnTop the light line sits one point below the top and the dark line on the top row;
    // otherwise the light line is on the top row and the dark line on the bottom row.
    UIRectFillUsingBlendMode(CGRectMake(rect.origin.x, top + (lineOnTop ? 1 : 0), rect.size.width, 1), kCGBlendModeNormal);
    UIColor(0, 0.5).setFill();
    UIRectFillUsingBlendMode(CGRectMake(rect.origin.x, lineOnTop ? top : bottom - 1, rect.size.width, 1), kCGBlendModeNormal);
}

UIColor SWOlderBarItemColour(UIBarStyle style, const std::optional<UIColor>& barTint) {
    // Tinted items are the tint darkened to 85 percent; untinted ones are blue grey on the default
    // style and near-black on any other.
    if (barTint) return scaled(*barTint, 0.85, 1);
    return style == UIBarStyleDefault ? UIColor(0.36, 0.45, 0.58, 1) : UIColor(0.1, 1);
}

void UIToolbar::drawRect(CGRect) {
    // A clear bar tint draws nothing.
    if (barTintColor_ && barTintColor_->alpha() == 0) return;
    if (SWDrawsOlderLook()) {
        SWDrawOlderBarGround(bounds(), barStyle_, barTintColor_, true);
        return;
    }
    const UIBarStyle style = SWShownBarStyle(*this, barStyle_);
    SWBarFillColor(style, barTintColor_, translucent_).setFill();
    UIRectFillUsingBlendMode(bounds(), kCGBlendModeNormal);
    // A half-point hairline along the top is darker on black bars.
    UIColor(0, style == UIBarStyleBlack ? 0.6 : 0.3).setFill();
    UIRectFillUsingBlendMode(CGRectMake(0, 0, bounds().size.width, 0.5), kCGBlendModeNormal);
}
