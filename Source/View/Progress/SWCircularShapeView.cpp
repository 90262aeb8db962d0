#include "View/Progress/SWCircularShapeView.h"

SWCircularShapeView::SWCircularShapeView(CGRect frame) : UIView(frame, SWCircularShapeLayer::layer()) {
    shapeLayer()->drawPath();
}

void SWCircularShapeView::layoutSubviews() {
    UIView::layoutSubviews();
    shapeLayer()->drawPath();
}
