#include "ImageTestSupport.h"

#include <cairo.h>
#include <jpeglib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "Device/DeviceHardware.h"
#include "DisplayHost/SWScreenRenderer.h"
#include "Foundation/NSFoundationVersion.h"
#include "UIKit/UIApplication.h"

namespace SWTest {

std::ostream& operator<<(std::ostream& out, const RGBA& pixel) {
    return out << "rgba(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ", " << pixel.a << ")";
}

bool near(const RGBA& a, const RGBA& b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

RGBA pixelAt(const UIImage& image, int x, int y) {
    cairo_surface_t* surface = image.CGImage()->surface();
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
        throw std::out_of_range("pixel outside the image");
    cairo_surface_flush(surface);
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t value = reinterpret_cast<const uint32_t*>(row)[x];
    bool opaque = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24;
    int a = opaque ? 255 : static_cast<int>(value >> 24);
    auto straight = [&](int component) { return a == 0 ? 0 : (component * 255 + a / 2) / a; };
    return {straight((value >> 16) & 0xff), straight((value >> 8) & 0xff), straight(value & 0xff), a};
}

int largestByteDifference(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const int width = std::min(cairo_image_surface_get_width(a), cairo_image_surface_get_width(b));
    const int height = std::min(cairo_image_surface_get_height(a), cairo_image_surface_get_height(b));
    int largest = 0;
    for (int y = 0; y < height; ++y) {
        const unsigned char* rowA = cairo_image_surface_get_data(a) + y * cairo_image_surface_get_stride(a);
        const unsigned char* rowB = cairo_image_surface_get_data(b) + y * cairo_image_surface_get_stride(b);
        for (int i = 0; i < 4 * width; ++i) largest = std::max(largest, std::abs(rowA[i] - rowB[i]));
    }
    return largest;
}

namespace {

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string makePNG(int width, int height, const std::function<RGBA(int x, int y)>& paint) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            RGBA p = paint(x, y);
            auto pre = [&](int c) { return static_cast<uint32_t>((c * p.a + 127) / 255); };
            row[x] = (static_cast<uint32_t>(p.a) << 24) | (pre(p.r) << 16) | (pre(p.g) << 8) | pre(p.b);
        }
    }
    cairo_surface_mark_dirty(surface);
    std::string bytes;
    cairo_surface_write_to_png_stream(surface, append, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

std::string makePNG(int width, int height, RGBA colour) {
    return makePNG(width, height, [&](int, int) { return colour; });
}

std::string makeJPEG(int width, int height, RGBA colour) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = static_cast<unsigned char>(colour.r);
        row[x * 3 + 1] = static_cast<unsigned char>(colour.g);
        row[x * 3 + 2] = static_cast<unsigned char>(colour.b);
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return bytes;
}

FakeHardware::FakeHardware(const std::string& machine, double width, double height, double scale) {
    SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{machine, width, height, scale});
}

FakeHardware::~FakeHardware() {
    SWSetDeviceHardwareForTesting(std::nullopt);
    SWSetFoundationVersionNumberForTesting(-1);
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationPortrait);
}

RGBA screenPixel(double x, double y) {
    cairo_surface_t* screen = SWScreenRenderer::renderScreen();
    unsigned char* data = cairo_image_surface_get_data(screen);
    int stride = cairo_image_surface_get_stride(screen);
    auto* p = reinterpret_cast<uint32_t*>(data + int(y * 2) * stride) + int(x * 2);
    RGBA pixel{uint8_t(*p >> 16), uint8_t(*p >> 8), uint8_t(*p), uint8_t(*p >> 24)};
    cairo_surface_destroy(screen);
    return pixel;
}

}  // namespace SWTest
