/*
 * Turns PNG and JPEG bytes into CGImage objects backed by cairo image surfaces, encodes them back
 * to PNG, compares their pixels and cuts rectangles out of them. Every path that makes an image
 * ends in SWCGImageCreateWithSurface, which checks the surface's status, type, format and size and
 * releases the reference when it refuses it. PNG is fed to cairo's stream reader from a
 * ByteReader. JPEG goes through libjpeg, whose errors jump back to a single cleanup branch. The
 * size limits from each header are checked before any pixel memory is allocated.
 */
#include "CoreGraphics/CGImage.h"

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <algorithm>

#include <jpeglib.h>

CGImage::CGImage(cairo_surface_t* surface) : surface_(surface) {}

// Releases the one surface reference the constructor took over.
CGImage::~CGImage() { cairo_surface_destroy(surface_); }

size_t CGImage::width() const { return static_cast<size_t>(cairo_image_surface_get_width(surface_)); }

size_t CGImage::height() const { return static_cast<size_t>(cairo_image_surface_get_height(surface_)); }

// Decided by the format alone: an ARGB32 image whose alpha is 255 everywhere still reports false.
bool CGImage::isOpaque() const { return cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24; }

CGImageRef SWCGImageCreateWithSurface(cairo_surface_t* surface) {
    if (!surface) return nullptr;
    bool usable = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
                  cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE &&
                  (cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32 ||
                   cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24) &&
                  cairo_image_surface_get_width(surface) > 0 && cairo_image_surface_get_height(surface) > 0;
    if (!usable) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Flushed once here so that later readers of the raw pixel data see all of cairo's pending
    // drawing.
    cairo_surface_flush(surface);
    return std::make_shared<CGImage>(surface);
}

