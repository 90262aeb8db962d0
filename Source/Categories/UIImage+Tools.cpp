/*
 * Image helpers, most of which draw through drawImage: it opens a bitmap context of a size and
 * scale, runs a drawing lambda on it and takes the picture before closing the context. Helpers
 * that make a new size pass scale 0 (the main screen's) or the screen's scale itself, while tint,
 * lighten and overlay pass the image's own scale. The masked resize makes two passes: the cut
 * image, then, for a border, its tinted silhouette behind it.
 */
#include "Categories/UIImage+Tools.h"

#include <cmath>

#include "CoreGraphics/CGImageSource.h"
#include "Foundation/NSException.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIScreen.h"

namespace UIImageTools {

namespace {

CGRect rectOfSize(CGSize size) { return CGRect{CGPointZero, size}; }

// What is drawn between begin and end becomes the image.
template <class Draw>
std::shared_ptr<UIImage> drawImage(CGSize size, CGFloat scale, Draw draw) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    std::shared_ptr<UIImage> image;
    // Without a context, as for an empty size, nothing is drawn and nil comes back; the context is
    // ended below either way to balance the begin.
    if (CGContextRef context = UIGraphicsGetCurrentContext()) {
        draw(context);
        image = UIGraphicsGetImageFromCurrentImageContext();
    }
    UIGraphicsEndImageContext();
    return image;
}

// The exception's reason names the condition, e.g. "Invalid parameter not satisfying: mask".
[[noreturn]] void invalidParameter(const char* condition) {
    throw NSException(NSInternalInconsistencyException, std::string("Invalid parameter not satisfying: ") + condition);
}

}  // namespace

std::shared_ptr<UIImage> imageWithSize(CGSize size, const UIColor& color) {
    return drawImage(size, 0, [&](CGContextRef) {
        color.setFill();
        UIRectFill(rectOfSize(size));
    });
}

CGSize sizeOfImageAtPath(const std::string& path) {
    // Only the first image's properties are read; a key that is absent or holds no number gives 0
    // on that axis.
    auto properties = CGImageSourceCopyPropertiesAtIndex(CGImageSourceCreateWithURL(path), 0);
    if (!properties) return CGSizeZero;
    auto value = [&](const char* key) {
        const PlistValue* number = properties->objectForKey(key);
        return number ? number->numberValue().value_or(0) : 0.0;
    };
    return CGSize{value(kCGImagePropertyPixelWidth), value(kCGImagePropertyPixelHeight)};
}

std::shared_ptr<UIImage> addOverlay(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIImage>& overlay) {
    if (!image) return nullptr;
    // The result keeps the base image's size and scale. The overlay's origin is the base size less
    // its own, so a 20x20 overlay on a 60x60 image lands at (40, 40). A nil overlay gives a plain
    // copy.
    CGSize size = image->size();
    return drawImage(size, image->scale(), [&](CGContextRef) {
        image->drawInRect(rectOfSize(size));
        if (!overlay) return;
        CGSize own = overlay->size();
        overlay->drawInRect(CGRect{{size.width - own.width, size.height - own.height}, own});
    });
}

std::shared_ptr<UIImage> color(const std::shared_ptr<UIImage>& image, const std::optional<UIColor>& color) {
    // A fraction of 0 gives a flat tint with nothing of the image showing through.
    return UIImageTools::color(image, color, 0);
}

std::shared_ptr<UIImage> color(const std::shared_ptr<UIImage>& image, const std::optional<UIColor>& color,
                               CGFloat fraction) {
    if (!image) return nullptr;
    if (!color) return image;
    CGRect rect = rectOfSize(image->size());
    return drawImage(rect.size, image->scale(), [&](CGContextRef) {
        color->setFill();
        UIRectFill(rect);
        // The colour keeps only the image's shape ...
        image->drawInRect(rect, kCGBlendModeDestinationIn, 1);
        // ... and the image itself shows through by the fraction.
        if (fraction > 0) image->drawInRect(rect, kCGBlendModeSourceAtop, fraction);
    });
}

std::shared_ptr<UIImage> crop(const std::shared_ptr<UIImage>& image, CGRect rect) {
    if (!image) return nullptr;
    CGFloat scale = image->scale();
    // Cropping a CGImage works in pixels, so the point rectangle is scaled up: at scale 2, (10,
    // 10, 20, 20) becomes (20, 20, 40, 40). At scale 1 or below it is used as given.
    if (scale > 1) {
        rect = CGRectMake(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale, rect.size.height * scale);
    }
    return UIImage::imageWithCGImage(CGImageCreateWithImageInRect(image->CGImage(), rect), scale,
                                     image->imageOrientation());
}

