// Converting points and rectangles between views, and finding the view
// under a point.
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"

CGAffineTransform UIView::transformToSuperview() const {
    // From the view's bounds coordinates to its superview's: move the
    // bounds' origin to the corner, the anchor to the origin, apply the
    // transform, then move the anchor to the position.
    const CALayer& l = *layer_;
    CGRect b = l.bounds();
    CGAffineTransform t = CGAffineTransformMakeTranslation(-b.origin.x - l.anchorPoint().x * b.size.width,
                                                           -b.origin.y - l.anchorPoint().y * b.size.height);
    t = CGAffineTransformConcat(t, l.affineTransform());
    return CGAffineTransformConcat(t, CGAffineTransformMakeTranslation(l.position().x, l.position().y));
}

// To the space the tree's root sits in: for a window, the screen.
CGAffineTransform UIView::transformToScreen() const {
    CGAffineTransform t = CGAffineTransformIdentity;
    for (const UIView* v = this; v; v = v->superview_) t = CGAffineTransformConcat(t, v->transformToSuperview());
    return t;
}

namespace {

const UIView* target(const UIView* self, const UIView* view) {
    if (view) return view;
    if (auto* w = self->window()) return w;
    const UIView* root = self;
    while (root->superview()) root = root->superview();
    return root;
}

}  // namespace

CGPoint UIView::convertPointToView(CGPoint point, const UIView* view) const {
    const UIView* to = target(this, view);
    CGPoint screen = CGPointApplyAffineTransform(point, transformToScreen());
    return CGPointApplyAffineTransform(screen, CGAffineTransformInvert(to->transformToScreen()));
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* view) const {
    const UIView* from = target(this, view);
    return from->convertPointToView(point, this);
}

CGRect UIView::convertRectToView(CGRect rect, const UIView* view) const {
    const UIView* to = target(this, view);
    CGAffineTransform t = CGAffineTransformConcat(transformToScreen(), CGAffineTransformInvert(to->transformToScreen()));
    return CGRectApplyAffineTransform(rect, t);
}

CGRect UIView::convertRectFromView(CGRect rect, const UIView* view) const {
    const UIView* from = target(this, view);
    return from->convertRectToView(rect, this);
}

bool UIView::pointInside(CGPoint point, UIEvent* event) const { return CGRectContainsPoint(bounds(), point); }

UIView* UIView::hitTest(CGPoint point, UIEvent* event) {
    if (!userInteractionEnabled_ || isHidden() || alpha() <= 0.01) return nullptr;
    if (!pointInside(point, event)) return nullptr;
    // The topmost subview first.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        const auto& child = *it;
        CGPoint inChild = CGPointApplyAffineTransform(point, CGAffineTransformInvert(child->transformToSuperview()));
        if (UIView* hit = child->hitTest(inChild, event)) return hit;
    }
    return this;
}
