/*
 * Tests the colour helpers: reading colours from hex strings, splitting a colour into hue,
 * saturation and brightness, making darker and lighter shades, and two fixed custom colours.
 * expectColor compares each component within 1e-9 and names the failing case.
 */
#include "Categories/UIColor+Additions.h"

#include <gtest/gtest.h>

namespace {

using namespace UIColorAdditions;

void expectColor(const std::optional<UIColor>& color, CGFloat r, CGFloat g, CGFloat b, CGFloat a, const char* what) {
    ASSERT_TRUE(color.has_value()) << what;
    EXPECT_NEAR(color->red(), r, 1e-9) << what;
    EXPECT_NEAR(color->green(), g, 1e-9) << what;
    EXPECT_NEAR(color->blue(), b, 1e-9) << what;
    EXPECT_NEAR(color->alpha(), a, 1e-9) << what;
}

TEST(UIColorAdditionsTests, HexStrings) {
    // Lengths are counted in characters: "#1234\u00e9" is 7 bytes but 6
    // characters, "#FFFFFF\u00e9" 9 bytes but 8 characters.
    for (const char* refused : {"#FFF", "FFFFFF", "#FFFFFFF", "", "#", "#FFFFFFFFFF", "#1234\u00e9", "#FFFFFF\u00e9",
                                "#12\U0001F600"}) {
        // Only seven or nine characters starting with '#' are read; every other length gives no
        // colour.
        EXPECT_EQ(colorWithHexString(refused), std::nullopt) << refused;
    }
    struct Case {
        const char* text;
        CGFloat r, g, b, a;
    };
    // Nine characters put alpha first, as in #80FF0000; the hex digits are read as one number up
    // to the first non-digit and split into bytes from the low end, so #12345é gives 0x012345: red
    // 0x01, green 0x23, blue 0x45.
    const Case cases[] = {
        {"#FF8000", 1, 128 / 255.0, 0, 1},
        {"#ff8000", 1, 128 / 255.0, 0, 1},
        {"#80FF0000", 1, 0, 0, 128 / 255.0},
        {"#00000000", 0, 0, 0, 0},
        {"#FFFFFFFF", 1, 1, 1, 1},
        {"#ZZZZZZ", 0, 0, 0, 1},           // no digit read: 0
        {"#12ZZZZ", 0, 0, 18 / 255.0, 1},  // reading stops at the first non-digit
        // 7 and 9 characters in more bytes: read up to the first non-digit.
        {"#12345\u00e9", 0x01 / 255.0, 0x23 / 255.0, 0x45 / 255.0, 1},
        {"#1234567\u00e9", 0x23 / 255.0, 0x45 / 255.0, 0x67 / 255.0, 0x01 / 255.0},
        {"#1234\U0001F600", 0, 0x12 / 255.0, 0x34 / 255.0, 1},  // one character, two UTF-16 units
    };
    for (const Case& each : cases) {
        expectColor(colorWithHexString(each.text), each.r, each.g, each.b, each.a, each.text);
    }
}

TEST(UIColorAdditionsTests, HueSaturationBrightness) {
    struct Case {
        UIColor color;
        CGFloat hue, saturation, brightness;
    };
    // Greys have hue and saturation 0; for 1, 0, 0.5 the hue comes out at -30 degrees and wraps to
    // 330; for 0.5, 0.25, 0.25 saturation is (0.5 - 0.25) / 0.5 = 0.5 and brightness is the
    // largest component, 0.5.
    const Case cases[] = {
        {UIColor(0, 1), 0, 0, 0},
        {UIColor(0.4, 1), 0, 0, 0.4},
        {UIColor(1, 0, 0, 1), 0, 1, 1},
        {UIColor(0, 1, 0, 1), 1 / 3.0, 1, 1},
        {UIColor(0, 0, 1, 1), 2 / 3.0, 1, 1},
        {UIColor(1, 0, 0.5, 1), 330 / 360.0, 1, 1},  // negative hue turned positive
        {UIColor(1, 1, 0, 1), 1 / 6.0, 1, 1},        // a tie goes to red
        {UIColor(0.5, 0.25, 0.25, 0.3), 0, 0.5, 0.5},
    };
    for (const Case& each : cases) {
        // The outputs start at -1 so a value left unwritten fails; alpha must come back exactly.
        CGFloat h = -1, s = -1, b = -1, a = -1;
        ASSERT_TRUE(SW_getHue(each.color, &h, &s, &b, &a));
        EXPECT_NEAR(h, each.hue, 1e-9);
        EXPECT_NEAR(s, each.saturation, 1e-9);
        EXPECT_NEAR(b, each.brightness, 1e-9);
        EXPECT_EQ(a, each.color.alpha());
    }
}

TEST(UIColorAdditionsTests, DarkerAndLighter) {
    // Darker scales red, green and blue by 0.75 and lighter by 1.3, capped at 1, keeping alpha:
    // 0.5 lightens to 0.65 and 0.8 darkens to 0.6.
    expectColor(darkerColor(UIColor(1, 0, 0, 1)), 0.75, 0, 0, 1, "darker red");
    expectColor(lighterColor(UIColor::whiteColor()), 1, 1, 1, 1, "lighter white");
    expectColor(lighterColor(UIColor(0.5, 0.25, 0.25, 0.3)), 0.65, 0.325, 0.325, 0.3, "lighter brown");
    expectColor(darkerColor(UIColor(0.2, 0.4, 0.8, 0.5)), 0.15, 0.3, 0.6, 0.5, "darker blue");
    expectColor(UIColorCustomColors::lightBlueControlColor(), 0, 122 / 255.0, 1, 1, "light blue");
    expectColor(UIColorCustomColors::iconBorderColor(), 0, 0, 0, 0.2, "icon border");
}

}  // namespace
