/*
 * Builds shared UIImage objects from CGImages, encoded data, files and named bundle resources, and
 * draws them into the top UIGraphics context. Files and bundle resources are read and decoded
 * through imageWithData, which wraps the result through imageWithCGImage, so a failed decode comes
 * back as nullptr. Named lookups go through one process-wide cache keyed by bundle, name, screen
 * scale and idiom. Drawing sends pixels through the orientation matrix and then into the target
 * rectangle, and gives cairo the inverse as the pattern matrix.
 */
#include "UIKit/UIImage.h"

#include <cmath>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/SWFileRead.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"

namespace {

// The scale a file name gives: "Icon@2x.png", "Icon@3x~ipad.png".
CGFloat scaleFromFileName(const std::string& path) {
    // Strips folder and extension, then one trailing idiom suffix, before looking for "@Nx":
    // "/b/Icon@3x~ipad.png" becomes "Icon@3x~ipad", then "Icon@3x", which gives 3.
    std::string stem = NSStringPathAdditions::stringByDeletingPathExtension(NSStringPathAdditions::lastPathComponent(path));
    for (const char* idiom : {"~iphone", "~ipad"}) {
        std::string suffix = idiom;
        if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0) {
            stem.resize(stem.size() - suffix.size());
            break;
        }
    }
    // At least one character must come before the "@", so a bare "@2x" gives 1, and only 2 and 3
    // count: "Icon@4x" also gives 1.
    if (stem.size() > 3 && stem[stem.size() - 3] == '@' && stem.back() == 'x') {
        char digit = stem[stem.size() - 2];
        if (digit == '2' || digit == '3') return digit - '0';
    }
    return 1;
}

// Maps the pixel grid to the grid as displayed (pixel units).
cairo_matrix_t orientationMatrix(UIImageOrientation orientation, double w, double h) {
    // Each matrix sends the w by h pixel grid onto the displayed grid with its corner at the
    // origin (h by w for the sideways cases); for Left, pixel (x, y) goes to (y, w - x), so pixel
    // (w, 0) lands at (0, 0). Values outside the enum fall back to the identity.
    cairo_matrix_t m;
    switch (orientation) {
        case UIImageOrientationUp: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
        case UIImageOrientationDown: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
        case UIImageOrientationLeft: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;
        case UIImageOrientationRight: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;
        case UIImageOrientationUpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
        case UIImageOrientationDownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
        case UIImageOrientationLeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
        case UIImageOrientationRightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;
        default: cairo_matrix_init_identity(&m); break;
    }
    return m;
}

// These four orientations swap width and height; size() and drawInRect both rely on it.
bool turnsSideways(UIImageOrientation orientation) {
    return orientation == UIImageOrientationLeft || orientation == UIImageOrientationRight ||
           orientation == UIImageOrientationLeftMirrored || orientation == UIImageOrientationRightMirrored;
}

// Named images, decoded once and shared by everyone who asks for the name
// again (for the same bundle, scale and idiom). Names come from the code and
// its bundles, so there are few; should there ever be many, the cache starts
// over rather than grow.
class SWNamedImageCache {
public:
    static SWNamedImageCache& shared() {
        // Allocated once and never deleted, so the cache stays usable while other statics are
        // destroyed at exit.
        static SWNamedImageCache* cache = new SWNamedImageCache;
        return *cache;
    }
    std::shared_ptr<UIImage> find(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto it = images_.find(key);
        return it == images_.end() ? nullptr : it->second;
    }
    // The image kept under the key: the one given, or one another thread
    // kept first.
    std::shared_ptr<UIImage> keep(const std::string& key, std::shared_ptr<UIImage> image) {
        std::lock_guard lock(mutex_);
        // When two threads decode the same name at once, the second one's image is dropped and
        // both callers get the first.
        if (auto it = images_.find(key); it != images_.end()) return it->second;
        // A full cache is emptied whole rather than trimmed; images already handed out stay alive
        // through their own shared_ptr owners.
        if (images_.size() >= kMaximumImages) images_.clear();
        images_.emplace(key, image);
        return image;
    }

private:
    static constexpr size_t kMaximumImages = 512;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<UIImage>> images_;
};

}  // namespace

UIImage::UIImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation)
    : image_(std::move(image)), scale_(scale > 0 && std::isfinite(scale) ? scale : 1), orientation_(orientation) {}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation) {
    // Decoders and readers pass a null CGImageRef on failure; this turns it into nullptr rather
    // than an image without pixels.
    if (!image) return nullptr;
    return std::make_shared<UIImage>(std::move(image), scale, orientation);
}

