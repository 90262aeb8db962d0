// Decoding, naming, drawing and reading the headers of images.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGImageSource.h"
#include "CoreGraphics/SWImageShrink.h"
#include "CoreGraphics/SWQuickPNG.h"
#include "Device/DeviceHardware.h"
#include "Foundation/NSFoundationVersion.h"
#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"

using SWTest::FakeHardware;
using SWTest::makeJPEG;
using SWTest::makePNG;
using SWTest::pixelAt;
using SWTest::RGBA;

namespace {

const RGBA kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kClear{0, 0, 0, 0};

TEST(UIImageDecoding, PNGKeepsSizeAlphaAndColours) {
    auto data = makePNG(3, 2, [](int x, int y) { return x == 0 ? RGBA{255, 0, 0, 128} : y == 0 ? kBlue : kClear; });
    auto image = UIImage::imageWithData(data, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(1.5, 1));
    EXPECT_EQ(image->scale(), 2);
    EXPECT_FALSE(image->CGImage()->isOpaque());
    EXPECT_TRUE(SWTest::near(pixelAt(*image, 0, 1), RGBA{255, 0, 0, 128}));
    EXPECT_EQ(pixelAt(*image, 2, 0), kBlue);
    EXPECT_EQ(pixelAt(*image, 2, 1), kClear);
    // Encoding again gives the same pixels, and the same bytes each time.
    auto png = UIImagePNGRepresentation(image);
    ASSERT_TRUE(png);
    EXPECT_EQ(png, UIImagePNGRepresentation(image));
    auto again = UIImage::imageWithData(*png);
    ASSERT_TRUE(again);
    EXPECT_EQ(pixelAt(*again, 2, 0), kBlue);
    EXPECT_FALSE(UIImagePNGRepresentation(nullptr));
}

// The quick encoding of pictures of the screen reads back as the same
// pixels, every channel of every pixel, in the same bytes each time; a
// picture with transparency keeps it.
TEST(UIImageDecoding, TheQuickPNGGivesBackEveryPixel) {
    struct Case {
        const char* name;
        int width, height;
        bool opaque;
        std::function<RGBA(int, int)> colour;
    };
    const Case cases[] = {
        {"one pixel", 1, 1, true, [](int, int) { return RGBA{1, 2, 3, 255}; }},
        {"every channel its own", 7, 5, true,
         [](int x, int y) {
             return RGBA{static_cast<uint8_t>(37 * x + y), static_cast<uint8_t>(255 - 11 * y), static_cast<uint8_t>(x * y * 9), 255};
         }},
        {"a wide row of runs", 301, 3, true, [](int x, int) { return x < 150 ? kRed : kBlue; }},
        {"transparency", 4, 4, false, [](int x, int) { return x == 0 ? RGBA{255, 0, 0, 128} : x == 1 ? kClear : kGreen; }},
    };
    for (const Case& c : cases) {
        auto image = UIImage::imageWithData(makePNG(c.width, c.height, c.colour));
        ASSERT_TRUE(image) << c.name;
        CGImageRef picture = image->CGImage();
        if (c.opaque) {
            // Drawn into an opaque context, as the screen is.
            UIGraphicsBeginImageContextWithOptions(image->size(), true, 1);
            image->drawInRect({{0, 0}, image->size()});
            auto flattened = UIGraphicsGetImageFromCurrentImageContext();
            UIGraphicsEndImageContext();
            ASSERT_TRUE(flattened && flattened->CGImage()->isOpaque()) << c.name;
            picture = flattened->CGImage();
        }
        std::string png = SWCGImageQuickPNGData(*picture);
        EXPECT_EQ(png, SWCGImageQuickPNGData(*picture)) << c.name;
        auto back = UIImage::imageWithData(png);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->CGImage()->isOpaque(), c.opaque) << c.name;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                ASSERT_TRUE(SWTest::near(pixelAt(*back, x, y), c.colour(x, y), c.opaque ? 0 : 1))
                    << c.name << " at " << x << "," << y << ": " << pixelAt(*back, x, y);
    }
}

