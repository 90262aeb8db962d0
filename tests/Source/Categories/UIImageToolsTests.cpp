// The image drawing helpers on generated images.
#include <gtest/gtest.h>

#include "Categories/UIImage+Tools.h"
#include "Foundation/NSException.h"
#include "ImageTestSupport.h"
#include "TestSupport.h"

using SWTest::FakeHardware;
using SWTest::makeJPEG;
using SWTest::makePNG;
using SWTest::near;
using SWTest::pixelAt;
using SWTest::RGBA;

namespace {

// Expected colours as 8-bit RGBA; kClear, all zero, is what the tests expect to read back from
// pixels that end up fully transparent.
const RGBA kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kClear{0, 0, 0, 0};

// Builds a one-colour PNG and loads it at the given scale, so its size in points is the pixel size
// divided by the scale: 20 × 20 pixels at scale 2 is 10 × 10 points.
std::shared_ptr<UIImage> solid(int width, int height, RGBA colour, CGFloat scale = 1) {
    return UIImage::imageWithData(makePNG(width, height, colour), scale);
}

// The backing image's width in pixels, unlike size(), which is in points: a 3-point-wide image at
// scale 2 is 6 pixels wide.
size_t pixelWidth(const std::shared_ptr<UIImage>& image) { return CGImageGetWidth(image->CGImage()); }

// Checks that a call raises the platform's exception with that reason.
template <class Call>
void expectProgrammingError(Call call, const std::string& reason) {
    // The call must throw; if it returns, the next line records a failure. Only NSException is
    // caught, so any other exception escapes and gtest fails the test with it.
    try {
        call();
        ADD_FAILURE() << "no exception for " << reason;
    } catch (const NSException& exception) {
        // Both the name and the exact reason text must match; the reasons checked below have the
        // form "Invalid parameter not satisfying: " followed by the parameter's name.
        EXPECT_EQ(exception.name(), NSInternalInconsistencyException);
        EXPECT_EQ(exception.reason(), reason);
    }
}

// FakeHardware sets a screen scale of 2, so 3 × 2 points becomes 6 × 4 pixels and (5, 3) is the
// bottom-right pixel; alpha 0.5 reads back as about 128 of 255.
TEST(UIImageTools, ImageWithSizeIsFilledAtTheScreensScale) {
    FakeHardware hardware("iPhone5,2", 320, 568, 2);
    auto image = UIImageTools::imageWithSize(CGSizeMake(3, 2), UIColor::colorWithRed(1, 0, 0, 0.5));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(3, 2));
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(pixelWidth(image), 6u);
    // A colour that is not fully opaque leaves the image non-opaque.
    EXPECT_FALSE(image->CGImage()->isOpaque());
    EXPECT_TRUE(near(pixelAt(*image, 5, 3), RGBA{255, 0, 0, 128}));
    // A zero size yields no image.
    EXPECT_FALSE(UIImageTools::imageWithSize(CGSizeZero, UIColor::blackColor()));
}

// The row covers each alpha case (opaque, half, none) plus a second colour, so the tint can be
// checked to keep each pixel's alpha while replacing its colour.
TEST(UIImageTools, TintKeepsTheShapeAndLetsTheImageShowThrough) {
    // Opaque red, half-transparent red, nothing, opaque blue; at scale 2.
    const RGBA row[] = {kRed, {255, 0, 0, 128}, kClear, kBlue};
    auto image = UIImage::imageWithData(makePNG(4, 1, [&](int x, int) { return row[x]; }), 2);
    ASSERT_TRUE(image);

    // A tint without a colour is the image itself.
    EXPECT_EQ(UIImageTools::color(image, std::nullopt).get(), image.get());
    // With no colour, the same object is returned whatever the fraction, not a redrawn copy.
    EXPECT_EQ(UIImageTools::color(image, std::nullopt, 0.5).get(), image.get());
    EXPECT_FALSE(UIImageTools::color(nullptr, UIColor::blackColor()));

    // A full tint gives every pixel the tint colour at that pixel's own alpha: opaque red and
    // opaque blue both become opaque green, alpha 128 stays 128, and transparent stays
    // transparent.
    auto tinted = UIImageTools::color(image, UIColor::colorWithRed(0, 1, 0, 1));
    ASSERT_TRUE(tinted);
    EXPECT_EQ(tinted->scale(), 2);
    EXPECT_EQ(tinted->size(), image->size());
    EXPECT_EQ(pixelAt(*tinted, 0, 0), kGreen);
    EXPECT_TRUE(near(pixelAt(*tinted, 1, 0), RGBA{0, 255, 0, 128}));
    EXPECT_EQ(pixelAt(*tinted, 2, 0), kClear);
    EXPECT_EQ(pixelAt(*tinted, 3, 0), kGreen);

    // With a fraction of 0.5 the tint is mixed half and half with the original colour: red (255,
    // 0, 0) with green gives about (128, 128, 0), and blue gives about (0, 128, 128).
    auto half = UIImageTools::color(image, UIColor::colorWithRed(0, 1, 0, 1), 0.5);
    ASSERT_TRUE(half);
    EXPECT_TRUE(near(pixelAt(*half, 0, 0), RGBA{128, 128, 0, 255})) << pixelAt(*half, 0, 0);
    EXPECT_TRUE(near(pixelAt(*half, 3, 0), RGBA{0, 128, 128, 255})) << pixelAt(*half, 3, 0);
    EXPECT_EQ(pixelAt(*half, 2, 0), kClear);
}

