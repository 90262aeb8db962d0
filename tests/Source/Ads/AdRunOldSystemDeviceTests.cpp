// The build for iOS 4 and 5 in the running application, inside an iOS 5
// device whose network is reachable and whose ad clients fill: it carries no
// ad client, so no banner ever comes.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "UIKit/UIImage.h"

namespace {

TEST(AdRunOldSystem, TheBuildForiOS4ShowsNoBanner) {
    SWTest::TemporaryDirectory dir;
    std::string script = dir / "script.txt";
    SWTest::writeFile(script, "wait 4\nexpect-not ~(simulated)\nscreenshot ios4\ntap-tab 0\nwait 2\nexpect-not ~(simulated)\n");
    auto result = SWTest::runProcess({"/usr/bin/env", "SWEEPORA_UI_SCRIPT=" + script,
                                      "SWEEPORA_SCREENSHOTS=" + (dir / "screens"),
                                      "/Applications/Sweepora.app/iOS4_Sweepora"},
                                     "", 120);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(dir / "screens/ios4.png"));
}

}  // namespace