TEST(UIImageDecoding, JPEGIsOpaqueAndKeepsItsColour) {
    auto image = UIImage::imageWithData(makeJPEG(16, 8, {200, 40, 90, 255}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(16, 8));
    EXPECT_TRUE(image->CGImage()->isOpaque());
    EXPECT_TRUE(SWTest::near(pixelAt(*image, 8, 4), RGBA{200, 40, 90, 255}, 4)) << pixelAt(*image, 8, 4);
}

TEST(UIImageDecoding, DataThatIsNoWholeImageGivesNil) {
    std::string png = makePNG(4, 4, kRed);
    std::string jpeg = makeJPEG(8, 8, kRed);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"text", "just some text"},
        {"PNG signature only", png.substr(0, 8)},
        {"truncated PNG", png.substr(0, png.size() / 2)},
        {"PNG with a damaged header", png.substr(0, 16) + std::string(8, '\xff') + png.substr(24)},
        {"JPEG start only", jpeg.substr(0, 3)},
        {"truncated JPEG header", jpeg.substr(0, 40)},
        // A PNG header claiming a size cairo cannot hold is refused before
        // anything is allocated.
        {"huge PNG", png.substr(0, 16) + std::string("\x00\x01\x00\x00\x00\x01\x00\x00", 8) + png.substr(24)},
        // Sides cairo could hold, but more pixels than are ever decoded.
        {"PNG of too many pixels", png.substr(0, 16) + std::string("\x00\x00\x27\x10\x00\x00\x27\x10", 8) + png.substr(24)},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(UIImage::imageWithData(data));
    }
}

TEST(UIImageFiles, TheFileNameGivesTheScale) {
    SWTest::TemporaryDirectory dir;
    const std::pair<const char*, double> cases[] = {
        {"Icon.png", 1}, {"Icon@2x.png", 2}, {"Icon@3x.png", 3}, {"Icon@2x~ipad.png", 2},
        {"Icon@3x~iphone.png", 3}, {"Icon@4x.png", 1}, {"Icon@2x-old.png", 1}, {"Icon@2x", 2},
    };
    for (const auto& [name, scale] : cases) {
        SCOPED_TRACE(name);
        SWTest::writeFile(dir / name, makePNG(12, 6, kRed));
        auto image = UIImage::imageWithContentsOfFile(dir / name);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), scale);
        EXPECT_EQ(image->size(), CGSizeMake(12 / scale, 6 / scale));
    }
    EXPECT_FALSE(UIImage::imageWithContentsOfFile(dir / "missing.png"));
    EXPECT_FALSE(UIImage::imageWithContentsOfFile(dir.path()));
    // Neither a file larger than images are nor a FIFO holds the reader.
    SWTest::writeFile(dir / "Large.png", makePNG(12, 6, kRed));
    ASSERT_EQ(::truncate((dir / "Large.png").c_str(), kSWMaximumImageFileBytes + 1), 0);
    EXPECT_FALSE(UIImage::imageWithContentsOfFile(dir / "Large.png"));
    ASSERT_EQ(::mkfifo((dir / "Fifo.png").c_str(), 0644), 0);
    EXPECT_FALSE(UIImage::imageWithContentsOfFile(dir / "Fifo.png"));
}

