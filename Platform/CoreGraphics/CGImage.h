#pragma once
// Bitmap images as Core Graphics keeps them: a grid of pixels without a
// scale. The pixels live in a cairo image surface (32-bit, premultiplied
// alpha, or opaque RGB) that nobody draws into once it is wrapped, so one
// image can be shared by any number of threads and owners.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/SWFileRead.h"

class CGImage {
public:
    // Takes over one reference of an image surface in ARGB32 or RGB24 form.
    explicit CGImage(cairo_surface_t* surface);
    ~CGImage();
    CGImage(const CGImage&) = delete;
    CGImage& operator=(const CGImage&) = delete;

    size_t width() const;
    size_t height() const;
    // Opaque images carry no alpha (RGB24).
    bool isOpaque() const;
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

using CGImageRef = std::shared_ptr<CGImage>;

// Cairo cannot make surfaces wider or higher than this.
inline constexpr int kSWMaximumImageDimension = 32767;
// Decoding refuses images of more pixels than this (160 MB of pixels),
// whatever their sides: icons, wallpapers and photos of the devices stay far
// below it, and a file anyone could have written cannot make us allocate
// gigabytes by its header alone.
inline constexpr uint64_t kSWMaximumImagePixels = 40'000'000;
// Image files larger than this are not read.
inline constexpr size_t kSWMaximumImageFileBytes = SWFileReadLimit(SWFileKind::Image);

// Wraps a finished surface; nullptr when it is missing, failed or not an
// image surface of a usable format. Takes over the reference in every case.
CGImageRef SWCGImageCreateWithSurface(cairo_surface_t* surface);

// Decodes PNG or JPEG data (told apart by their signatures); nullptr for
// anything else, and for damaged or truncated data.
CGImageRef SWCGImageCreateWithData(std::string_view data);

// The PNG encoding of the pixels; the same pixels always give the same bytes.
std::string SWCGImagePNGData(const CGImage& image);
// Writes that encoding to a file (made or replaced); false when it could not
// be written.
bool SWCGImageWritePNG(const CGImage& image, const std::string& path);
// Whether the two images have the same size, the same form (opaque or not)
// and the same pixels: whether their PNG encodings would be the same bytes,
// without the work of encoding.
bool SWCGImageHasSamePixels(const CGImage& a, const CGImage& b);

inline size_t CGImageGetWidth(const CGImageRef& image) { return image ? image->width() : 0; }
inline size_t CGImageGetHeight(const CGImageRef& image) { return image ? image->height() : 0; }

// The pixels inside the rectangle (pixel units, made integral outwards and
// cut to the image); nullptr when nothing of the image lies inside it.
CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect);
