// Layout: asking for it, running it top down, fitting sizes, and
// autoresizing subviews when a view's size changes.
#include <cmath>

#include <algorithm>

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/SWInterfaceMetrics.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

void UIView::setNeedsLayout() { layer_->setNeedsLayout(); }

void UIView::layoutIfNeeded() { layer_->layoutIfNeeded(); }

void UIView::layoutSublayersOfLayer(CALayer& layer) {
    auto self = retainSelf();
    layoutSubviews();
}

CGSize UIView::sizeThatFits(CGSize size) const { return bounds().size; }

void UIView::sizeToFit() {
    CGSize size = sizeThatFits(bounds().size);
    CGRect f = frame();
    setFrame(CGRect{f.origin, size});
}

void UIView::resizeSubviewsWithOldSize(CGSize oldSize) {
    CGSize newSize = bounds().size;
    auto children = subviews_;
    for (const auto& child : children) child->autoresizeWithOldSuperviewSize(oldSize, newSize);
}

namespace {

// One axis of autoresizing: the flexible parts among the leading margin,
// the size and the trailing margin share the change in proportion to their
// current lengths (equally when those are all zero).
void resizeAxis(CGFloat& origin, CGFloat& length, bool flexibleLead, bool flexibleSize, bool flexibleTrail,
                CGFloat oldSuper, CGFloat newSuper) {
    CGFloat delta = newSuper - oldSuper;
    if (delta == 0) return;
    CGFloat lead = origin, trail = oldSuper - origin - length;
    int count = flexibleLead + flexibleSize + flexibleTrail;
    if (count == 0) return;
    CGFloat total = (flexibleLead ? lead : 0) + (flexibleSize ? length : 0) + (flexibleTrail ? trail : 0);
    auto share = [&](CGFloat part) { return total != 0 ? delta * part / total : delta / count; };
    CGFloat leadGrowth = flexibleLead ? share(lead) : 0;
    CGFloat sizeGrowth = flexibleSize ? share(length) : 0;
    origin += leadGrowth;
    length = std::max(0.0, length + sizeGrowth);
}

}  // namespace

void UIView::autoresizeWithOldSuperviewSize(CGSize oldSize, CGSize newSize) {
    unsigned m = autoresizingMask_;
    if (m == UIViewAutoresizingNone) return;
    // A transformed view is resized through its centre and bounds, so that
    // the transform stays as it is.
    CGRect f = frame();
    CGRect before = f;
    resizeAxis(f.origin.x, f.size.width, m & UIViewAutoresizingFlexibleLeftMargin, m & UIViewAutoresizingFlexibleWidth,
               m & UIViewAutoresizingFlexibleRightMargin, oldSize.width, newSize.width);
    resizeAxis(f.origin.y, f.size.height, m & UIViewAutoresizingFlexibleTopMargin, m & UIViewAutoresizingFlexibleHeight,
               m & UIViewAutoresizingFlexibleBottomMargin, oldSize.height, newSize.height);
    if (f == before) return;
    if (CGAffineTransformIsIdentity(transform())) {
        setFrame(f);
    } else {
        CGRect b = bounds();
        setCenter({center().x + CGRectGetMidX(f) - CGRectGetMidX(before), center().y + CGRectGetMidY(f) - CGRectGetMidY(before)});
        setBounds({b.origin, {b.size.width + f.size.width - before.size.width, b.size.height + f.size.height - before.size.height}});
    }
}

bool UIView::respondsToSafeAreaInsets() { return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_11_0; }

void UIView::setControllerSafeAreaInsets(UIEdgeInsets insets) {
    if (insets == controllerSafeAreaInsets_) return;
    controllerSafeAreaInsets_ = insets;
    setNeedsLayout();
}

UIEdgeInsets UIView::safeAreaInsets() const {
    UIEdgeInsets insets{};
    if (superview_) {
        // What the superview keeps free, seen from this view's frame.
        UIEdgeInsets outer = superview_->safeAreaInsets();
        CGRect safe = UIEdgeInsetsInsetRect(superview_->bounds(), outer);
        CGRect mine = convertRectToView(bounds(), superview_);
        insets.top = std::clamp(CGRectGetMinY(safe) - CGRectGetMinY(mine), 0.0, mine.size.height);
        insets.left = std::clamp(CGRectGetMinX(safe) - CGRectGetMinX(mine), 0.0, mine.size.width);
        insets.bottom = std::clamp(CGRectGetMaxY(mine) - CGRectGetMaxY(safe), 0.0, mine.size.height);
        insets.right = std::clamp(CGRectGetMaxX(mine) - CGRectGetMaxX(safe), 0.0, mine.size.width);
    } else if (dynamic_cast<const UIWindow*>(this)) {
        // A window is covered by the status bar along its top, and on the
        // phones with the sensor housing keeps the screen's edges free.
        insets = SWInterfaceMetrics::screenSafeAreaInsets();
        insets.top = std::max(insets.top, UIApplication::sharedApplication().statusBarFrame().size.height);
    }
    const UIEdgeInsets& own = controllerSafeAreaInsets_;
    return {std::max(insets.top, own.top), std::max(insets.left, own.left), std::max(insets.bottom, own.bottom),
            std::max(insets.right, own.right)};
}