// Each channel steps by 20 per pixel, so a pixel's value shows which pixel the crop started at.
TEST(UIImageTools, CropWorksInPointsAndKeepsScaleAndOrientation) {
    auto gradient = makePNG(8, 6, [](int x, int y) { return RGBA{x * 20, y * 20, 0, 255}; });
    auto retina = UIImage::imageWithData(gradient, 2);
    // The rect is in points: at scale 2, (1, 1, 2, 1) covers pixels 2 to 5 across and rows 2 to 3,
    // so the first pixel is the gradient's (2, 2), which is (40, 40, 0).
    auto part = UIImageTools::crop(retina, CGRectMake(1, 1, 2, 1));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->scale(), 2);
    EXPECT_EQ(part->size(), CGSizeMake(2, 1));
    EXPECT_EQ(pixelAt(*part, 0, 0), (RGBA{40, 40, 0, 255}));

    auto plain = UIImage::imageWithData(gradient, 1);
    // At scale 1 the same rect starts at pixel (1, 1), which is (20, 20, 0).
    part = UIImageTools::crop(plain, CGRectMake(1, 1, 2, 1));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->size(), CGSizeMake(2, 1));
    EXPECT_EQ(pixelAt(*part, 0, 0), (RGBA{20, 20, 0, 255}));

    // The same pixels, tagged as turned left; the crop must carry that orientation over.
    auto turned = UIImage::imageWithCGImage(retina->CGImage(), 2, UIImageOrientationLeft);
    part = UIImageTools::crop(turned, CGRectMake(0, 0, 1, 1));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->imageOrientation(), UIImageOrientationLeft);

    // 8 pixels at scale 2 is 4 points wide, so a rect starting at x = 4 lies wholly outside and no
    // image is returned.
    EXPECT_FALSE(UIImageTools::crop(retina, CGRectMake(4, 0, 1, 1)));  // beyond the right edge
    EXPECT_FALSE(UIImageTools::crop(nullptr, CGRectMake(0, 0, 1, 1)));
}

// The 0.25 gray is about 64 of 255. Screening it over black gives about 64; white stays white. For
// (128, 0, 255): red is 1 − (1 − 128/255)(0.75) ≈ 0.63, about 160; green is 0 → 64; blue stays
// 255.
TEST(UIImageTools, LightenScreensAGrayOverTheImage) {
    const RGBA row[] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {128, 0, 255, 255}};
    auto image = UIImage::imageWithData(makePNG(3, 1, [&](int x, int) { return row[x]; }), 2);
    auto light = UIImageTools::lighten(image, 0.25);
    ASSERT_TRUE(light);
    EXPECT_EQ(light->scale(), 2);
    EXPECT_TRUE(near(pixelAt(*light, 0, 0), RGBA{64, 64, 64, 255}));
    EXPECT_EQ(pixelAt(*light, 1, 0), (RGBA{255, 255, 255, 255}));
    // screen(a, b) = 1 - (1 - a)(1 - b)
    EXPECT_TRUE(near(pixelAt(*light, 2, 0), RGBA{160, 64, 255, 255})) << pixelAt(*light, 2, 0);
    EXPECT_FALSE(UIImageTools::lighten(nullptr, 0.5));
}

