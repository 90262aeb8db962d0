#pragma once
// Reading an image file's properties without decoding its pixels, as the
// platform's image I/O does. PNG and JPEG files are understood.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/PropertyList.h"

inline constexpr const char* kCGImagePropertyPixelWidth = "PixelWidth";
inline constexpr const char* kCGImagePropertyPixelHeight = "PixelHeight";

class CGImageSource;
using CGImageSourceRef = std::unique_ptr<CGImageSource>;

// A source over the file; nullptr when the file cannot be opened.
CGImageSourceRef CGImageSourceCreateWithURL(const std::string& path);

// The properties of the image at the index (only index 0 exists): a
// dictionary holding the pixel width and height when the header gives them
// (a JPEG header is read within a few KB). nullopt when the file is no image
// of a known kind, or larger than an image file is read.
std::optional<PlistValue> CGImageSourceCopyPropertiesAtIndex(const CGImageSourceRef& source, size_t index);

class CGImageSource {
public:
    explicit CGImageSource(int descriptor) : descriptor_(descriptor) {}
    ~CGImageSource();
    CGImageSource(const CGImageSource&) = delete;
    CGImageSource& operator=(const CGImageSource&) = delete;
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};