std::shared_ptr<UIImage> UIImage::imageWithData(std::string_view data, CGFloat scale) {
    return imageWithCGImage(SWCGImageCreateWithData(data), scale);
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    auto data = SWReadRegularFile(path, kSWMaximumImageFileBytes);
    if (!data) return nullptr;
    return imageWithData(*data, scaleFromFileName(path));
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    return imageNamed(name, NSBundle::mainBundle().bundlePath());
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name, const std::string& bundlePath) {
    // A name with a slash is refused, so only one path component is ever joined to the bundle
    // path.
    if (name.empty() || name.find('/') != std::string::npos) return nullptr;
    std::string extension = NSStringPathAdditions::pathExtension(name);
    // "Icon" gives base "Icon" and extension "png"; "Icon.jpg" gives "Icon" and "jpg".
    std::string base = extension.empty() ? name : NSStringPathAdditions::stringByDeletingPathExtension(name);
    if (extension.empty()) extension = "png";

    int screenScale = static_cast<int>(std::lround(UIScreen::mainScreen().scale()));
    // The screen's scale is tried first, then the others from high to low: a 2x screen tries 2, 3,
    // 1.
    std::vector<int> scales{screenScale};
    for (int scale : {3, 2, 1}) {
        if (scale != screenScale) scales.push_back(scale);
    }
    const char* idiom = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad ? "~ipad" : "~iphone";
    // The NUL separators keep bundle, name and scale apart, so two different combinations cannot
    // run together into one key.
    const std::string key = bundlePath + '\0' + base + '.' + extension + '\0' + std::to_string(screenScale) + idiom;
    SWNamedImageCache& cache = SWNamedImageCache::shared();
    if (auto cached = cache.find(key)) return cached;
    for (int scale : scales) {
        for (const char* suffix : {idiom, ""}) {
            std::string file = base + (scale > 1 ? "@" + std::to_string(scale) + "x" : "") + suffix + "." + extension;
            auto data = SWReadRegularFile(NSStringPathAdditions::stringByAppendingPathComponent(bundlePath, file),
                                          kSWMaximumImageFileBytes);
            if (!data) continue;
            // Data that does not decode moves the search on to the next candidate.
            if (auto image = imageWithData(*data, scale)) return cache.keep(key, std::move(image));
        }
    }
    // A missing image is looked for again next time.
    return nullptr;
}

CGSize UIImage::size() const {
    // Pixels over scale gives points: 100 by 50 pixels at scale 2 is 50 by 25, or 25 by 50 when
    // turned sideways.
    double w = static_cast<double>(image_->width()) / scale_, h = static_cast<double>(image_->height()) / scale_;
    return turnsSideways(orientation_) ? CGSize{h, w} : CGSize{w, h};
}

void UIImage::drawAtPoint(CGPoint point) const { drawInRect(CGRect{point, size()}); }

void UIImage::drawInRect(CGRect rect) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    // A zero width or height returns here, before any scaling by it is built.
    if (!context || !(rect.size.width != 0) || !(rect.size.height != 0)) return;
    double w = static_cast<double>(image_->width()), h = static_cast<double>(image_->height());
    double shownWidth = turnsSideways(orientation_) ? h : w, shownHeight = turnsSideways(orientation_) ? w : h;

    // Pixels -> displayed pixels -> the rectangle in user space; the pattern
    // needs the way back.
    cairo_matrix_t toUser = orientationMatrix(orientation_, w, h);
    cairo_matrix_t place;
    cairo_matrix_init_translate(&place, rect.origin.x, rect.origin.y);
    cairo_matrix_scale(&place, rect.size.width / shownWidth, rect.size.height / shownHeight);
    // Orientation first, then placement: a 100 by 50 Up image in (10, 20, 50, 25) scales by 0.5,
    // so pixel (100, 50) lands at (60, 45).
    cairo_matrix_multiply(&toUser, &toUser, &place);
    cairo_matrix_t toPixels = toUser;
    // cairo reads a pattern matrix as user space to pattern space, hence the inverse; when it
    // cannot be inverted nothing is drawn.
    if (cairo_matrix_invert(&toPixels) != CAIRO_STATUS_SUCCESS) return;

    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image_->surface());
    cairo_pattern_set_matrix(pattern, &toPixels);
    cairo_pattern_set_filter(pattern, context->imageFilter());
    // Edges stay sharp when stretched: the border pixels continue outwards
    // instead of fading into transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_t* cr = context->cairo();
    // Clears any path left in the context so only this rectangle is painted.
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    context->paintPath(pattern);
    // Only this function's reference to the pattern is released, after the paint.
    cairo_pattern_destroy(pattern);
}

void UIImage::drawInRect(CGRect rect, CGBlendMode blendMode, CGFloat alpha) const {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    // Blend mode and alpha are set inside a save and restore, so they apply to this image alone;
    // the null check above keeps these calls off a missing context.
    CGContextSaveGState(context);
    CGContextSetBlendMode(context, blendMode);
    CGContextSetAlpha(context, alpha);
    drawInRect(rect);
    CGContextRestoreGState(context);
}

std::optional<std::string> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    if (!image) return std::nullopt;
    std::string data = SWCGImagePNGData(*image->CGImage());
    // Empty encoder output counts as no PNG.
    if (data.empty()) return std::nullopt;
    return data;
}