// The 4-pixel image at scale 1 is stretched to 29 points at the fake screen's scale 2, which is 58
// pixels, so each quarter covers 29 pixels.
TEST(UIImageTools, ResizeDrawsAtTheNewSizeAndTheScreensScale) {
    FakeHardware hardware("iPhone5,2", 320, 568, 2);
    auto quarters = UIImage::imageWithData(makePNG(4, 4, [](int x, int y) {
        return x < 2 ? (y < 2 ? kRed : kGreen) : (y < 2 ? kBlue : RGBA{255, 255, 255, 255});
    }));
    auto resized = UIImageTools::resize(quarters, CGSizeMake(29, 29));
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->size(), CGSizeMake(29, 29));
    EXPECT_EQ(resized->scale(), 2);
    EXPECT_EQ(pixelWidth(resized), 58u);
    // (10, 10) lies in the top-left quarter, (10, 48) in the bottom-left and (48, 10) in the
    // top-right; a tolerance of 4 allows for smoothing.
    EXPECT_TRUE(near(pixelAt(*resized, 10, 10), kRed, 4));
    EXPECT_TRUE(near(pixelAt(*resized, 10, 48), kGreen, 4));
    EXPECT_TRUE(near(pixelAt(*resized, 48, 10), kBlue, 4));
    // The corners keep the image's own colour, stretched without fading.
    EXPECT_TRUE(near(pixelAt(*resized, 0, 0), kRed, 4));
    EXPECT_TRUE(near(pixelAt(*resized, 57, 57), RGBA{255, 255, 255, 255}, 4));
    EXPECT_FALSE(UIImageTools::resize(nullptr, CGSizeMake(29, 29)));
    // A zero target size yields no image, as does a null image.
    EXPECT_FALSE(UIImageTools::resize(quarters, CGSizeZero));
}

// 29 points at scale 2 is 58 pixels: the corner pixels (0, 0) and (57, 57) fall outside the
// rounded shape of radius 6.525, while the middle pixel (29, 29) keeps the image's red.
TEST(UIImageTools, RoundedResizeClipsTheCornersAndDrawsTheBorderInside) {
    FakeHardware hardware("iPhone5,2", 320, 568, 2);
    auto red = solid(10, 10, kRed);
    auto bordered = UIImageTools::resize(red, CGSizeMake(29, 29), 6.525, 0.5, UIColor::colorWithWhite(0, 0.2));
    auto plain = UIImageTools::resize(red, CGSizeMake(29, 29), 6.525, 0.5, std::nullopt);
    for (const auto& image : {bordered, plain}) {
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), CGSizeMake(29, 29));
        EXPECT_EQ(image->scale(), 2);
        EXPECT_EQ(pixelAt(*image, 0, 0).a, 0);    // outside the rounded corner
        EXPECT_EQ(pixelAt(*image, 57, 57).a, 0);
        EXPECT_EQ(pixelAt(*image, 29, 29), kRed);  // the middle
    }
    // The border: a 0.5-point line along the edge, black at 20 % over red.
    EXPECT_TRUE(near(pixelAt(*bordered, 29, 0), RGBA{204, 0, 0, 255}, 3)) << pixelAt(*bordered, 29, 0);
    EXPECT_EQ(pixelAt(*bordered, 29, 2), kRed);
    EXPECT_EQ(pixelAt(*plain, 29, 0), kRed);
    // A larger radius takes more of the corner.
    auto round = UIImageTools::resize(red, CGSizeMake(29, 29), 14.5, 0, std::nullopt);
    EXPECT_EQ(pixelAt(*round, 5, 5).a, 0);
    EXPECT_EQ(pixelAt(*plain, 5, 5), kRed);

    // A zero radius raises NSInternalInconsistencyException naming the radius when there is an
    // image; with a null image the same arguments return null without raising.
    expectProgrammingError([&] { UIImageTools::resize(red, CGSizeMake(29, 29), 0.0, 1, std::nullopt); },
                           "Invalid parameter not satisfying: radius");
    // Asking nothing of nil checks nothing.
    EXPECT_FALSE(UIImageTools::resize(nullptr, CGSizeMake(29, 29), 0.0, 1, std::nullopt));
}

