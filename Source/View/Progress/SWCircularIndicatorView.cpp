#include "View/Progress/SWCircularIndicatorView.h"

#include "QuartzCore/CATransaction.h"

SWCircularIndicatorView::SWCircularIndicatorView(CGRect frame) : SWCircularShapeView(frame) {
    // civ_initialize
    fillView_ = std::make_shared<SWCircularShapeView>();
    addSubview(fillView_);
    setTrackColor(UIColor::blackColor().colorWithAlphaComponent(0.3));
    setTrackWidth(12);
    setFillColor(UIColor::colorWithRed(36 / 255.0, 205 / 255.0, 254 / 255.0, 1));
    setFillWidth(8);
}

void SWCircularIndicatorView::setTrackColor(std::optional<UIColor> color) { shapeLayer()->setStrokeColor(color); }

void SWCircularIndicatorView::setTrackWidth(CGFloat width) {
    shapeLayer()->setLineWidth(width);
    setNeedsLayout();
}

void SWCircularIndicatorView::setFillColor(std::optional<UIColor> color) { fillLayer()->setStrokeColor(color); }

void SWCircularIndicatorView::setFillWidth(CGFloat width) {
    fillLayer()->setLineWidth(width);
    setNeedsLayout();
}

void SWCircularIndicatorView::layoutSubviews() {
    SWCircularShapeView::layoutSubviews();
    CATransaction::begin();
    CATransaction::setDisableActions(true);
    // The fill ring is smaller by the difference of the widths, so its centre
    // line falls on the track's.
    CGSize size = bounds().size;
    CGFloat inset = trackWidth() - fillWidth();
    fillView_->setBounds(CGRectMake(0, 0, size.width - inset, size.height - inset));
    fillView_->setCenter(superview() ? convertPointFromView(center(), superview())
                                     : CGPointMake(CGRectGetMidX(bounds()), CGRectGetMidY(bounds())));
    CATransaction::commit();
}