TEST(UIImageFiles, NamedImagesPreferTheScreensScaleAndIdiom) {
    SWTest::TemporaryDirectory bundle;
    SWTest::writeFile(bundle / "Tile.png", makePNG(10, 10, kRed));
    SWTest::writeFile(bundle / "Tile@2x.png", makePNG(20, 20, kGreen));
    SWTest::writeFile(bundle / "Tile@2x~ipad.png", makePNG(20, 20, kBlue));
    SWTest::writeFile(bundle / "Photo.jpg", makeJPEG(4, 4, kRed));
    struct Case {
        const char* machine;
        double scale;
        const char* name;
        RGBA colour;
        double imageScale;
    } cases[] = {
        {"iPhone3,1", 2, "Tile", kGreen, 2},
        {"iPhone3,1", 2, "Tile.png", kGreen, 2},
        {"iPad3,1", 2, "Tile", kBlue, 2},
        {"iPhone1,1", 1, "Tile", kRed, 1},
        // No @3x file: the next best scale.
        {"iPhone7,1", 3, "Tile", kGreen, 2},
        {"iPhone7,1", 3, "Photo.jpg", kRed, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.machine) + " " + c.name);
        FakeHardware hardware(c.machine, 320, 480, c.scale);
        auto image = UIImage::imageNamed(c.name, bundle.path());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->scale(), c.imageScale);
        EXPECT_TRUE(SWTest::near(pixelAt(*image, 1, 1), c.colour, 3)) << pixelAt(*image, 1, 1);
    }
    EXPECT_FALSE(UIImage::imageNamed("Missing", bundle.path()));
    EXPECT_FALSE(UIImage::imageNamed("../Tile", bundle.path()));
    EXPECT_FALSE(UIImage::imageNamed("", bundle.path()));
}

// A named image is decoded once and shared, however many threads ask for it
// at once; another scale is another image, and a name whose file appears
// later is found then.
TEST(UIImageFiles, NamedImagesAreDecodedOnceAndShared) {
    SWTest::TemporaryDirectory bundle;
    SWTest::writeFile(bundle / "Tile.png", makePNG(10, 10, kRed));
    SWTest::writeFile(bundle / "Tile@2x.png", makePNG(20, 20, kGreen));
    FakeHardware hardware("iPhone3,1", 320, 480, 2);
    auto first = UIImage::imageNamed("Tile", bundle.path());
    ASSERT_TRUE(first);
    EXPECT_EQ(UIImage::imageNamed("Tile.png", bundle.path()), first);
    std::vector<std::shared_ptr<UIImage>> found(8);
    {
        std::vector<std::thread> threads;
        for (auto& image : found) threads.emplace_back([&image, &bundle] { image = UIImage::imageNamed("Tile", bundle.path()); });
        for (auto& thread : threads) thread.join();
    }
    for (const auto& image : found) EXPECT_EQ(image, first);
    {
        FakeHardware older("iPhone1,1", 320, 480, 1);
        auto single = UIImage::imageNamed("Tile", bundle.path());
        ASSERT_TRUE(single);
        EXPECT_NE(single, first);
        EXPECT_EQ(single->scale(), 1);
    }
    EXPECT_FALSE(UIImage::imageNamed("Later", bundle.path()));
    SWTest::writeFile(bundle / "Later.png", makePNG(4, 4, kBlue));
    EXPECT_TRUE(UIImage::imageNamed("Later", bundle.path()));
}

