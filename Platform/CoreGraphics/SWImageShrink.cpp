#include "CoreGraphics/SWImageShrink.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Weights are fixed-point fractions of this; those of one pixel of the
// result add up to it exactly.
constexpr int kWeightBits = 14;
constexpr uint32_t kWeightOne = 1u << kWeightBits;

// The source pixels one pixel of the result takes, along an axis, and the
// share of each: for every pixel of the result, the index of its first
// source pixel, how many it takes, and where their weights start in
// `weights`.
struct Taps {
    std::vector<int> first, count, offset;
    std::vector<uint32_t> weights;
};

// Result pixel i is centred on (i + 1/2) * ratio in the source and averages
// the source over a box as wide as the ratio (cairo's good filter; below a
// ratio of 4/3, where that filter matches the bilinear one, a box one source
// pixel wide, which interpolates linearly). Each source pixel gives the part
// of the box it covers; beyond the edges the edge pixels continue.
Taps tapsFor(int sourceCount, int targetCount) {
    const double ratio = static_cast<double>(sourceCount) / targetCount;
    const double box = ratio < 4.0 / 3.0 ? 1.0 : ratio;
    Taps taps;
    std::vector<double> shares;
    for (int i = 0; i < targetCount; ++i) {
        const double centre = (i + 0.5) * ratio, start = centre - box / 2, end = centre + box / 2;
        const int firstPixel = static_cast<int>(std::floor(start));
        const int lastPixel = static_cast<int>(std::ceil(end)) - 1;
        const int first = std::clamp(firstPixel, 0, sourceCount - 1);
        const int last = std::clamp(lastPixel, 0, sourceCount - 1);
        shares.assign(static_cast<size_t>(last - first + 1), 0.0);
        for (int pixel = firstPixel; pixel <= lastPixel; ++pixel) {
            double covered = std::min<double>(end, pixel + 1) - std::max<double>(start, pixel);
            if (covered > 0) shares[static_cast<size_t>(std::clamp(pixel, first, last) - first)] += covered / box;
        }
        // Rounded so that the weights add up to one exactly: the remainder
        // goes to the largest.
        taps.first.push_back(first);
        taps.count.push_back(static_cast<int>(shares.size()));
        taps.offset.push_back(static_cast<int>(taps.weights.size()));
        size_t largest = taps.weights.size();
        uint32_t total = 0;
        for (double share : shares) {
            taps.weights.push_back(static_cast<uint32_t>(std::lround(share * kWeightOne)));
            if (taps.weights.back() > taps.weights[largest]) largest = taps.weights.size() - 1;
            total += taps.weights.back();
        }
        taps.weights[largest] += kWeightOne - total;
    }
    return taps;
}

bool isImageOf(cairo_surface_t* surface, std::initializer_list<cairo_format_t> formats) {
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
        return false;
    }
    cairo_format_t format = cairo_image_surface_get_format(surface);
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

}  // namespace

bool SWShrinkImageSurface(cairo_surface_t* source, cairo_surface_t* target) {
    if (!isImageOf(source, {CAIRO_FORMAT_ARGB32, CAIRO_FORMAT_RGB24}) || !isImageOf(target, {CAIRO_FORMAT_ARGB32})) {
        return false;
    }
    const int sourceWidth = cairo_image_surface_get_width(source);
    const int sourceHeight = cairo_image_surface_get_height(source);
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    if (width <= 0 || height <= 0 || width > sourceWidth || height > sourceHeight ||
        sourceWidth > width * kSWShrinkLargestRatio || sourceHeight > height * kSWShrinkLargestRatio) {
        return false;
    }
    cairo_surface_flush(source);
    cairo_surface_flush(target);
    const unsigned char* sourceData = cairo_image_surface_get_data(source);
    unsigned char* targetData = cairo_image_surface_get_data(target);
    if (!sourceData || !targetData) return false;
    const ptrdiff_t sourceStride = cairo_image_surface_get_stride(source);
    const ptrdiff_t stride = cairo_image_surface_get_stride(target);
    // Without an alpha channel the top byte means nothing: the pixel is
    // opaque.
    const uint32_t opaque = cairo_image_surface_get_format(source) == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;

    const Taps across = tapsFor(sourceWidth, width), down = tapsFor(sourceHeight, height);
    // Across first: every source row shrunk to the result's width, its four
    // premultiplied channels kept with 8 bits below the point for the pass
    // down (at most 255 << 8, in 16 bits).
    const size_t columns = static_cast<size_t>(width);
    std::vector<uint16_t> rows(static_cast<size_t>(sourceHeight) * columns * 4);
    constexpr uint32_t kHalfAcross = 1u << (kWeightBits - 8 - 1);
    for (int y = 0; y < sourceHeight; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(sourceData + y * sourceStride);
        uint16_t* out = &rows[static_cast<size_t>(y) * columns * 4];
        for (size_t x = 0; x < columns; ++x) {
            const uint32_t* pixel = line + across.first[x];
            const uint32_t* weight = &across.weights[static_cast<size_t>(across.offset[x])];
            uint32_t b = 0, g = 0, r = 0, a = 0;
            for (int k = 0; k < across.count[x]; ++k) {
                const uint32_t p = pixel[k] | opaque, w = weight[k];
                b += w * (p & 0xFF);
                g += w * ((p >> 8) & 0xFF);
                r += w * ((p >> 16) & 0xFF);
                a += w * (p >> 24);
            }
            out[4 * x] = static_cast<uint16_t>((b + kHalfAcross) >> (kWeightBits - 8));
            out[4 * x + 1] = static_cast<uint16_t>((g + kHalfAcross) >> (kWeightBits - 8));
            out[4 * x + 2] = static_cast<uint16_t>((r + kHalfAcross) >> (kWeightBits - 8));
            out[4 * x + 3] = static_cast<uint16_t>((a + kHalfAcross) >> (kWeightBits - 8));
        }
    }
    constexpr uint32_t kHalfDown = 1u << (kWeightBits + 8 - 1);
    std::vector<uint32_t> sums(columns * 4);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const uint32_t* weight = &down.weights[static_cast<size_t>(down.offset[static_cast<size_t>(y)])];
        for (int k = 0; k < down.count[static_cast<size_t>(y)]; ++k) {
            const uint16_t* in = &rows[static_cast<size_t>(down.first[static_cast<size_t>(y)] + k) * columns * 4];
            for (size_t i = 0; i < columns * 4; ++i) sums[i] += weight[k] * in[i];
        }
        auto* line = reinterpret_cast<uint32_t*>(targetData + y * stride);
        for (size_t x = 0; x < columns; ++x) {
            auto channel = [&](size_t c) { return (sums[4 * x + c] + kHalfDown) >> (kWeightBits + 8); };
            // Premultiplied: no colour above its alpha.
            const uint32_t a = std::min<uint32_t>(channel(3), 255);
            line[x] = a << 24 | std::min(channel(2), a) << 16 | std::min(channel(1), a) << 8 | std::min(channel(0), a);
        }
    }
    cairo_surface_mark_dirty(target);
    return true;
}
