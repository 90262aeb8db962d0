// Drawing a view's own content.
#include "UIKit/UIView.h"

#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UIScreen.h"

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

bool UIView::respondsToSnapshotViewAfterScreenUpdates() {
    return NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0;
}

std::shared_ptr<UIView> UIView::snapshotViewAfterScreenUpdates(bool afterUpdates) {
    auto self = retainSelf();
    if (afterUpdates) layoutIfNeeded();
    CGSize size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return nullptr;
    UIGraphicsBeginImageContextWithOptions(size, false, UIScreen::mainScreen().scale());
    // The picture is taken whether or not the view is hidden, as the
    // platform's is: a snapshot shows the view's tree.
    layer()->renderInContext(UIGraphicsGetCurrentContext(), true);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto snapshot = std::make_shared<UIImageView>(image);
    snapshot->setFrame(CGRectMake(0, 0, size.width, size.height));
    snapshot->setUserInteractionEnabled(false);
    return snapshot;
}