TEST(UIImageDrawing, OrientationTurnsThePixelsAsShown) {
    // A 2 x 1 image: red on the left, blue on the right.
    auto pixels = SWCGImageCreateWithData(makePNG(2, 1, [](int x, int) { return x == 0 ? kRed : kBlue; }));
    ASSERT_TRUE(pixels);
    struct Case {
        UIImageOrientation orientation;
        CGSize size;
        RGBA topLeft;
    } cases[] = {
        {UIImageOrientationUp, {2, 1}, kRed},
        {UIImageOrientationDown, {2, 1}, kBlue},
        {UIImageOrientationUpMirrored, {2, 1}, kBlue},
        {UIImageOrientationDownMirrored, {2, 1}, kRed},
        // The pixels' top row becomes the left column: red at the bottom.
        {UIImageOrientationLeft, {1, 2}, kBlue},
        {UIImageOrientationRight, {1, 2}, kRed},
        {UIImageOrientationLeftMirrored, {1, 2}, kRed},
        {UIImageOrientationRightMirrored, {1, 2}, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        auto image = UIImage::imageWithCGImage(pixels, 1, c.orientation);
        EXPECT_EQ(image->size(), c.size);
        UIGraphicsBeginImageContextWithOptions(c.size, false, 1);
        CGContextSetInterpolationQuality(UIGraphicsGetCurrentContext(), kCGInterpolationNone);
        image->drawAtPoint(CGPointZero);
        auto drawn = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_TRUE(drawn);
        EXPECT_EQ(pixelAt(*drawn, 0, 0), c.topLeft);
    }
}

TEST(UIImageDrawing, BlendModesActOnlyWhereTheImageIsDrawn) {
    // Destination-in with a half-size image keeps the colour inside the
    // image's shape and leaves the rest of the context alone.
    auto shape = UIImage::imageWithData(makePNG(2, 2, [](int x, int) { return x == 0 ? kRed : kClear; }));
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 2), false, 1);
    UIColor::colorWithRed(0, 0, 1, 1).setFill();
    UIRectFill(CGRectMake(0, 0, 4, 2));
    CGContextSetInterpolationQuality(UIGraphicsGetCurrentContext(), kCGInterpolationNone);
    shape->drawInRect(CGRectMake(0, 0, 2, 2), kCGBlendModeDestinationIn, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelAt(*image, 0, 0), kBlue);   // inside the shape
    EXPECT_EQ(pixelAt(*image, 1, 0), kClear);  // inside the rectangle, outside the shape
    EXPECT_EQ(pixelAt(*image, 3, 1), kBlue);   // outside the rectangle
}

// A picture with every kind of edge a shrinking meets: a gradient, a
// translucent disc with soft edges, and one-pixel stripes; without an alpha
// channel when opaque.
cairo_surface_t* shrinkingSample(int width, int height, bool opaque) {
    cairo_format_t format = opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32;
    cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, width, height);
    cairo_pattern_add_color_stop_rgba(gradient, 0, 1, 0.5, 0, 1);
    cairo_pattern_add_color_stop_rgba(gradient, 1, 0, 0.2, 1, opaque ? 1 : 0.3);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_arc(cr, width / 2.0, height / 2.0, std::min(width, height) / 3.0, 0, 6.3);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, opaque ? 1 : 0.5);
    for (int x = 0; x < width / 4; x += 2) cairo_rectangle(cr, x, 0, 1, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    return surface;
}

// Shrinking by averaging gives, to three levels, what drawing the picture
// at the smaller size with the medium filter gives: shrunk a little (where
// that filter interpolates), by half, by much more, unevenly, and not at all.
TEST(UIImageShrinking, AveragingGivesWhatTheMediumFilterDraws) {
    struct Case {
        int sourceWidth, sourceHeight, width, height;
        bool opaque;
    } cases[] = {
        {114, 114, 58, 58, true},  {114, 114, 58, 58, false}, {120, 120, 87, 87, false}, {64, 64, 50, 50, true},
        {180, 120, 58, 29, false}, {57, 57, 29, 29, true},    {120, 120, 20, 20, false}, {40, 40, 40, 40, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sourceWidth << "x" << c.sourceHeight << " to " << c.width << "x"
                                        << c.height << (c.opaque ? " opaque" : " with alpha"));
        auto sample = shrinkingSample(c.sourceWidth, c.sourceHeight, c.opaque);
        auto file = UIImage::imageWithCGImage(SWCGImageCreateWithSurface(sample));
        ASSERT_TRUE(file);
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(c.width, c.height), false, 1);
        CGContextSetInterpolationQuality(UIGraphicsGetCurrentContext(), kCGInterpolationMedium);
        file->drawInRect(CGRectMake(0, 0, c.width, c.height));
        auto drawn = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        ASSERT_TRUE(drawn);

        cairo_surface_t* shrunk = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.width, c.height);
        EXPECT_TRUE(SWShrinkImageSurface(file->CGImage()->surface(), shrunk));
        EXPECT_LE(SWTest::largestByteDifference(shrunk, drawn->CGImage()->surface()), 3);
        cairo_surface_destroy(shrunk);
    }
}

