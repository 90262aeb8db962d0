// Systems that lack one or both of the private icon calls. Built twice:
// without the older call (SW_HIDE_ICON_CALL), and without either
// (SW_HIDE_ICON_CALLS).
#include <gtest/gtest.h>

#include "AppIconFixtures.h"
#include "Categories/UIImage+AppIcons.h"
#include "TestSupport.h"
#include "UIKit/UIApplicationIcons.h"

using namespace SWTest;

namespace {

TEST(AppIconsWithoutCalls, OnlyTheCallsTheSystemOffersAreUsed) {
    ASSERT_TRUE(insideDevice());
    ASSERT_TRUE(installIconFixtures());
    ASSERT_TRUE(installWebSheet({10, 120, 200, 255}));
    // Taken away before the first icon is asked for: the lookup is made once.
    SWSetUIImageSelectorAvailableForTesting(kSWApplicationIconSelector, false);
#ifdef SW_HIDE_ICON_CALLS
    SWSetUIImageSelectorAvailableForTesting(kSWApplicationIconRoleSelector, false);
    EXPECT_FALSE(UIImageAppIcons::appIconForBundleIdentifier(kModernApp));
    // No web sheet icon either: the bundle's placeholder.
    auto placeholder = UIImageAppIcons::placeholderAppIcon();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->size(), CGSizeMake(29, 29));
    EXPECT_NE(pixelAt(*placeholder, 20, 20), (RGBA{10, 120, 200, 255}));
#else
    // The newer form answers.
    auto icon = UIImageAppIcons::appIconForBundleIdentifier(kModernApp);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), CGSizeMake(29, 29));
    auto placeholder = UIImageAppIcons::placeholderAppIcon();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(pixelAt(*placeholder, 20, 20), (RGBA{10, 120, 200, 255}));
#endif
    // Giving a call back later changes nothing in this process.
    SWSetUIImageSelectorAvailableForTesting(kSWApplicationIconSelector, true);
    SWSetUIImageSelectorAvailableForTesting(kSWApplicationIconRoleSelector, true);
#ifdef SW_HIDE_ICON_CALLS
    EXPECT_FALSE(UIImageAppIcons::appIconForBundleIdentifier(kModernApp));
#endif
}

}  // namespace