// A picture without an alpha channel is cut to the rounded shape as the
// same pixels with one are, to a level: at its own size (the header's icon)
// and shrunk, with and without a border.
TEST(UIImageTools, RoundedResizeCutsOpaquePicturesAsTheSamePixelsWithAlpha) {
    // The picture is 120 × 120 pixels, at scale 2 that is 60 × 60 points: a diagonal gradient with
    // a white arc of width 9 around the centre. RGB24 stores no alpha, so its image is opaque;
    // ARGB32 holds the same colours with alpha.
    FakeHardware hardware("iPhone5,2", 320, 568, 2);
    auto picture = [](cairo_format_t format) {
        cairo_surface_t* surface = cairo_image_surface_create(format, 120, 120);
        cairo_t* cr = cairo_create(surface);
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 120, 120);
        cairo_pattern_add_color_stop_rgb(gradient, 0, 0.1, 0.7, 1);
        cairo_pattern_add_color_stop_rgb(gradient, 1, 0.2, 0.3, 0.9);
        cairo_set_source(cr, gradient);
        cairo_paint(cr);
        cairo_pattern_destroy(gradient);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 9);
        cairo_arc(cr, 60, 60, 35, 0.5, 5.5);
        cairo_stroke(cr);
        cairo_destroy(cr);
        return UIImage::imageWithCGImage(SWCGImageCreateWithSurface(surface), 2);
    };
    auto opaque = picture(CAIRO_FORMAT_RGB24), withAlpha = picture(CAIRO_FORMAT_ARGB32);
    ASSERT_TRUE(opaque && withAlpha);
    ASSERT_TRUE(opaque->CGImage()->isOpaque());
    ASSERT_FALSE(withAlpha->CGImage()->isOpaque());
    // Side 60 is the picture's own size and 29 shrinks it; the radius 0.225 × side is 13.5 at 60
    // and 6.525 at 29, the same ratio as the earlier rounded test.
    for (CGFloat side : {60.0, 29.0}) {
        const std::optional<UIColor> borders[] = {UIColor::colorWithWhite(0, 0.2), std::nullopt};
        for (const auto& border : borders) {
            SCOPED_TRACE(testing::Message() << side << (border ? " with a border" : ""));
            auto cut = UIImageTools::resize(opaque, CGSizeMake(side, side), 0.225 * side, 0.5, border);
            auto expected = UIImageTools::resize(withAlpha, CGSizeMake(side, side), 0.225 * side, 0.5, border);
            ASSERT_TRUE(cut && expected);
            ASSERT_EQ(pixelWidth(cut), pixelWidth(expected));
            // Every premultiplied channel of every pixel.
            EXPECT_LE(SWTest::largestByteDifference(cut->CGImage()->surface(), expected->CGImage()->surface()), 1);
            // Even an opaque input must come out with a transparent corner.
            EXPECT_EQ(pixelAt(*cut, 0, 0).a, 0);
        }
    }
}

// The mask's left two columns are opaque and its right two are clear, so only the left half of the
// red image should survive.
TEST(UIImageTools, MaskedResizeCutsToTheMaskAndGrowsForTheBorder) {
    auto red = solid(4, 4, kRed);
    auto leftHalf = UIImage::imageWithData(makePNG(4, 4, [](int x, int) { return x < 2 ? kBlue : kClear; }));
    {
        FakeHardware hardware("iPhone1,1", 320, 480, 1);
        // At scale 1 with a zero border width, the size stays 4 × 4 even though a colour is given;
        // pixel (1, 2) is under the mask's opaque half and (3, 2) is not.
        auto masked = UIImageTools::resize(red, CGSizeMake(4, 4), leftHalf, 0, UIColor::blackColor());
        ASSERT_TRUE(masked);
        EXPECT_EQ(masked->size(), CGSizeMake(4, 4));
        EXPECT_EQ(pixelAt(*masked, 1, 2), kRed);
        EXPECT_EQ(pixelAt(*masked, 3, 2), kClear);
    }
    {
        FakeHardware hardware("iPhone5,2", 320, 568, 2);
        // A border of 1 at scale 2: 2 points more on each axis; the blue
        // silhouette fills the new image from 0, the image sits at (1, 1).
        auto framed = UIImageTools::resize(red, CGSizeMake(4, 4), leftHalf, 1, UIColor::colorWithRed(0, 0, 1, 1));
        ASSERT_TRUE(framed);
        EXPECT_EQ(framed->size(), CGSizeMake(6, 6));
        EXPECT_EQ(framed->scale(), 2);
        // Pixel coordinates are twice the points. Column 0 is the blue silhouette at the edge,
        // column 3 (point 1.5) lies in the image's kept left half, and column 11 (point 5.5) is
        // left clear.
        EXPECT_EQ(pixelAt(*framed, 0, 6), kBlue);
        EXPECT_EQ(pixelAt(*framed, 3, 6), kRed);
        EXPECT_EQ(pixelAt(*framed, 11, 6), kClear);
        // Without a colour there is no border and no growth.
        auto bare = UIImageTools::resize(red, CGSizeMake(4, 4), leftHalf, 1, std::nullopt);
        EXPECT_EQ(bare->size(), CGSizeMake(4, 4));
    }
    // A null mask raises NSInternalInconsistencyException naming the mask.
    expectProgrammingError([&] { UIImageTools::resize(red, CGSizeMake(4, 4), nullptr, 0, std::nullopt); },
                           "Invalid parameter not satisfying: mask");
}

