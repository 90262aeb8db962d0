#pragma once
// Toolbars: a bar of bar-button items laid out from left to right, the
// flexible spaces sharing what is left over. The bar draws the platform's
// light (or black) translucent background with a hairline along its top,
// unless given a tint or made clear; below iOS 7 the older glossy ground.

#include <memory>
#include <optional>
#include <vector>

#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIView.h"

enum UIBarStyle : int {
    UIBarStyleDefault = 0,
    UIBarStyleBlack = 1,
    UIBarStyleBlackTranslucent = 2,  // the older systems' name for black, see-through
};

// The fill of the iOS 7 bars (toolbars, navigation bars, tab bars): the
// tint, else light or black by style, a little see-through when
// translucent and not tinted.
UIColor SWBarFillColor(UIBarStyle style, const std::optional<UIColor>& barTint, bool translucent);
// The style a bar is drawn in: from iOS 13 the default style follows the
// interface style, so a bar in the dark style is drawn black; any other
// style is drawn as set.
UIBarStyle SWShownBarStyle(const UIView& bar, UIBarStyle style);
// From iOS 7 a bar whose fill is see-through blurs and saturates what lies
// behind it (the view's layer backdrop), so that only soft colour shows
// through; an opaque or clear fill, and the older bars, blur nothing.
void SWSetBarBackdrop(UIView& bar, const UIColor& fill);
// The older bars' glossy ground (below iOS 7): a gradient from light to
// dark, blue grey by default, black for the black styles (see-through for
// the translucent one), else from the tint down; a light line inside the
// top edge, and a dark line along the bottom edge (the top one on
// toolbars).
void SWDrawOlderBarGround(CGRect rect, UIBarStyle style, const std::optional<UIColor>& barTint, bool lineOnTop);
// The colour the older bars' bordered items and back button are made of on
// a bar of that style and tint.
UIColor SWOlderBarItemColour(UIBarStyle style, const std::optional<UIColor>& barTint);

class UIToolbar : public UIView {
public:
    explicit UIToolbar(CGRect frame = CGRectZero);

    const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated = false);
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style);
    const std::optional<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<UIColor> color);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent);

    CGSize sizeThatFits(CGSize size) const override;
    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    void updateBackdrop();

    std::vector<std::shared_ptr<UIBarButtonItem>> items_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    std::optional<UIColor> barTintColor_;
    bool translucent_ = true;
};
