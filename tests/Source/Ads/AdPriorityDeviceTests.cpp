// The priority list fetched from the maker's server, inside a device: a
// local HTTPS server answers for the maker's host, which the device's own
// hosts file maps to the loopback address, with a certificate that only the
// device's trust store vouches for. The fetch stores the list under
// "adPriority" and applies it; without the server nothing changes. The
// trust store itself is taken only from root.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "Ads/SWAdController.h"
#include "Ads/SWAdScheduler.h"
#include "App/SWBuilder.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/SWURLLoader.h"
#include "MakerServer.h"
#include "RunLoopPump.h"
#include "Services/SWMakerWebServer.h"
#include "TestSupport.h"

namespace {

using SWTest::MakerServer;

class AdPriorityDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice());
        // A certificate for the maker's host, trusted by this device alone.
        ASSERT_TRUE(SWTest::makeMakerCertificate(folder.path()));
        std::filesystem::create_directories(folder / "www/sweepora/txt");
        SWTest::writeFile(folder / "www/sweepora/txt/ad_priority.txt", "AdMob:0\nMoPub:5\nUnknown:7\nAdColony\n");
        hosts.emplace();
        ASSERT_NE(SWTest::readFile("/etc/hosts").find(kSWMakerWebHost), std::string::npos);
    }
    void TearDown() override { hosts.reset(); }

    void trust(mode_t mode = 0644, uid_t owner = 0) { SWTest::trustMakerCertificate(folder.path(), mode, owner); }

    SWTest::TemporaryDirectory folder;
    std::optional<SWTest::MakerHostOnLoopback> hosts;
};

TEST_F(AdPriorityDeviceTest, TheListIsFetchedStoredAndApplied) {
    MakerServer server(folder.path());
    ASSERT_TRUE(server.ready());
    const std::string URL = SWMakerWebServerURL(kSWAdPriorityListPath);

    // Not yet trusted: the load fails.
    EXPECT_EQ(SWAdScheduler::loadASCIIText(URL), std::nullopt);
    trust();
    EXPECT_EQ(SWAdScheduler::loadASCIIText(URL), "AdMob:0\nMoPub:5\nUnknown:7\nAdColony\n");

    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    defaults.removeObjectForKey(kSWAdPriorityDefaultsKey);
    auto scheduler = SWBuilder::shared().adScheduler();
    ASSERT_EQ(scheduler->providers().size(), 3u) << "the iOS 8 build on iOS 13";
    int completions = 0;
    scheduler->fetchPrioritiesWithCompletion([&] { ++completions; });
    ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return completions > 0; }, 60));
    EXPECT_EQ(defaults.dictionaryForKey(kSWAdPriorityDefaultsKey),
              (PlistValue::Dictionary{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}));
    EXPECT_EQ(scheduler->currentPriorities(), (SWAdScheduler::Priorities{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}));
    for (int i = 0; i < 50; ++i) {
        for (const auto& provider : scheduler->scheduleProviders()) EXPECT_NE(provider->name(), "AdMob");
    }

    // A list that is not ASCII is no list.
    SWTest::writeFile(folder / "www/sweepora/txt/ad_priority.txt", "AdMob:7\n\xc3\xa9\n");
    EXPECT_EQ(SWAdScheduler::loadASCIIText(URL), std::nullopt);

    // Without the server nothing changes and the completion never runs.
    server.stop();
    EXPECT_EQ(SWAdScheduler::loadASCIIText(URL), std::nullopt);
    auto later = SWBuilder::shared().adScheduler();
    bool completed = false;
    later->fetchPrioritiesWithCompletion([&] { completed = true; });
    EXPECT_FALSE(SWTest::runMainRunLoopUntil([&] { return completed; }, 3));
    EXPECT_EQ(defaults.dictionaryForKey(kSWAdPriorityDefaultsKey),
              (PlistValue::Dictionary{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}));
    EXPECT_EQ(later->currentPriorities(), (SWAdScheduler::Priorities{{"AdMob", 0}, {"AdColony", 1}, {"MoPub", 5}}))
        << "the stored list stays in force";

    // The device has no network: the ad controller shows nothing.
    auto controller = SWBuilder::shared().adController();
    controller->refreshAds();
    EXPECT_FALSE(controller->bannerIsLoading());
    EXPECT_FALSE(controller->bannerIsVisible());
    EXPECT_EQ(controller->interstitial(), nullptr);
}

TEST_F(AdPriorityDeviceTest, TheTrustStoreIsRootsToGive) {
    trust();
    EXPECT_TRUE(SWURLLoader::deviceTrustStore());
    trust(0664);
    EXPECT_FALSE(SWURLLoader::deviceTrustStore()) << "writable by its group";
    trust(0644, 501);
    EXPECT_FALSE(SWURLLoader::deviceTrustStore()) << "the mobile user's";
    ::unlink(SWURLLoader::kTrustStorePath);
    ASSERT_EQ(::symlink((folder / "cert.pem").c_str(), SWURLLoader::kTrustStorePath), 0);
    ASSERT_EQ(::lchown(SWURLLoader::kTrustStorePath, 501, 501), 0);
    EXPECT_FALSE(SWURLLoader::deviceTrustStore()) << "through the mobile user's link";
    ::unlink(SWURLLoader::kTrustStorePath);
    EXPECT_FALSE(SWURLLoader::deviceTrustStore());
    // Without a store the server's own certificate is not trusted.
    MakerServer server(folder.path());
    ASSERT_TRUE(server.ready());
    EXPECT_EQ(SWAdScheduler::loadASCIIText(SWMakerWebServerURL(kSWAdPriorityListPath)), std::nullopt);
}

}  // namespace