// Surfaces it cannot shrink onto are left as they were: a larger target, a
// much smaller one, a target without alpha, a source of another form.
TEST(UIImageShrinking, WhatItCannotShrinkIsLeftAlone) {
    cairo_surface_t* source = shrinkingSample(20, 20, false);
    cairo_surface_t* wide = shrinkingSample(17 * 2, 20, false);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 20, 20);
    struct Case {
        const char* name;
        cairo_surface_t* source;
        cairo_format_t format;
        int width, height;
    } cases[] = {
        {"wider", source, CAIRO_FORMAT_ARGB32, 21, 10},
        {"higher", source, CAIRO_FORMAT_ARGB32, 10, 21},
        {"narrower by more than the largest ratio", wide, CAIRO_FORMAT_ARGB32, 1, 10},
        {"target without alpha", source, CAIRO_FORMAT_RGB24, 10, 10},
        {"source of one channel", mask, CAIRO_FORMAT_ARGB32, 10, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_surface_t* target = cairo_image_surface_create(c.format, c.width, c.height);
        EXPECT_FALSE(SWShrinkImageSurface(c.source, target));
        cairo_surface_flush(target);
        const unsigned char* data = cairo_image_surface_get_data(target);
        size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(target)) * static_cast<size_t>(c.height);
        EXPECT_TRUE(std::all_of(data, data + bytes, [](unsigned char byte) { return byte == 0; }));
        cairo_surface_destroy(target);
    }
    cairo_surface_destroy(mask);
    cairo_surface_destroy(wide);
    cairo_surface_destroy(source);
}

// Images have the same pixels exactly when their PNG encodings are the same
// bytes: the same size, form and pixels, whatever lies in the unused byte of
// an opaque pixel or past the end of a row.
TEST(CGImagePixels, TheSamePixelsAreTheSamePNGData) {
    auto make = [](cairo_format_t format, int width, int height, auto&& paint) {
        cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) reinterpret_cast<uint32_t*>(data + y * stride)[x] = paint(x, y);
        }
        cairo_surface_mark_dirty(surface);
        return SWCGImageCreateWithSurface(surface);
    };
    auto plain = [](int x, int y) { return 0x80402010u + static_cast<uint32_t>(x + 7 * y); };
    auto bluer = [&](int x, int y) { return plain(x, y) + (x == 4 && y == 2 ? 1u : 0); };
    auto clearer = [&](int x, int y) { return plain(x, y) + (x == 0 ? 1u << 24 : 0); };
    auto base = make(CAIRO_FORMAT_ARGB32, 5, 3, plain);
    struct Case {
        const char* name;
        CGImageRef other;
        bool same;
    } cases[] = {
        {"the same pixels", make(CAIRO_FORMAT_ARGB32, 5, 3, plain), true},
        {"one pixel apart", make(CAIRO_FORMAT_ARGB32, 5, 3, bluer), false},
        {"alphas apart", make(CAIRO_FORMAT_ARGB32, 5, 3, clearer), false},
        {"wider", make(CAIRO_FORMAT_ARGB32, 6, 3, plain), false},
        {"higher", make(CAIRO_FORMAT_ARGB32, 5, 4, plain), false},
        {"opaque", make(CAIRO_FORMAT_RGB24, 5, 3, plain), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.other);
        EXPECT_EQ(SWCGImageHasSamePixels(*base, *c.other), c.same);
        EXPECT_EQ(SWCGImageHasSamePixels(*c.other, *base), c.same);
        EXPECT_EQ(SWCGImagePNGData(*base) == SWCGImagePNGData(*c.other), c.same);
    }
    // Opaque pixels apart only in the byte that means nothing.
    auto opaque = make(CAIRO_FORMAT_RGB24, 5, 3, plain);
    auto otherTop = make(CAIRO_FORMAT_RGB24, 5, 3, [&](int x, int y) { return plain(x, y) ^ 0xFF000000u; });
    EXPECT_TRUE(SWCGImageHasSamePixels(*opaque, *otherTop));
    EXPECT_EQ(SWCGImagePNGData(*opaque), SWCGImagePNGData(*otherTop));
}

