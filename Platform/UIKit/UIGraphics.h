#pragma once
// UIKit's image contexts: a stack of drawing contexts per thread. Drawing
// calls of UIImage, UIColor and UIBezierPath go to the top one.

#include <memory>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGeometry.h"

class UIImage;

// Pushes a new image context of the size in points. An opaque context has no
// alpha; a scale of 0 means the main screen's scale. When no context can be
// made (an empty or too large size) the current context is null until the
// matching end, and no image comes out of it.
void UIGraphicsBeginImageContextWithOptions(CGSize size, bool opaque, CGFloat scale);
// The same, not opaque, at scale 1.
void UIGraphicsBeginImageContext(CGSize size);
// The top context of this thread, or nullptr.
CGContextRef UIGraphicsGetCurrentContext();
// What the top image context holds now, at its scale; nullptr without one.
std::shared_ptr<UIImage> UIGraphicsGetImageFromCurrentImageContext();
// Makes a context that someone else owns (a view's drawing) the current one
// until the matching pop; a pop never removes an image context.
void UIGraphicsPushContext(CGContextRef context);
void UIGraphicsPopContext();
void UIGraphicsEndImageContext();

// Fills the rectangle with the current fill colour, replacing what was there
// (or in the given blend mode).
void UIRectFill(CGRect rect);
void UIRectFillUsingBlendMode(CGRect rect, CGBlendMode blendMode);
