#pragma once
// Images as UIKit hands them around: pixels (a CGImage), a scale (pixels per
// point) and an orientation; the size is in points. Images never change once
// made, so they are shared: std::shared_ptr<UIImage>, nullptr standing for
// nil.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CoreGraphics/CGContext.h"
#include "CoreGraphics/CGGeometry.h"
#include "CoreGraphics/CGImage.h"

// How the pixels are turned for display, with UIKit's values.
enum UIImageOrientation : int {
    UIImageOrientationUp,
    UIImageOrientationDown,           // 180 degrees
    UIImageOrientationLeft,           // 90 degrees counter-clockwise
    UIImageOrientationRight,          // 90 degrees clockwise
    UIImageOrientationUpMirrored,     // flipped horizontally
    UIImageOrientationDownMirrored,   // flipped vertically
    UIImageOrientationLeftMirrored,   // transposed
    UIImageOrientationRightMirrored,  // transposed the other way
};

class UIImage {
public:
    UIImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation);

    // nullptr when there is no image.
    static std::shared_ptr<UIImage> imageWithCGImage(CGImageRef image, CGFloat scale = 1,
                                                     UIImageOrientation orientation = UIImageOrientationUp);
    // PNG or JPEG data; nullptr for anything else.
    static std::shared_ptr<UIImage> imageWithData(std::string_view data, CGFloat scale = 1);
    // A file; "@2x" or "@3x" at the end of its name gives the scale.
    static std::shared_ptr<UIImage> imageWithContentsOfFile(const std::string& path);
    // A PNG resource of the main bundle (or of the given bundle folder) by
    // name, with or without extension: the variant for the screen's scale
    // ("Name@2x.png") and the device's idiom ("~iphone", "~ipad") is
    // preferred, then the other scales. Decoded once: later asks for the
    // name (same bundle, scale and idiom) share that image, from any thread.
    static std::shared_ptr<UIImage> imageNamed(const std::string& name);
    static std::shared_ptr<UIImage> imageNamed(const std::string& name, const std::string& bundlePath);

    CGSize size() const;
    CGFloat scale() const { return scale_; }
    UIImageOrientation imageOrientation() const { return orientation_; }
    const CGImageRef& CGImage() const { return image_; }

    // Drawing into the current context (nothing without one): at the size,
    // stretched into the rectangle, or in a blend mode at an alpha.
    void drawAtPoint(CGPoint point) const;
    void drawInRect(CGRect rect) const;
    void drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const;

    // The platform's private application-icon calls. Whether the running
    // system offers a call is asked by its selector.
    static bool respondsToSelector(const std::string& selector);
    static std::shared_ptr<UIImage> _applicationIconImageForBundleIdentifier(const std::string& bundleIdentifier,
                                                                             int format, CGFloat scale);
    static std::shared_ptr<UIImage> _applicationIconImageForBundleIdentifier(
        const std::string& bundleIdentifier, const std::optional<std::string>& roleIdentifier, int format,
        CGFloat scale);

private:
    CGImageRef image_;
    CGFloat scale_;
    UIImageOrientation orientation_;
};

// The PNG data of the image; nullopt for no image.
std::optional<std::string> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image);