TEST(UIGraphicsContexts, SizesScalesAndContextsThatCannotBeMade) {
    FakeHardware hardware("iPhone7,1", 414, 736, 3);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(10, 5.5), true, 0);
    ASSERT_TRUE(UIGraphicsGetCurrentContext());
    // A nested context is the current one until it ends.
    UIGraphicsBeginImageContext(CGSizeMake(0, 10));
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
    UIGraphicsEndImageContext();
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 3);
    EXPECT_EQ(CGImageGetWidth(image->CGImage()), 30u);
    EXPECT_EQ(CGImageGetHeight(image->CGImage()), 17u);  // 16.5 pixels, rounded up
    EXPECT_TRUE(image->CGImage()->isOpaque());
    EXPECT_EQ(pixelAt(*image, 5, 5), (RGBA{0, 0, 0, 255}));

    for (CGSize size : {CGSizeMake(-1, 4), CGSizeMake(4, NAN), CGSizeMake(40000, 1)}) {
        UIGraphicsBeginImageContextWithOptions(size, false, 1);
        EXPECT_FALSE(UIGraphicsGetCurrentContext());
        EXPECT_FALSE(UIGraphicsGetImageFromCurrentImageContext());
        UIGraphicsEndImageContext();
    }
    // Drawing without a context does nothing and does not crash.
    UIColor::blackColor().setFill();
    UIRectFill(CGRectMake(0, 0, 1, 1));
    UIImage::imageWithData(makePNG(1, 1, kRed))->drawAtPoint(CGPointZero);
}

TEST(CGImageCropping, RectanglesAreMadeIntegralAndCutToTheImage) {
    auto pixels = SWCGImageCreateWithData(makePNG(10, 8, [](int x, int y) { return RGBA{x * 20, y * 20, 0, 255}; }));
    auto part = CGImageCreateWithImageInRect(pixels, CGRectMake(2.5, 3, 3, 10));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->width(), 4u);   // 2 to 6
    EXPECT_EQ(part->height(), 5u);  // 3 to the bottom
    EXPECT_EQ(pixelAt(*UIImage::imageWithCGImage(part), 0, 0), (RGBA{40, 60, 0, 255}));
    EXPECT_FALSE(CGImageCreateWithImageInRect(pixels, CGRectMake(10, 0, 5, 5)));
    EXPECT_FALSE(CGImageCreateWithImageInRect(pixels, CGRectMake(1, 1, 0, 5)));
    EXPECT_FALSE(CGImageCreateWithImageInRect(nullptr, CGRectMake(0, 0, 1, 1)));
}