namespace {

constexpr unsigned char kPNGSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Data shorter than the prefix never matches.
bool hasPrefix(std::string_view data, const unsigned char* prefix, size_t length) {
    return data.size() >= length && std::memcmp(data.data(), prefix, length) == 0;
}

// ---- PNG, through cairo's reader ----

struct ByteReader {
    std::string_view data;
    // Bytes already handed to cairo; it only grows after a successful bounds check, so it never
    // exceeds the data size.
    size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    // Because offset never passes the size, the subtraction cannot wrap; a read past the end fails
    // whole instead of returning a partial block.
    if (reader->data.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

CGImageRef decodePNG(std::string_view data) {
    // The header gives the size: refuse what cairo cannot hold before it
    // tries to allocate it.
    if (data.size() >= 24 && std::memcmp(data.data() + 12, "IHDR", 4) == 0) {
        auto be32 = [&](size_t at) {
            const auto* p = reinterpret_cast<const unsigned char*>(data.data()) + at;
            return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
        };
        // Each side may pass and the product still fail: 30000 by 30000 is 900,000,000 pixels,
        // above the limit; the product is taken in 64 bits so it cannot wrap.
        if (be32(16) > kSWMaximumImageDimension || be32(20) > kSWMaximumImageDimension ||
            uint64_t{be32(16)} * be32(20) > kSWMaximumImagePixels)
            return nullptr;
    }
    ByteReader reader{data};
    // On failure cairo returns an error surface, which SWCGImageCreateWithSurface destroys before
    // answering nullptr.
    return SWCGImageCreateWithSurface(cairo_image_surface_create_from_png_stream(readBytes, &reader));
}

// ---- JPEG, through libjpeg ----

struct JPEGError {
    // Must stay the first member: jpegFail casts the err pointer, which points at this manager,
    // back to the whole struct.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's error exit and never returns to it.
void jpegFail(j_common_ptr info) {
    auto* error = reinterpret_cast<JPEGError*>(info->err);
    std::longjmp(error->jump, 1);
}

// Warnings and trace messages are dropped.
void jpegQuiet(j_common_ptr, int) {}

// RGB24 layout with the unused top byte set; for example (1, 2, 3) gives 0xff010203.
uint32_t opaquePixel(unsigned red, unsigned green, unsigned blue) {
    return 0xff000000u | (red << 16) | (green << 8) | blue;
}

// Kept free of C++ objects with destructors: a decoding error leaves it
// through longjmp.
cairo_surface_t* decodeJPEGSurface(const unsigned char* bytes, unsigned long length) {
    jpeg_decompress_struct info;
    JPEGError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    // Declared volatile so that the values assigned after setjmp are still valid in the cleanup
    // branch after longjmp.
    cairo_surface_t* volatile surface = nullptr;
    JSAMPLE* volatile row = nullptr;
    // A non-zero return means a jump came back here from jpegFail or from one of the explicit
    // checks below; the branch frees whatever has been allocated so far.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        std::free(row);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, length);
    jpeg_save_markers(&info, JPEG_APP0 + 14, 0xffff);  // tells inverted Adobe CMYK apart
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) longjmp(error.jump, 1);
    // Zero sides are refused, and the PNG limits apply here too, before start_decompress and
    // before the surface exists.
    if (info.image_width == 0 || info.image_height == 0 || info.image_width > kSWMaximumImageDimension ||
        info.image_height > kSWMaximumImageDimension ||
        uint64_t{info.image_width} * info.image_height > kSWMaximumImagePixels)
        longjmp(error.jump, 1);

    // libjpeg converts YCCK to CMYK on output, so both are handled by the CMYK branch below.
    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);

    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(info.output_width),
                                         static_cast<int>(info.output_height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) longjmp(error.jump, 1);
    // One scanline of output: the width times the components, which are 3 for RGB and 4 for CMYK.
    row = static_cast<JSAMPLE*>(std::malloc(size_t{info.output_width} * static_cast<size_t>(info.output_components)));
    if (!row) longjmp(error.jump, 1);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    // Data with an Adobe marker is treated as already inverted, which is why APP14 markers are
    // saved above.
    bool inverted = cmyk && info.saw_Adobe_marker;
    while (info.output_scanline < info.output_height) {
        unsigned y = info.output_scanline;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(&info, rows, 1) != 1) longjmp(error.jump, 1);
        // Rows are addressed through cairo's stride, which may be wider than the width times 4
        // bytes.
        auto* out = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride));
        for (unsigned x = 0; x < info.output_width; ++x) {
            const JSAMPLE* in = row + static_cast<size_t>(x) * static_cast<size_t>(info.output_components);
            if (cmyk) {
                // Adobe writes CMYK inverted; plain CMYK holds ink amounts.
                unsigned c = inverted ? in[0] : 255u - in[0], m = inverted ? in[1] : 255u - in[1];
                unsigned yl = inverted ? in[2] : 255u - in[2], k = inverted ? in[3] : 255u - in[3];
                // Each colour is scaled by the black channel; for example inverted samples 255, 0,
                // 0, 255 become red 255, green 0, blue 0.
                out[x] = opaquePixel(c * k / 255, m * k / 255, yl * k / 255);
            } else {
                out[x] = opaquePixel(in[0], in[1], in[2]);
            }
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(row);
    // Tells cairo the pixels were written directly into its data.
    cairo_surface_mark_dirty(surface);
    return surface;
}

// Never fails; the string grows with each block cairo writes.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CGImageRef SWCGImageCreateWithData(std::string_view data) {
    if (hasPrefix(data, kPNGSignature, sizeof kPNGSignature)) return decodePNG(data);
    static constexpr unsigned char kJPEGSignature[] = {0xff, 0xd8, 0xff};
    if (hasPrefix(data, kJPEGSignature, sizeof kJPEGSignature)) {
        return SWCGImageCreateWithSurface(
            decodeJPEGSurface(reinterpret_cast<const unsigned char*>(data.data()), data.size()));
    }
    return nullptr;
}

