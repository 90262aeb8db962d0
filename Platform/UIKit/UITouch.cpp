/*
 * Converts the stored window-coordinate points into a view's coordinates; with no window, or a
 * null view, the stored point is returned unchanged.
 */
#include "UIKit/UITouch.h"

#include "UIKit/UIWindow.h"

CGPoint UITouch::locationInView(const UIView* view) const {
    if (!window_) return location_;
    return view ? view->convertPointFromView(location_, window_) : location_;
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    if (!window_) return previous_;
    return view ? view->convertPointFromView(previous_, window_) : previous_;
}
