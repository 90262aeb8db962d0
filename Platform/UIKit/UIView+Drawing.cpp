// Drawing a view's own content.
#include "UIKit/UIView.h"

void UIView::setNeedsDisplay() { layer_->setNeedsDisplay(); }

void UIView::drawLayerInContext(CALayer& layer, CGContextRef context) {
    // drawRect may change the tree (a label that sizes itself); keep the
    // view alive through it.
    auto self = retainSelf();
    drawRect(layer.bounds());
}
