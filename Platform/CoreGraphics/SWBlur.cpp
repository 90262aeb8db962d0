/*
 * Blurs image surfaces with repeated box averages and uses them for two compositor effects. One is
 * a frosted-glass fill of whatever the target already holds under a rounded rectangle; the other
 * is a mask made from a blurred group. Both find the device-pixel region they need, grown by a
 * margin of deviations and clamped to the surface, and copy it into a surface reduced by a factor
 * chosen from the deviation. They blur that copy with blurImage and draw it back enlarged through
 * setReducedSource. Surfaces are flushed before their pixels are read or written directly and
 * marked dirty afterwards.
 */
#include "CoreGraphics/SWBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// One box pass along a line of n pixels at the given stride (in 32-bit
// words), radius r, edges extended.
void boxLine(uint32_t* line, int n, int stride, int r, std::vector<uint32_t>& scratch) {
    // A line of one pixel or a radius of zero is left as it is.
    if (n <= 1 || r <= 0) return;
    scratch.resize(static_cast<size_t>(n));
    // Copied because results are written back into the same line while the window still needs the
    // original values further along.
    for (int i = 0; i < n; ++i) scratch[static_cast<size_t>(i)] = line[static_cast<ptrdiff_t>(i) * stride];
    // Indices past either end read the end pixel, so edges are not darkened by implied transparent
    // pixels.
    auto at = [&](int i) { return scratch[static_cast<size_t>(std::clamp(i, 0, n - 1))]; };
    const uint32_t window = static_cast<uint32_t>(2 * r + 1);
    uint32_t sum[4] = {0, 0, 0, 0};
    // Primes the window for pixel 0: with r = 1 it holds pixels -1, 0 and 1, that is the first
    // pixel twice and the second once.
    for (int i = -r; i <= r; ++i) {
        uint32_t p = at(i);
        for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
    }
    for (int i = 0; i < n; ++i) {
        uint32_t out = 0;
        // Rounded mean per byte: with r = 1 and channel values 0, 90, 180, pixel 0 gets (0 + 0 +
        // 90 + 1) / 3 = 30. All four bytes are averaged alike, alpha included, so premultiplied
        // colour stays within its alpha.
        for (int c = 0; c < 4; ++c) out |= ((sum[c] + window / 2) / window) << (8 * c);
        line[static_cast<ptrdiff_t>(i) * stride] = out;
        uint32_t in = at(i + r + 1), gone = at(i - r);
        // Slides the window on by one pixel; a per-byte difference may wrap below zero as
        // unsigned, but adding it wraps the sum back to the right value.
        for (int c = 0; c < 4; ++c) sum[c] += ((in >> (8 * c)) & 0xFF) - ((gone >> (8 * c)) & 0xFF);
    }
}

// The reduction that keeps at least about three pixels of deviation.
int reductionFor(double sigmaPixels) { return std::clamp(static_cast<int>(sigmaPixels / 3), 1, 8); }

// Device-space bounds of a user rectangle.
void deviceBounds(cairo_t* cr, CGRect r, double& x0, double& y0, double& x1, double& y1) {
    // Starts at opposite extremes so the first corner sets all four bounds; all four corners are
    // mapped because a rotated or skewed matrix can put any of them at an extreme.
    x0 = y0 = 1e18;
    x1 = y1 = -1e18;
    const double xs[2] = {r.origin.x, r.origin.x + r.size.width};
    const double ys[2] = {r.origin.y, r.origin.y + r.size.height};
    for (double x : xs)
        for (double y : ys) {
            double dx = x, dy = y;
            cairo_user_to_device(cr, &dx, &dy);
            x0 = std::min(x0, dx), y0 = std::min(y0, dy), x1 = std::max(x1, dx), y1 = std::max(y1, dy);
        }
}

double deviceScale(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The square root of the determinant's magnitude is the mean scale of the two axes: scale(2,
    // 2) gives 2, scale(2, 1) about 1.41.
    return std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
}

