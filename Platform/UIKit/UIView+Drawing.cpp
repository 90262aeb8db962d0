// Drawing a view's own content.
#include "UIKit/UIView.h"

#include "UIKit/UIGraphics.h"

void UIView::setNeedsDisplay() { layer_->setNeedsDisplay(); }

void UIView::drawLayerInContext(CALayer& layer, CGContextRef context) {
    // drawRect may change the tree (a label that sizes itself); keep the
    // view alive through it.
    auto self = retainSelf();
    // The layer draws into the context; drawRect draws into UIKit's current
    // one.
    UIGraphicsPushContext(context);
    drawRect(layer.bounds());
    UIGraphicsPopContext();
}
