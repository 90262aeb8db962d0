/*
 * Shows one of two shared images, chosen afresh at each draw, placed within the bounds by
 * placeImage. The setters only store state and ask for a redraw; the views start non-opaque and
 * ignoring touches.
 */
#include "UIKit/UIImageView.h"

#include <algorithm>

UIImageView::UIImageView(CGRect frame) : UIView(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIImageView(CGRect{CGPointZero, image ? image->size() : CGSizeZero}) {
    image_ = std::move(image);
}

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
    // Compares pointers, not pixels: setting the same shared image again asks for no redraw.
    if (image == image_) return;
    image_ = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlightedImage(std::shared_ptr<UIImage> image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void UIImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

CGSize UIImageView::sizeThatFits(CGSize) const { return image_ ? image_->size() : CGSizeZero; }

CGRect UIImageView::placeImage(CGSize s, CGRect b, UIViewContentMode mode) {
    CGFloat w = b.size.width, h = b.size.height;
    switch (mode) {
        case UIViewContentModeScaleToFill:
        case UIViewContentModeRedraw: return b;
        case UIViewContentModeScaleAspectFit:
        case UIViewContentModeScaleAspectFill: {
            // An empty image size returns the bounds, avoiding a division by zero.
            if (s.width <= 0 || s.height <= 0) return b;
            CGFloat fx = w / s.width, fy = h / s.height;
            // A 100 by 50 image in 200 by 200 bounds: fx 2, fy 4; fit uses 2 and gives 200 by 100
            // at y 50, fill uses 4 and gives 400 by 200 at x -100.
            CGFloat f = mode == UIViewContentModeScaleAspectFit ? std::min(fx, fy) : std::max(fx, fy);
            CGSize t{s.width * f, s.height * f};
            return CGRectMake(b.origin.x + (w - t.width) / 2, b.origin.y + (h - t.height) / 2, t.width, t.height);
        }
        default: break;
    }
    // Centred at its own size by default; the cases below move one or both coordinates to an edge,
    // and any other mode stays centred.
    CGFloat x = b.origin.x + (w - s.width) / 2, y = b.origin.y + (h - s.height) / 2;
    switch (mode) {
        case UIViewContentModeTop: y = b.origin.y; break;
        case UIViewContentModeBottom: y = b.origin.y + h - s.height; break;
        case UIViewContentModeLeft: x = b.origin.x; break;
        case UIViewContentModeRight: x = b.origin.x + w - s.width; break;
        case UIViewContentModeTopLeft: x = b.origin.x, y = b.origin.y; break;
        case UIViewContentModeTopRight: x = b.origin.x + w - s.width, y = b.origin.y; break;
        case UIViewContentModeBottomLeft: x = b.origin.x, y = b.origin.y + h - s.height; break;
        case UIViewContentModeBottomRight: x = b.origin.x + w - s.width, y = b.origin.y + h - s.height; break;
        default: break;
    }
    return CGRectMake(x, y, s.width, s.height);
}

void UIImageView::drawRect(CGRect) {
    // The highlighted image is used only while highlighted and when set; otherwise the normal one.
    const auto& shown = highlighted_ && highlightedImage_ ? highlightedImage_ : image_;
    if (!shown) return;
    shown->drawInRect(placeImage(shown->size(), bounds(), contentMode()));
}
