// Installed applications' icons and the placeholder, inside a device.
#include <gtest/gtest.h>

#include <cmath>

#include "AppIconFixtures.h"
#include "Categories/UIImage+AppIcons.h"
#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "TestSupport.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIScreen.h"

using namespace SWTest;

namespace {

// Each test needs a device with the icon fixtures installed; SetUpTestSuite checks both once for
// the whole suite.
class AppIcons : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(insideDevice());
        ASSERT_TRUE(installIconFixtures());
    }

    static CGFloat scale() { return UIScreen::mainScreen().scale(); }
    // Icons are 29 points square, so 58 pixels at scale 2 and 87 at scale 3.
    static int pixels() { return static_cast<int>(std::lround(29 * scale())); }
    static RGBA middle(const UIImage& icon) { return pixelAt(icon, pixels() / 2, pixels() / 2); }
};

// The file a device of this scale and idiom draws for each example.
RGBA expectedModern() {
    // Scale 3 and above picks the 87-pixel file, scale 2 the 58-pixel one, and scale 1 chooses by
    // idiom between the pad and phone files.
    CGFloat scale = UIScreen::mainScreen().scale();
    if (scale >= 3) return kIcon87;
    if (scale >= 2) return kIcon58;
    return UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad ? kIcon29Pad : kIcon29;
}

RGBA expectedLegacy() {
    CGFloat scale = UIScreen::mainScreen().scale();
    if (scale >= 3) return kLegacyLarge;  // only Icon@2x.png has 87 pixels or more
    if (scale >= 2) return kLegacySmall2x;
    return kLegacySmall;
}

TEST_F(AppIcons, IconsAreSmallSystemIconsFromTheBestFile) {
    const std::pair<const char*, RGBA> cases[] = {
        {kModernApp, expectedModern()},
        {kLegacyApp, expectedLegacy()},  // found in its bundle container
        {kOldApp, kOldIcon},
        {kBrokenApp, kIcon29},
    };
    // Each icon is checked for point size, screen scale and pixel width, a centre within 3 of its
    // file's colour, and transparent corners.
    for (const auto& [identifier, colour] : cases) {
        SCOPED_TRACE(identifier);
        auto icon = UIImageAppIcons::appIconForBundleIdentifier(identifier);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->size(), CGSizeMake(29, 29));
        EXPECT_EQ(icon->scale(), scale());
        EXPECT_EQ(CGImageGetWidth(icon->CGImage()), static_cast<size_t>(pixels()));
        EXPECT_TRUE(near(middle(*icon), colour, 3)) << middle(*icon);
        // The system's rounded corners.
        EXPECT_EQ(pixelAt(*icon, 0, 0).a, 0);
        EXPECT_EQ(pixelAt(*icon, pixels() - 1, pixels() - 1).a, 0);
        // Never cached: every call draws a new icon.
        EXPECT_NE(UIImageAppIcons::appIconForBundleIdentifier(identifier).get(), icon.get());
    }
}

TEST_F(AppIcons, ApplicationsWithoutIconsOrBundlesHaveNone) {
    // An application without an icon, one not installed and an empty identifier all give no image.
    for (const char* identifier : {kNoIconApp, "com.example.notinstalled", ""}) {
        SCOPED_TRACE(identifier);
        EXPECT_FALSE(UIImageAppIcons::appIconForBundleIdentifier(identifier));
    }
}

TEST_F(AppIcons, ApplicationsInstalledOrRemovedLaterAreSeen) {
    ASSERT_TRUE(UIImageAppIcons::appIconForBundleIdentifier(kModernApp));
    EXPECT_FALSE(UIImageAppIcons::appIconForBundleIdentifier("com.example.late"));
    // Writes a new bundle after an earlier lookup; finding it, and losing it after removal, shows
    // the applications are looked up again on each call.
    DeviceImage device("/");
    ASSERT_TRUE(device.writePlist("/Applications/Late.app/Info.plist",
                                  PlistValue::Dictionary{{"CFBundleIdentifier", "com.example.late"},
                                                         {"CFBundleIconFile", "Icon.png"}}));
    ASSERT_TRUE(device.writeFile("/Applications/Late.app/Icon.png", makePNG(29, 29, kOldIcon)));
    auto icon = UIImageAppIcons::appIconForBundleIdentifier("com.example.late");
    ASSERT_TRUE(icon);
    EXPECT_TRUE(near(middle(*icon), kOldIcon, 3));

    ASSERT_TRUE(NSFileManager::removeItemAtPath("/Applications/Late.app"));
    EXPECT_FALSE(UIImageAppIcons::appIconForBundleIdentifier("com.example.late"));
}

TEST_F(AppIcons, PlaceholderComesFromTheBundleWithoutAWebSheet) {
    // Unlike application icons, the placeholder is one object kept for the process.
    auto placeholder = UIImageAppIcons::placeholderAppIcon();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder.get(), UIImageAppIcons::placeholderAppIcon().get());  // made once
    EXPECT_EQ(placeholder->size(), CGSizeMake(29, 29));
    EXPECT_EQ(placeholder->scale(), scale());
    EXPECT_EQ(pixelAt(*placeholder, 0, 0).a, 0);
    EXPECT_EQ(middle(*placeholder).a, 255);
    // The faint dark border along the edge.
    RGBA edge = pixelAt(*placeholder, pixels() / 2, 0), inside = pixelAt(*placeholder, pixels() / 2, 3);
    // Along the top edge, the middle pixel is darker than the one three pixels in, because of the
    // border.
    EXPECT_LT(edge.r + edge.g + edge.b, inside.r + inside.g + inside.b);
    if (scale() == 2) {
        // (1.75, 1.75) points lies inside the older, smaller corners only.
        int alpha = pixelAt(*placeholder, 3, 3).a;
        // Before the Foundation version named here the corner pixel is fully opaque; from that
        // version on, its alpha stays under 40.
        if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_7_0) {
            EXPECT_EQ(alpha, 255);
        } else {
            EXPECT_LT(alpha, 40);
        }
    }
    // An application's own icon is never taken for the placeholder.
    auto png = UIImagePNGRepresentation(placeholder);
    // Comparing PNG data checks that the placeholder differs from the modern fixture application's
    // icon.
    EXPECT_NE(png, UIImagePNGRepresentation(UIImageAppIcons::appIconForBundleIdentifier(kModernApp)));
}

}  // namespace
