// The screen helpers on pretended hardware.
#include <gtest/gtest.h>

#include "Categories/UIScreen+Additions.h"
#include "Foundation/NSFoundationVersion.h"
#include "ImageTestSupport.h"
#include "UIKit/UIApplication.h"

using SWTest::FakeHardware;

namespace {

// Sets the orientation on the shared application; the size helpers read it, and it stays set for
// later calls.
void landscape() { UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationLandscapeRight); }

// The screen is 320 × 568 points in portrait; thin and wide are judged on the size as shown, so
// turning to landscape swaps the size and flips both.
TEST(UIScreenAdditions, SizeAsShownTurnsWithTheInterfaceOnEverySystem) {
    FakeHardware hardware("iPhone5,2", 320, 568, 2);
    const UIScreen& screen = UIScreen::mainScreen();

    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_0);
    EXPECT_EQ(UIScreenAdditions::rotationAwareSize(screen), CGSizeMake(320, 568));
    EXPECT_TRUE(UIScreenAdditions::isThin(screen));
    EXPECT_FALSE(UIScreenAdditions::isWide(screen));
    landscape();
    EXPECT_EQ(UIScreenAdditions::rotationAwareSize(screen), CGSizeMake(568, 320));
    EXPECT_TRUE(UIScreenAdditions::isWide(screen));
    EXPECT_FALSE(UIScreenAdditions::isThin(screen));

    // The last system whose bounds stay upright.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_7_1);
    // Still in landscape from above, so on iOS 7.1 the helper itself swaps the upright bounds.
    EXPECT_EQ(UIScreenAdditions::rotationAwareSize(screen), CGSizeMake(568, 320));

    // From iOS 8 the bounds have turned already and are taken as they are.
    SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
    // On iOS 8 the result is exactly screen.bounds().size, which the fake screen already reports
    // turned as 568 × 320.
    EXPECT_EQ(UIScreenAdditions::rotationAwareSize(screen), screen.bounds().size);
    EXPECT_EQ(UIScreenAdditions::rotationAwareSize(screen), CGSizeMake(568, 320));
    EXPECT_TRUE(UIScreenAdditions::isWide(screen));
}

// Only the 320-point-wide phone counts as thin; of these models only the 768-point-wide one counts
// as wide, and its machine name makes it a pad.
TEST(UIScreenAdditions, ThinAndWideByModel) {
    const struct {
        const char* machine;
        double width, height, scale;
        bool thin, wide, pad;
    } cases[] = {
        {"iPhone3,1", 320, 480, 2, true, false, false},
        {"iPhone7,2", 375, 667, 2, false, false, false},
        {"iPhone7,1", 414, 736, 3, false, false, false},  // 414 is not above 420
        {"iPad2,1", 768, 1024, 1, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.machine);
        FakeHardware hardware(c.machine, c.width, c.height, c.scale);
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_9_0);
        EXPECT_EQ(UIScreenAdditions::isThin(UIScreen::mainScreen()), c.thin);
        EXPECT_EQ(UIScreenAdditions::isWide(UIScreen::mainScreen()), c.wide);
        EXPECT_EQ(UIScreenAdditions::isiPadDisplay(), c.pad);
    }
    // Outside a device the device cannot tell: no pad.
    EXPECT_FALSE(UIScreenAdditions::isiPadDisplay());
}

// Upside-down counts as portrait; unknown does not.
TEST(UIScreenAdditions, PortraitEitherWayUp) {
    const std::pair<UIInterfaceOrientation, bool> cases[] = {
        {UIInterfaceOrientationPortrait, true},
        {UIInterfaceOrientationPortraitUpsideDown, true},
        {UIInterfaceOrientationLandscapeLeft, false},
        {UIInterfaceOrientationLandscapeRight, false},
        {UIInterfaceOrientationUnknown, false},
    };
    for (const auto& [orientation, portrait] : cases) {
        UIApplication::sharedApplication().setStatusBarOrientation(orientation);
        EXPECT_EQ(UIScreenAdditions::orientationIsPortrait(), portrait) << orientation;
    }
    // Portrait is restored afterwards, since the orientation is shared application state.
    UIApplication::sharedApplication().setStatusBarOrientation(UIInterfaceOrientationPortrait);
}

}  // namespace
