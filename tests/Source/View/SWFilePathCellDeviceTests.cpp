// The file-path cell's browse button inside a device with the application
// bundle: the search glyph tinted in the scheme's tint (darker while
// pressed) from iOS 7, the older glyph with the touch glow before.
#include <gtest/gtest.h>

#include <vector>

#include "Categories/UIColor+Additions.h"
#include "View/Theming/UIColor+SWColorScheme.h"
#include "Foundation/NSFoundationVersion.h"
#include "ImageTestSupport.h"
#include "TestSupport.h"
#include "View/Table/SWTableViewCell.h"

namespace {

using SWTest::RGBA;

// The colour of the image's most opaque pixel, where the glyph is solid.
RGBA solidPixel(const UIImage& image) {
    RGBA best;
    CGSize size = image.size();
    int w = int(size.width * image.scale()), h = int(size.height * image.scale());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            RGBA p = SWTest::pixelAt(image, x, y);
            if (p.a > best.a) best = p;
        }
    return best;
}

RGBA rgba(const UIColor& c) {
    return {int(std::lround(c.red() * 255)), int(std::lround(c.green() * 255)), int(std::lround(c.blue() * 255)), 255};
}

TEST(SWFilePathCellOnDevice, BrowseButtonGlyph) {
    ASSERT_TRUE(SWTest::insideDevice());
    SWFilePathTableViewCell cell(UITableViewCellStyleDefault, "path");
    UIButton* button = cell.browseButton();
    auto normal = button->imageForState(UIControlStateNormal);
    ASSERT_TRUE(normal) << "the glyph comes from the bundle";
    EXPECT_EQ(normal->size(), CGSizeMake(22, 22));
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0) {
        UIColor tint = UIColorSWColorScheme::generalTintColor();
        EXPECT_TRUE(SWTest::near(solidPixel(*normal), rgba(tint))) << solidPixel(*normal);
        auto pressed = button->imageForState(UIControlStateHighlighted);
        ASSERT_TRUE(pressed);
        ASSERT_NE(pressed, normal);
        EXPECT_TRUE(SWTest::near(solidPixel(*pressed), rgba(*UIColorAdditions::darkerColor(tint)))) << solidPixel(*pressed);
        EXPECT_FALSE(button->showsTouchWhenHighlighted());
    } else {
        // The older glyph is drawn in its own colours and glows when touched.
        auto old = UIImage::imageNamed("SearchIconOld");
        ASSERT_TRUE(old);
        EXPECT_EQ(solidPixel(*normal), solidPixel(*old));
        EXPECT_TRUE(button->showsTouchWhenHighlighted());
        EXPECT_EQ(button->imageForState(UIControlStateHighlighted), normal) << "no image of its own while pressed";
    }
}

}  // namespace
