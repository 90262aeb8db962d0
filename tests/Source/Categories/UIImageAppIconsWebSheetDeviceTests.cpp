// On a device that has the system's web sheet, its icon is the placeholder.
#include <gtest/gtest.h>

#include "AppIconFixtures.h"
#include "Categories/UIImage+AppIcons.h"
#include "TestSupport.h"

using namespace SWTest;

namespace {

TEST(AppIconsWithWebSheet, PlaceholderIsTheWebSheetsIcon) {
    ASSERT_TRUE(insideDevice());
    ASSERT_TRUE(installWebSheet({10, 120, 200, 255}));
    auto placeholder = UIImageAppIcons::placeholderAppIcon();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(UIImagePNGRepresentation(placeholder),
              UIImagePNGRepresentation(UIImageAppIcons::appIconForBundleIdentifier(kWebSheetApp)));
    EXPECT_EQ(placeholder.get(), UIImageAppIcons::placeholderAppIcon().get());
}

}  // namespace