std::string SWCGImagePNGData(const CGImage& image) {
    std::string bytes;
    // An empty string stands for failure, as SWCGImageWritePNG relies on.
    if (cairo_surface_write_to_png_stream(image.surface(), appendBytes, &bytes) != CAIRO_STATUS_SUCCESS) return {};
    return bytes;
}

bool SWCGImageWritePNG(const CGImage& image, const std::string& path) {
    std::string png = SWCGImagePNGData(image);
    if (png.empty()) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // fclose is checked as well, since buffered bytes may only fail to reach the file when it is
    // closed; both steps must succeed.
    return std::fclose(file) == 0 && ok;
}

bool SWCGImageHasSamePixels(const CGImage& a, const CGImage& b) {
    if (a.width() != b.width() || a.height() != b.height() || a.isOpaque() != b.isOpaque()) return false;
    // Wrapped surfaces were flushed once and are not drawn into: read as
    // they are, without touching them (threads may compare one image at once).
    const unsigned char* dataA = cairo_image_surface_get_data(a.surface());
    const unsigned char* dataB = cairo_image_surface_get_data(b.surface());
    // Equal only when neither surface exposes data.
    if (!dataA || !dataB) return dataA == dataB;
    const ptrdiff_t strideA = cairo_image_surface_get_stride(a.surface());
    const ptrdiff_t strideB = cairo_image_surface_get_stride(b.surface());
    // Without alpha the top byte of a pixel means nothing.
    const uint32_t used = a.isOpaque() ? 0x00FFFFFFu : 0xFFFFFFFFu;
    for (size_t y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const uint32_t*>(dataA + static_cast<ptrdiff_t>(y) * strideA);
        const auto* rowB = reinterpret_cast<const uint32_t*>(dataB + static_cast<ptrdiff_t>(y) * strideB);
        for (size_t x = 0; x < a.width(); ++x) {
            if ((rowA[x] & used) != (rowB[x] & used)) return false;
        }
    }
    return true;
}

CGImageRef CGImageCreateWithImageInRect(const CGImageRef& image, CGRect rect) {
    // Any non-finite field makes the result nullptr.
    if (!image || !std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) ||
        !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height))
        return nullptr;
    // Negative sizes describe the same rectangle from its other corner.
    if (rect.size.width < 0) rect.origin.x += rect.size.width, rect.size.width = -rect.size.width;
    if (rect.size.height < 0) rect.origin.y += rect.size.height, rect.size.height = -rect.size.height;
    if (rect.size.width == 0 || rect.size.height == 0) return nullptr;
    // For example {-2.5, 1.2, 5, 3} on a 10 by 10 image gives left 0, top 1, right ceil(2.5) = 3
    // and bottom ceil(4.2) = 5, so the cut is 3 by 5 pixels at (0, 1).
    double left = std::max(0.0, std::floor(rect.origin.x));
    double top = std::max(0.0, std::floor(rect.origin.y));
    double right = std::min(static_cast<double>(image->width()), std::ceil(CGRectGetMaxX(rect)));
    double bottom = std::min(static_cast<double>(image->height()), std::ceil(CGRectGetMaxY(rect)));
    // Also catches a rectangle that lies wholly outside the image.
    if (right <= left || bottom <= top) return nullptr;
    int x = static_cast<int>(left), y = static_cast<int>(top);
    int width = static_cast<int>(right - left), height = static_cast<int>(bottom - top);

    cairo_format_t format = image->isOpaque() ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* part = cairo_image_surface_create(format, width, height);
    if (cairo_surface_status(part) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(part);
        return nullptr;
    }
    cairo_t* cr = cairo_create(part);
    // SOURCE copies the pixels, alpha included, instead of compositing them over the new surface's
    // initial contents.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The offset places source pixel (x, y) at the part's origin.
    cairo_set_source_surface(cr, image->surface(), -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    return SWCGImageCreateWithSurface(part);
}