TEST(CGImageSourceProperties, SizesFromTheHeaderAlone) {
    SWTest::TemporaryDirectory dir;
    std::string jpeg = makeJPEG(33, 17, kRed);
    // An application segment of 60 KB before the frame header is skipped.
    std::string bigSegment = std::string("\xff\xe1\xea\x62", 4) + std::string(0xea62 - 2, 'x');
    std::string png = makePNG(40, 30, kRed);
    std::string emptyComments;
    for (int i = 0; i < (16 << 10); ++i) emptyComments.append("\xff\xfe\x00\x02", 4);
    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::pair<int64_t, int64_t>> size;  // nullopt: no properties at all
        bool hasSize = true;
    } cases[] = {
        {"image.png", png, std::pair<int64_t, int64_t>{40, 30}},
        // Only the header is read: the pixel data may be missing.
        {"header-only.png", png.substr(0, 33), std::pair<int64_t, int64_t>{40, 30}},
        {"image.jpg", jpeg, std::pair<int64_t, int64_t>{33, 17}},
        {"exif.jpg", jpeg.substr(0, 2) + bigSegment + jpeg.substr(2), std::pair<int64_t, int64_t>{33, 17}},
        {"no-frame.jpg", std::string("\xff\xd8\xff\xd9", 4), std::pair<int64_t, int64_t>{0, 0}, false},
        // A header is read within a few KB: a frame header behind 64 KB of
        // fill bytes, or of empty comment segments, is not looked for.
        {"fill.jpg", jpeg.substr(0, 2) + std::string(64 << 10, '\xff') + jpeg.substr(2),
         std::pair<int64_t, int64_t>{0, 0}, false},
        {"comments.jpg", jpeg.substr(0, 2) + emptyComments + jpeg.substr(2),
         std::pair<int64_t, int64_t>{0, 0}, false},
        {"text.png", "not an image at all", std::nullopt},
        {"short.png", png.substr(0, 12), std::nullopt},
        {"empty.png", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SWTest::writeFile(dir / c.name, c.bytes);
        auto properties = CGImageSourceCopyPropertiesAtIndex(CGImageSourceCreateWithURL(dir / c.name), 0);
        ASSERT_EQ(properties.has_value(), c.size.has_value());
        if (!properties) continue;
        const PlistValue* width = properties->objectForKey(kCGImagePropertyPixelWidth);
        const PlistValue* height = properties->objectForKey(kCGImagePropertyPixelHeight);
        ASSERT_EQ(width != nullptr, c.hasSize);
        ASSERT_EQ(height != nullptr, c.hasSize);
        if (!c.hasSize) continue;
        EXPECT_EQ(width->integerValue(), c.size->first);
        EXPECT_EQ(height->integerValue(), c.size->second);
    }
    // A file larger than an image file is read is no image, whatever its header.
    for (const char* name : {"image.jpg", "image.png"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(truncate((dir / name).c_str(), static_cast<off_t>(kSWMaximumImageFileBytes) + 1), 0);
        EXPECT_FALSE(CGImageSourceCopyPropertiesAtIndex(CGImageSourceCreateWithURL(dir / name), 0));
    }
    EXPECT_FALSE(CGImageSourceCreateWithURL(dir / "missing.png"));
    EXPECT_FALSE(CGImageSourceCreateWithURL(dir.path()));
    EXPECT_FALSE(CGImageSourceCopyPropertiesAtIndex(CGImageSourceCreateWithURL(dir / "image.png"), 1));
}

TEST(UIScreenAndDevice, ScreenFollowsTheHardwareAndTheInterface) {
    {
        FakeHardware hardware("iPhone5,2", 320, 568, 2);
        EXPECT_EQ(UIScreen::mainScreen().scale(), 2);
        EXPECT_EQ(UIDevice::currentDevice().userInterfaceIdiom(), UIUserInterfaceIdiomPhone);
        UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationLandscapeLeft);
        // Up to iOS 7 the bounds stay upright; from iOS 8 they turn.
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_1);
        EXPECT_EQ(UIScreen::mainScreen().bounds(), CGRectMake(0, 0, 320, 568));
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
        EXPECT_EQ(UIScreen::mainScreen().bounds(), CGRectMake(0, 0, 568, 320));
        UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationPortraitUpsideDown);
        EXPECT_EQ(UIScreen::mainScreen().bounds(), CGRectMake(0, 0, 320, 568));
    }
    {
        FakeHardware hardware("iPad2,1", 768, 1024, 1);
        EXPECT_EQ(UIDevice::currentDevice().userInterfaceIdiom(), UIUserInterfaceIdiomPad);
    }
    {
        FakeHardware hardware("AppleTV5,3", 0, 0, 0);
        EXPECT_EQ(UIDevice::currentDevice().userInterfaceIdiom(), UIUserInterfaceIdiomUnspecified);
        EXPECT_EQ(UIScreen::mainScreen().scale(), 1);
    }
    // A Linux host is no device: no screen, no idiom.
    EXPECT_EQ(UIScreen::mainScreen().bounds(), CGRectZero);
    EXPECT_EQ(UIScreen::mainScreen().scale(), 1);
    EXPECT_EQ(UIDevice::currentDevice().userInterfaceIdiom(), UIUserInterfaceIdiomUnspecified);
}

}  // namespace
