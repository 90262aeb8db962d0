// The screen helpers on real device images of several models. The expected
// facts come from the build (SW_EXPECT_*).
#include <gtest/gtest.h>

#include "Categories/UIScreen+Additions.h"
#include "TestSupport.h"
#include "UIKit/UIApplication.h"

namespace {

TEST(UIScreenOnDevice, TheModelsScreen) {
    ASSERT_TRUE(SWTest::insideDevice());
    const UIScreen& screen = UIScreen::mainScreen();
    EXPECT_EQ(screen.scale(), SW_EXPECT_SCALE);
    EXPECT_EQ(screen.bounds(), CGRectMake(0, 0, SW_EXPECT_WIDTH, SW_EXPECT_HEIGHT));
    EXPECT_EQ(UIScreenAdditions::rotationAwareSize(screen), CGSizeMake(SW_EXPECT_WIDTH, SW_EXPECT_HEIGHT));
    EXPECT_EQ(UIScreenAdditions::isiPadDisplay(), SW_EXPECT_PAD);
    EXPECT_EQ(UIScreenAdditions::isThin(screen), SW_EXPECT_THIN);
    EXPECT_EQ(UIScreenAdditions::isWide(screen), SW_EXPECT_WIDE);
    EXPECT_TRUE(UIScreenAdditions::orientationIsPortrait());

    // Turned to landscape, the size as shown turns on every system.
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationLandscapeLeft);
    EXPECT_EQ(UIScreenAdditions::rotationAwareSize(screen), CGSizeMake(SW_EXPECT_HEIGHT, SW_EXPECT_WIDTH));
    EXPECT_TRUE(UIScreenAdditions::isWide(screen));
    EXPECT_FALSE(UIScreenAdditions::orientationIsPortrait());
}

}  // namespace
