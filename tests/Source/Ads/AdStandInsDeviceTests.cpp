// What a device image says of the world, as the platform's stand-ins read
// it: made with --network cellular --carrier 310:us --time-zone
// Europe/Berlin --ad-client MoPub=raise,fill,fill --ad-client
// AdColony=ready,silent,expired,2. The records are read at every question
// (but the region, once per process), so the test also changes them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <unistd.h>

#include "AdClients/SWSimulatedAdClient.h"
#include "Ads/SWAdController.h"
#include "Ads/SWAdNetworkChecks.h"
#include "Foundation/NSTimeZone.h"
#include "Foundation/PropertyList.h"
#include "TestSupport.h"

namespace {

using Behaviour = SWSimulatedAdBehaviour;

TEST(AdStandInsDeviceTest, TheImagesFactsReachTheChecks) {
    ASSERT_TRUE(SWTest::insideDevice());
    // Cellular: reachable.
    SCNetworkReachabilityFlags flags = 0;
    sockaddr_in zero{};
    zero.sin_family = AF_INET;
    auto reachability = SCNetworkReachabilityCreateWithAddress(reinterpret_cast<sockaddr*>(&zero), sizeof zero);
    ASSERT_TRUE(SCNetworkReachabilityGetFlags(reachability.get(), &flags));
    EXPECT_EQ(flags, kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsTransientConnection |
                         kSCNetworkReachabilityFlagsIsWWAN);
    EXPECT_TRUE(isNetworkReachable());

    auto carrier = CTTelephonyNetworkInfo().subscriberCellularProvider();
    ASSERT_TRUE(carrier);
    EXPECT_EQ(carrier->mobileCountryCode, "310");
    EXPECT_EQ(carrier->isoCountryCode, "us");
    EXPECT_EQ(NSTimeZone::systemTimeZone().name(), "Europe/Berlin");
    EXPECT_TRUE(isEURegion()) << "a US carrier in Berlin";

    EXPECT_EQ(Behaviour::forService("MoPub").start, Behaviour::Start::Raise);
    Behaviour colony = Behaviour::forService("AdColony");
    EXPECT_EQ(colony.banner, Behaviour::Load::Silent);
    EXPECT_EQ(colony.interstitial, Behaviour::Interstitial::Expired);
    EXPECT_EQ(colony.delay, 2);
    Behaviour adMob = Behaviour::forService("AdMob");
    EXPECT_EQ(adMob.start, Behaviour::Start::Ready);
    EXPECT_EQ(adMob.banner, Behaviour::Load::Fill);

    // A connection that needs the user and is not cellular: not reachable.
    ASSERT_TRUE(PlistValue(PlistValue::Dictionary{
                               {kSWNetworkReachabilityFlagsKey,
                                PlistValue::Array{"Reachable", "ConnectionRequired", "ConnectionOnDemand",
                                                  "InterventionRequired"}}})
                    .writeFile(kSWNetworkReachabilityPlistPath, PlistValue::Format::XML));
    EXPECT_FALSE(isNetworkReachable());
    // A damaged record tells nothing; no record, no network.
    SWTest::writeFile(kSWNetworkReachabilityPlistPath, "<plist><dict>");
    EXPECT_FALSE(SCNetworkReachabilityGetFlags(reachability.get(), &flags));
    ::unlink(kSWNetworkReachabilityPlistPath);
    ASSERT_TRUE(SCNetworkReachabilityGetFlags(reachability.get(), &flags));
    EXPECT_EQ(flags, 0u);
}

TEST(AdStandInsDeviceTest, AHostsFileNamingTheAdServerTurnsAdsOff) {
    EXPECT_FALSE(hostsFileBlocksAds());
    std::string hosts = SWTest::readFile("/private/etc/hosts");
    // In place: /etc/hosts is a bind of this very file.
    std::string blocked = hosts + "0.0.0.0\tpagead2.GoogleAds.g.doubleclick.net\n";
    int fd = ::open("/private/etc/hosts", O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, blocked.data(), blocked.size()), static_cast<ssize_t>(blocked.size()));
    ::close(fd);
    EXPECT_TRUE(hostsFileBlocksAds());
    auto controller = SWAdController::make(std::make_shared<SWAdScheduler>(std::vector<std::shared_ptr<SWAdProvider>>{}));
    EXPECT_EQ(controller->scheduler(), nullptr);
}

}  // namespace