std::shared_ptr<UIImage> lighten(const std::shared_ptr<UIImage>& image, CGFloat level) {
    if (!image) return nullptr;
    CGRect rect = rectOfSize(image->size());
    return drawImage(rect.size, image->scale(), [&](CGContextRef) {
        image->drawInRect(rect);
        UIColor::colorWithRed(level, level, level, 1).setFill();
        // Screen blending gives 1 - (1 - c)(1 - level) per channel, so level 0 leaves the image as
        // it is and 1 turns it white; c 0.5 with level 0.5 gives 0.75.
        UIRectFillUsingBlendMode(rect, kCGBlendModeScreen);
    });
}

std::shared_ptr<UIImage> resize(const std::shared_ptr<UIImage>& image, CGSize size) {
    if (!image) return nullptr;
    return drawImage(size, 0, [&](CGContextRef context) {
        CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
        image->drawInRect(rectOfSize(size));
    });
}

std::shared_ptr<UIImage> resize(const std::shared_ptr<UIImage>& image, CGSize size, CGFloat cornerRadius,
                                CGFloat borderSize, const std::optional<UIColor>& borderColor) {
    if (!image) return nullptr;
    // The nil check comes first, so a nil image gives nil even with a radius of 0.
    if (cornerRadius == 0) invalidParameter("radius");
    CGRect rect = rectOfSize(size);
    // Cut to a rounded shape, a picture without an alpha channel takes
    // cairo's slow way (opaque, it replaces what lies under it, which a clip
    // turns into a blend of both on every line), some ten times the work of
    // the same pixels with an alpha channel: they are copied into one first.
    std::shared_ptr<UIImage> drawn = image;
    if (image->CGImage() && image->CGImage()->isOpaque()) {
        CGSize own = image->size();
        drawn = drawImage(own, image->scale(), [&](CGContextRef) { image->drawInRect(rectOfSize(own)); });
        // If the copy could not be drawn, the original is clipped instead.
        if (!drawn) drawn = image;
    }
    return drawImage(size, 0, [&](CGContextRef context) {
        CGContextSetInterpolationQuality(context, kCGInterpolationHigh);
        UIBezierPath::bezierPathWithRoundedRect(rect, cornerRadius).addClip();
        drawn->drawInRect(rect);
        if (borderSize > 0 && borderColor) {
            // A layer's border lies inside its rounded edge.
            CGRect inner = CGRectMake(borderSize / 2, borderSize / 2, size.width - borderSize, size.height - borderSize);
            // The stroke is centred on its path, so the half-width inset keeps it inside the clip;
            // the radius shrinks by that half, never below 0. For 29x29, radius 6.525 and border
            // 0.5, the path is at (0.25, 0.25), 28.5x28.5, with radius 6.275.
            UIBezierPath border = UIBezierPath::bezierPathWithRoundedRect(inner, std::max(cornerRadius - borderSize / 2, 0.0));
            border.setLineWidth(borderSize);
            borderColor->setStroke();
            border.stroke();
        }
    });
}

std::shared_ptr<UIImage> resize(const std::shared_ptr<UIImage>& image, CGSize size,
                                const std::shared_ptr<UIImage>& mask, CGFloat borderSize,
                                const std::optional<UIColor>& borderColor) {
    if (!image) return nullptr;
    if (!mask) invalidParameter("mask");
    CGFloat scale = UIScreen::mainScreen().scale();
    CGRect rect = rectOfSize(size);
    auto masked = drawImage(size, scale, [&](CGContextRef) {
        image->drawInRect(rect);
        mask->drawInRect(rect, kCGBlendModeDestinationIn, 1);
    });
    // Written as !(b > 0), so a NaN border also counts as none and the cut image is returned.
    if (!masked || !(borderSize > 0) || !borderColor) return masked;

    // For size 100x100, scale 2 and border 3: grow is 6, the canvas is 106x106, offset is 3 and
    // start is 3 - 3 = 0. The silhouette fills the canvas and the image sits 3 points in.
    CGFloat grow = 4 * borderSize / scale;
    CGSize enlarged{size.width + grow, size.height + grow};
    CGFloat offset = std::round(borderSize);
    CGFloat start = offset - 2 * borderSize / scale;
    return drawImage(enlarged, scale, [&](CGContextRef) {
        // The silhouette is drawn first, stretched over the larger canvas, so the image drawn on
        // top leaves only its rim showing as the border.
        if (auto silhouette = color(masked, borderColor)) silhouette->drawInRect(CGRect{{start, start}, enlarged});
        CGSize own = masked->size();
        masked->drawInRect(CGRectMake(offset, offset, std::ceil(own.width), std::ceil(own.height)));
    });
}

}  // namespace UIImageTools