// A reduced, blurred copy of the image's pixels [px, px + w) x [py, py + h);
// nullptr when empty.
cairo_surface_t* blurredCopy(cairo_surface_t* image, int px, int py, int w, int h, double sigmaPixels, int f) {
    if (w <= 0 || h <= 0) return nullptr;
    // Size rounded up so a last partial block is kept: w = 101 at f = 4 gives 26 columns.
    const int sw = (w + f - 1) / f, sh = (h + f - 1) / f;
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
    cairo_t* s = cairo_create(small);
    cairo_scale(s, 1.0 / f, 1.0 / f);
    cairo_set_source_surface(s, image, 0, 0);
    // Pattern space is the image's own space, which its device offset moves
    // against its pixels.
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(image, &ox, &oy);
    cairo_matrix_t m;
    // Maps this context's origin to image pixel (px, py), since a surface pattern finds pixel px
    // at coordinate px - ox.
    cairo_matrix_init_translate(&m, px - ox, py - oy);
    cairo_pattern_set_matrix(cairo_get_source(s), &m);
    // GOOD averages the pixels that fall into each reduced one; at f = 1 NEAREST copies them
    // exactly.
    cairo_pattern_set_filter(cairo_get_source(s), f > 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Pad repeats the edge pixels for any part of the rounded-up surface past the image, so no
    // transparency comes in there.
    cairo_pattern_set_extend(cairo_get_source(s), CAIRO_EXTEND_PAD);
    // SOURCE copies the pixels, alpha included, instead of blending them onto the fresh surface.
    cairo_set_operator(s, CAIRO_OPERATOR_SOURCE);
    cairo_paint(s);
    cairo_destroy(s);
    // The deviation shrinks with the surface: 12 pixels at f = 4 is a blur of 3 reduced pixels.
    SWBlur::blurImage(small, sigmaPixels / f);
    return small;
}

// Sets the reduced copy of pixels from (px, py) of a surface whose device
// offset is (ox, oy) as cr's source in device space (cr's matrix must be
// the identity).
void setReducedSource(cairo_t* cr, cairo_surface_t* small, double px, double py, double ox, double oy, int f) {
    cairo_set_source_surface(cr, small, 0, 0);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, 1.0 / f, 1.0 / f);
    // The translate applies before the scale: device x becomes (x - (px - ox)) / f, so device px -
    // ox, which is target pixel px, lands on pixel 0 of the reduced surface.
    cairo_matrix_translate(&m, -(px - ox), -(py - oy));
    cairo_pattern_set_matrix(cairo_get_source(cr), &m);
    // Bilinear filtering smooths the enlargement back to full size, and pad keeps edge values
    // beyond the reduced surface.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
}

}  // namespace

namespace SWBlur {

void blurImage(cairo_surface_t* image, double sigma) {
    if (!image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) return;
    if (cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32 && cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24)
        return;
    // Three boxes of width w: w*w ~ 12 sigma^2 / 3 + 1.
    const int r = static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2));
    if (r <= 0) return;
    cairo_surface_flush(image);
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    // The stride is in bytes, while boxLine steps in 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(image) / 4;
    std::vector<uint32_t> scratch;
    // Each pass does the rows, then the columns, walking a column with the row stride.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y) boxLine(data + static_cast<ptrdiff_t>(y) * stride, w, 1, r, scratch);
        for (int x = 0; x < w; ++x) boxLine(data + x, h, stride, r, scratch);
    }
    cairo_surface_mark_dirty(image);
}

void saturateImage(cairo_surface_t* image, double factor) {
    // A factor of exactly 1 would leave every pixel unchanged.
    if (!image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE || factor == 1) return;
    if (cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32 && cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24)
        return;
    cairo_surface_flush(image);
    const bool opaque = cairo_image_surface_get_format(image) == CAIRO_FORMAT_RGB24;
    auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image) / 4;
    // In fixed point (1/256): the factor, and below the luminance weights
    // (Rec. 709).
    const int k = static_cast<int>(std::lround(factor * 256));
    for (int y = 0; y < h; ++y) {
        uint32_t* row = data + static_cast<ptrdiff_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x];
            // RGB24 has no alpha, so its pixels count as opaque and clamp at 255.
            const int a = opaque ? 255 : static_cast<int>(p >> 24);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // The weights add up to 256, so a grey pixel keeps its value. For r = 200, g = 100, b
            // = 50, grey is 30050 >> 8 = 117.
            const int grey = (54 * r + 183 * g + 19 * b) >> 8;
            // Premultiplied: a channel stays within 0..alpha.
            auto move = [&](int c) { return static_cast<uint32_t>(std::clamp(grey + ((c - grey) * k >> 8), 0, a)); };
            row[x] = (p & 0xFF000000u) | move(r) << 16 | move(g) << 8 | move(b);
        }
    }
    cairo_surface_mark_dirty(image);
}