// The base is 10 × 10 points at scale 2. The 3 × 2-point overlay is placed bottom-right, covering
// points 7 to 10 across and 8 to 10 down, which is pixels 14 to 19 and 16 to 19. Pixels (13, 19)
// and (19, 15) lie just outside it and stay red.
TEST(UIImageTools, OverlaySitsInTheBottomRightCorner) {
    auto base = solid(20, 20, kRed, 2);  // 10 x 10 points
    auto overlay = solid(3, 2, kBlue);   // 3 x 2 points
    auto combined = UIImageTools::addOverlay(base, overlay);
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->size(), CGSizeMake(10, 10));
    EXPECT_EQ(combined->scale(), 2);
    EXPECT_EQ(pixelAt(*combined, 19, 19), kBlue);
    EXPECT_EQ(pixelAt(*combined, 14, 16), kBlue);   // the overlay's top-left pixel
    EXPECT_EQ(pixelAt(*combined, 13, 19), kRed);
    EXPECT_EQ(pixelAt(*combined, 19, 15), kRed);
    // A null overlay leaves the base's pixels unchanged; a null base gives no image.
    EXPECT_EQ(pixelAt(*UIImageTools::addOverlay(base, nullptr), 19, 19), kRed);
    EXPECT_FALSE(UIImageTools::addOverlay(nullptr, overlay));
}

// Each file is written into a temporary directory: a real PNG, a real JPEG, text with a .png name,
// and a JPEG of only start and end markers with no frame header.
TEST(UIImageTools, SizeOfImageAtPathReadsPixelsFromTheHeader) {
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "icon@2x.png", makePNG(40, 30, kRed));
    SWTest::writeFile(dir / "photo.jpg", makeJPEG(33, 17, kRed));
    SWTest::writeFile(dir / "notes.png", "no image");
    SWTest::writeFile(dir / "noframe.jpg", std::string("\xff\xd8\xff\xd9", 4));
    const std::pair<const char*, CGSize> cases[] = {
        {"icon@2x.png", {40, 30}},  // pixels, whatever the name says of the scale
        {"photo.jpg", {33, 17}},
        {"notes.png", {0, 0}},
        {"noframe.jpg", {0, 0}},
        {"missing.png", {0, 0}},
    };
    // The size is in pixels read from the header, so "@2x" does not halve it; unreadable,
    // frameless and missing files all give 0 × 0.
    for (const auto& [name, size] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UIImageTools::sizeOfImageAtPath(dir / name), size);
    }
}

// Just enough of a view for rendering it.
struct FakeLayer {
    UIColor colour;
    // Only the one-point square at the origin is filled, so the rest of the rendered image shows
    // what the context starts with.
    void renderInContext(CGContextRef context) const {
        colour.setFill();
        CGContextFillRect(context, CGRectMake(0, 0, 1, 1));
    }
};

// Supplies bounds, isOpaque and layer, the members imageFromView is called through here; bounds
// simply returns the frame.
struct FakeView {
    CGRect frame;
    bool opaque;
    FakeLayer contents;
    CGRect bounds() const { return frame; }
    bool isOpaque() const { return opaque; }
    const FakeLayer* layer() const { return &contents; }
};

// The 3 × 2-point view at scale 2 renders as 6 × 4 pixels: pixel (1, 1) lies in the green square,
// and (5, 3) lies outside it, so it shows the context's starting fill.
TEST(UIImageTools, ImageFromViewRendersItsLayer) {
    FakeHardware hardware("iPhone5,2", 320, 568, 2);
    FakeView view{CGRectMake(0, 0, 3, 2), true, FakeLayer{UIColor::colorWithRed(0, 1, 0, 1)}};
    auto image = UIImageTools::imageFromView(view);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(3, 2));
    EXPECT_EQ(image->scale(), 2);
    EXPECT_TRUE(image->CGImage()->isOpaque());
    EXPECT_EQ(pixelAt(*image, 1, 1), kGreen);
    // Outside the square, an opaque view's image is opaque black.
    EXPECT_EQ(pixelAt(*image, 5, 3), (RGBA{0, 0, 0, 255}));

    view.opaque = false;
    image = UIImageTools::imageFromView(view);
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->CGImage()->isOpaque());
    // A non-opaque view's image is transparent outside the square.
    EXPECT_EQ(pixelAt(*image, 5, 3), kClear);

    view.frame = CGRectZero;
    // A zero frame yields no image.
    EXPECT_FALSE(UIImageTools::imageFromView(view));
    // The failed context was ended: nothing is left behind.
    EXPECT_FALSE(UIGraphicsGetCurrentContext());
}

}  // namespace
