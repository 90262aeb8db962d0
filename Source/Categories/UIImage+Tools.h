#pragma once
// Drawing helpers on images: filled, rendered, tinted, cropped, lightened,
// resized, rounded and masked images. Each draws into a context of its own,
// so they may run on any thread. Helpers that make an image of a new size
// draw at the main screen's scale; those that change an image at its own
// size keep its scale. A nil image (nullptr) gives nil.

#include <memory>
#include <optional>
#include <string>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGeometry.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"

namespace UIImageTools {

// An image of the size filled with the colour (not opaque, screen scale);
// nil for an empty size.
std::shared_ptr<UIImage> imageWithSize(CGSize size, const UIColor& color);

// The view's layer rendered into an image of its bounds' size, opaque when
// the view is, at the screen's scale; nil when no drawing context can be
// made (an empty view). The view gives bounds(), isOpaque() and a layer()
// that can renderInContext().
template <class View>
std::shared_ptr<UIImage> imageFromView(const View& view) {
    UIGraphicsBeginImageContextWithOptions(view.bounds().size, view.isOpaque(), 0);
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) {
        UIGraphicsEndImageContext();
        return nullptr;
    }
    view.layer()->renderInContext(context);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The pixel width and height that the image file's header gives, without
// decoding it; zero when the file is no image, 0 for a value it lacks.
CGSize sizeOfImageAtPath(const std::string& path);

// The image with the overlay drawn at the overlay's own size in its
// bottom-right corner.
std::shared_ptr<UIImage> addOverlay(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& overlay);

// The image's shape filled with the colour; with a fraction above 0 the
// untinted image shows through by that amount. No colour: the image itself.
std::shared_ptr<UIImage> color(const std::shared_ptr<UIImage>& image, const std::optional<UIColor>& color);
std::shared_ptr<UIImage> color(const std::shared_ptr<UIImage>& image, const std::optional<UIColor>& color,
                               CGFloat fraction);

// The part inside the rectangle (in points), with the image's scale and
// orientation; nil when the rectangle misses the image.
std::shared_ptr<UIImage> crop(const std::shared_ptr<UIImage>& image, CGRect rect);

// The image with an opaque gray of the level (0 black to 1 white) laid over
// it in screen blend mode.
std::shared_ptr<UIImage> lighten(const std::shared_ptr<UIImage>& image, CGFloat level);

// The image redrawn at the size with high interpolation quality.
std::shared_ptr<UIImage> resize(const std::shared_ptr<UIImage>& image, CGSize size);

// The image drawn at the size, clipped to a rectangle with the corner
// radius, with a border of the width and colour inside that edge (none
// without a colour). A radius of 0 is a programming error (NSException).
std::shared_ptr<UIImage> resize(const std::shared_ptr<UIImage>& image, CGSize size, CGFloat cornerRadius,
                                CGFloat borderSize, const std::optional<UIColor>& borderColor);

// The image drawn at the size and cut to the mask's shape (its alpha). With a
// border width b above 0 and a colour, the result grows by 4b/s points on
// each axis (s the screen's scale) and the colour fills the stretched shape
// behind it. A nil mask is a programming error (NSException).
std::shared_ptr<UIImage> resize(const std::shared_ptr<UIImage>& image, CGSize size,
                                const std::shared_ptr<UIImage>& mask, CGFloat borderSize,
                                const std::optional<UIColor>& borderColor);

}  // namespace UIImageTools