void fillWithBlurredBackdrop(cairo_t* cr, CGRect rect, CGFloat cornerRadius, CGFloat sigma, CGFloat saturation) {
    cairo_surface_t* target = cairo_get_target(cr);
    // Only an image target has pixels to read, and an empty rectangle has nothing to fill.
    if (!target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE || rect.size.width <= 0 || rect.size.height <= 0) return;
    cairo_surface_flush(target);
    // sigma is in user units; the context's matrix scale turns it into device pixels.
    const double sigmaPixels = sigma * deviceScale(cr);
    double x0, y0, x1, y1;
    deviceBounds(cr, rect, x0, y0, x1, y1);
    double ox = 0, oy = 0;
    // The device offset turns device coordinates into pixel indices of the target.
    cairo_surface_get_device_offset(target, &ox, &oy);
    const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
    // What lies a little around the panel blurs into its edges.
    const double margin = 2 * sigmaPixels;
    // Example: device bounds 10..110 across, sigma 5 pixels, no offset: px = floor(10 - 10) = 0
    // and qx = ceil(110 + 10) = 120, both then clamped to the surface.
    const int px = std::clamp(static_cast<int>(std::floor(x0 + ox - margin)), 0, tw);
    const int py = std::clamp(static_cast<int>(std::floor(y0 + oy - margin)), 0, th);
    const int qx = std::clamp(static_cast<int>(std::ceil(x1 + ox + margin)), 0, tw);
    const int qy = std::clamp(static_cast<int>(std::ceil(y1 + oy + margin)), 0, th);
    const int f = reductionFor(sigmaPixels);
    cairo_surface_t* small = blurredCopy(target, px, py, qx - px, qy - py, sigmaPixels, f);
    if (!small) return;
    saturateImage(small, saturation);
    cairo_save(cr);
    cairo_new_path(cr);
    // The corner radius is at most half the shorter side; zero or negative gives a plain
    // rectangle.
    const double r = std::min<double>(cornerRadius, std::min(rect.size.width, rect.size.height) / 2);
    if (r > 0) {
        const double x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
        cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
        cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
    } else {
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    }
    // The path is fixed in device space once built, so the identity matrix now changes only how
    // the source set below is read, as setReducedSource requires.
    cairo_identity_matrix(cr);
    // Inside a group that is faded as a whole (an alert fading in), the
    // frosted glass is laid on the surface underneath as well, so that what
    // lies behind reads blurred however faint the group still is.
    if (cairo_get_group_target(cr) != target) {
        cairo_path_t* path = cairo_copy_path(cr);
        // The clip is copied as rectangles and rebuilt on a new context on the surface underneath;
        // when it cannot be listed as rectangles the status is not success and that fill is
        // unclipped.
        cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
        cairo_t* under = cairo_create(target);
        if (clips->status == CAIRO_STATUS_SUCCESS) {
            for (int i = 0; i < clips->num_rectangles; ++i) {
                const cairo_rectangle_t& c = clips->rectangles[i];
                cairo_rectangle(under, c.x, c.y, c.width, c.height);
            }
            cairo_clip(under);
        }
        cairo_append_path(under, path);
        setReducedSource(under, small, px, py, ox, oy, f);
        // SOURCE replaces the pixels inside the shape instead of blending over them.
        cairo_set_operator(under, CAIRO_OPERATOR_SOURCE);
        cairo_fill(under);
        cairo_destroy(under);
        cairo_rectangle_list_destroy(clips);
        cairo_path_destroy(path);
    }
    setReducedSource(cr, small, px, py, ox, oy, f);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr);
    cairo_restore(cr);
    // The reduced copy is freed only after both fills have used it.
    cairo_surface_destroy(small);
}

void maskWithBlurredGroup(cairo_t* cr, cairo_pattern_t* group, CGRect around, CGSize offset, CGFloat sigma) {
    cairo_surface_t* image = nullptr;
    // Without an image surface to read, or with no blur asked for, the group becomes a plain mask
    // moved by the offset.
    if (cairo_pattern_get_surface(group, &image) != CAIRO_STATUS_SUCCESS || !image ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE || sigma <= 0) {
        cairo_save(cr);
        cairo_translate(cr, offset.width, offset.height);
        cairo_mask(cr, group);
        cairo_restore(cr);
        return;
    }
    double dx = offset.width, dy = offset.height;
    // The offset is turned into device pixels, since the blur and its placement work in device
    // space.
    cairo_user_to_device_distance(cr, &dx, &dy);
    cairo_surface_flush(image);
    const double sigmaPixels = sigma * deviceScale(cr);
    double x0, y0, x1, y1;
    deviceBounds(cr, around, x0, y0, x1, y1);
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(image, &ox, &oy);
    const int iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
    // Three deviations here, against the backdrop's two.
    const double margin = 3 * sigmaPixels;
    const int px = std::clamp(static_cast<int>(std::floor(x0 + ox - margin)), 0, iw);
    const int py = std::clamp(static_cast<int>(std::floor(y0 + oy - margin)), 0, ih);
    const int qx = std::clamp(static_cast<int>(std::ceil(x1 + ox + margin)), 0, iw);
    const int qy = std::clamp(static_cast<int>(std::ceil(y1 + oy + margin)), 0, ih);
    const int f = reductionFor(sigmaPixels);
    cairo_surface_t* small = blurredCopy(image, px, py, qx - px, qy - py, sigmaPixels, f);
    if (!small) return;
    cairo_pattern_t* source = cairo_get_source(cr);
    // Referenced because setReducedSource replaces cr's source, which would otherwise drop its
    // last reference.
    cairo_pattern_reference(source);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    // Clipped to the copied region moved by the offset, so pad extension does not spread edge
    // pixels beyond it.
    cairo_rectangle(cr, px - ox + dx, py - oy + dy, qx - px, qy - py);
    cairo_clip(cr);
    setReducedSource(cr, small, px + dx, py + dy, ox, oy, f);
    cairo_pattern_t* mask = cairo_get_source(cr);
    // Referenced in the same way before cairo_set_source replaces it as cr's source.
    cairo_pattern_reference(mask);
    cairo_set_source(cr, source);
    // Paints the original source wherever the blurred, shifted group has alpha.
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    // Restoring brings back cr's matrix and clip; the extra references are released after it.
    cairo_restore(cr);
    cairo_pattern_destroy(source);
    cairo_surface_destroy(small);
}

}  // namespace SWBlur
