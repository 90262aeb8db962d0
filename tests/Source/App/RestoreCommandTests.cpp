// "-restore-togglable-items" run as the executable inside a device with
// add-ons, preference bundles and launch daemons, some of them switched off.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DeviceDaemons.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Model/Items/Togglable/SWCSAddonList.h"
#include "Model/Items/Togglable/SWDaemonList.h"
#include "Model/Items/Togglable/SWPreferenceBundleList.h"
#include "TestSupport.h"

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";
const DeviceImage kDevice("/");

bool allEnabled(SWTogglableItemList& list) {
    for (const auto& [key, item] : list.protectedItems())
        if (!item->currentEnabledState()) return false;
    return true;
}

TEST(RestoreCommand, SwitchesBackOnWhatWasSwitchedOff) {
    ASSERT_TRUE(SWTest::insideDevice());
    writeLaunchctlOverrides(kDevice, {{"com.apple.awdd", true}, {"com.apple.syslogd", true}});
    {
        SWCSAddonList addons;
        SWPreferenceBundleList bundles;
        ASSERT_FALSE(allEnabled(addons));
        ASSERT_FALSE(allEnabled(bundles));
        ASSERT_FALSE(SWDaemonList().currentEnabledState());
    }

    auto result = SWTest::runProcess({kExecutable, "-restore-togglable-items"}, "", 120);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");

    SWCSAddonList addons;
    SWPreferenceBundleList bundles;
    EXPECT_TRUE(allEnabled(addons));
    EXPECT_TRUE(allEnabled(bundles));
    EXPECT_TRUE(SWDaemonList().currentEnabledState());
    EXPECT_EQ(readLaunchctlOverrides(kDevice),
              (std::map<std::string, bool>{{"com.apple.awdd", false}, {"com.apple.syslogd", false}}));
}

}  // namespace
