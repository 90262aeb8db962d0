// Layout: asking for it, running it top down, fitting sizes, and
// autoresizing subviews when a view's size changes.
#include <cmath>

#include "UIKit/UIView.h"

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
