// The three adapters over the simulated clients: how each starts its
// client, its banner sizes on a phone and an iPad display, loads that fail
// or never answer, interstitials shown and closed, an expired one, the
// requests of the build for iOS 6, and the builder's provider lists.
#include <gtest/gtest.h>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "AdClients/SWSimulatedAdViews.h"
#include "Ads/SWAdColony.h"
#include "Ads/SWAdMob.h"
#include "Ads/SWAdNetworkChecks.h"
#include "Ads/SWAdProvider.h"
#include "Ads/SWAdScheduler.h"
#include "Ads/SWMoPub.h"
#include "App/SWBuilder.h"
#include "Foundation/NSFoundationVersion.h"
#include "DisplayHost/SWUITestDriver.h"
#include "UIKit/UIViewController.h"

namespace {

using Behaviour = SWSimulatedAdBehaviour;
// The services whose behaviour and shared client the fixture resets; the same names are passed to
// SWSimulatedAdClient::shared in the tests.
const char* const kServices[] = {"AdMob", "AdColony", "MoPub"};

class SWAdAdaptersTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    // The clients are shared per service across tests, so each test starts from default behaviours
    // and cleared client records; the window shows root because root is the controller every
    // banner request and interstitial show is handed.
    SWAdAdaptersTest() {
        for (const char* service : kServices) {
            Behaviour::setForTesting(service, Behaviour{});
            SWSimulatedAdClient::shared(service).resetForTesting();
        }
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        advance(0);
    }
    // Any presentation still running is finished and root detached before the behaviours are set
    // back to nullopt, so no setting made by a test outlives it.
    ~SWAdAdaptersTest() override {
        UIViewController::finishRunningPresentation();
        window->setRootViewController(nullptr);
        for (const char* service : kServices) Behaviour::setForTesting(service, std::nullopt);
    }
    static void setBehaviour(const char* service, Behaviour behaviour) { Behaviour::setForTesting(service, behaviour); }

    // Configures, then asks for a banner; the answer after the queue ran.
    std::shared_ptr<UIView> banner(SWAdNetwork& adapter, double wait = 0) {
        bool ready = false;
        adapter.configureWithCompletion([&](bool value) { ready = value; });
        advance(0);
        EXPECT_TRUE(ready);
        std::shared_ptr<UIView> answer;
        bool answered = false;
        adapter.requestBannerWithController(root, [&](std::shared_ptr<UIView> view) {
            answered = true;
            answer = std::move(view);
        });
        advance(wait);
        lastAnswered = answered;
        return answer;
    }
    // Unlike banner, this neither configures first nor waits beyond advance(0), so only an answer
    // given without delay comes back.
    std::shared_ptr<SWAdInterstitial> interstitial(SWAdNetwork& adapter) {
        std::shared_ptr<SWAdInterstitial> answer;
        lastAnswered = false;
        adapter.requestInterstitialWithCompletion([&](std::shared_ptr<SWAdInterstitial> ad) {
            lastAnswered = true;
            answer = std::move(ad);
        });
        advance(0);
        return answer;
    }

    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    bool lastAnswered = false;
};

// On a phone, MoPub's banner is 340 by 50 and the other two 320 by 50; under the iPad hardware all
// three give 728 by 90.
TEST_F(SWAdAdaptersTest, BannersOfEachServiceOnAPhoneAndAnIPad) {
    struct Case {
        std::function<std::shared_ptr<SWAdNetwork>()> make;
        const char* title;
        CGSize phone;
    };
    const Case cases[] = {
        {[] { return std::make_shared<SWAdMob>(); }, "AdMob (simulated)", CGSizeMake(320, 50)},
        {[] { return std::make_shared<SWAdColony>(); }, "AdColony (simulated)", CGSizeMake(320, 50)},
        {[] { return std::make_shared<SWMoPub>(); }, "MoPub (simulated)", CGSizeMake(340, 50)},
    };
    for (const auto& c : cases) {
        auto adapter = c.make();
        auto view = std::dynamic_pointer_cast<SWSimulatedBannerView>(banner(*adapter));
        ASSERT_NE(view, nullptr) << c.title;
        EXPECT_EQ(view->bounds().size, c.phone) << c.title;
        EXPECT_EQ(view->title(), c.title);
        EXPECT_EQ(view->rootViewController(), root);
        {
            // The inner scope limits the iPad hardware to this one request, so the next case
            // starts on the phone again; banner() configures the same adapter a second time here.
            SWTest::FakeHardware pad("iPad4,1", 768, 1024, 2);
            auto padView = banner(*adapter);
            ASSERT_NE(padView, nullptr) << c.title;
            EXPECT_EQ(padView->bounds().size, CGSizeMake(728, 90)) << c.title;
        }
    }
}

TEST_F(SWAdAdaptersTest, EachServiceStartsItsClientItsOwnWay) {
    // The region is asked once per process: this device has a German SIM.
    CTTelephonyNetworkInfo::setProviderForTesting(std::optional<CTCarrier>(CTCarrier{.mobileCountryCode = "262"}));
    SWAdColony colony;
    banner(colony);
    const auto& colonyStart = SWSimulatedAdClient::shared("AdColony").startConfiguration();
    ASSERT_TRUE(colonyStart);
    EXPECT_EQ(colonyStart->applicationIdentifier, kSWAdColonyApplicationIdentifier);
    EXPECT_EQ(colonyStart->zoneIdentifiers,
              (std::vector<std::string>{kSWAdColonyBannerZone, kSWAdColonyInterstitialZone}));
    EXPECT_EQ(colonyStart->gdprRequired, true);
    EXPECT_EQ(colonyStart->gdprConsentString, "1");
    CTTelephonyNetworkInfo::setProviderForTesting(std::nullopt);

    // MoPub's start names its banner unit as the application identifier, and root, the controller
    // passed to the banner request, becomes its banner view controller.
    SWMoPub moPub;
    banner(moPub);
    const auto& moPubStart = SWSimulatedAdClient::shared("MoPub").startConfiguration();
    ASSERT_TRUE(moPubStart);
    EXPECT_EQ(moPubStart->applicationIdentifier, kSWMoPubBannerUnit);
    EXPECT_TRUE(moPubStart->legitimateInterestAllowed);
    EXPECT_EQ(moPub.bannerViewController(), root);

    // AdMob clears the client's test devices; its requests name none of their own.
    auto& adMobClient = SWSimulatedAdClient::shared("AdMob");
    // The test device is set before the adapter exists, so the empty list afterwards shows that
    // configuring cleared it.
    adMobClient.setTestDeviceIdentifiers({"a-test-device"});
    SWAdMob adMob;
    banner(adMob);
    interstitial(adMob);
    EXPECT_TRUE(adMobClient.testDeviceIdentifiers().empty());
    // Two loads: the banner and the interstitial asked for above.
    ASSERT_EQ(adMobClient.loadedRequests().size(), 2u);
    for (const auto& request : adMobClient.loadedRequests()) EXPECT_EQ(request.testDeviceIdentifiers, std::nullopt);
}

TEST_F(SWAdAdaptersTest, TheBuildForIOS6AsksWithoutTestDevicesAndIsReadyAtOnce) {
    const SWBuildProfile iOS6{"iOS6_Sweepora", kSWFoundationVersion_iOS_6_0, kSWFoundationVersion_iOS_8_0};
    // A five-second delay on the client shows that readiness does not wait for it: ready is read
    // right after the call, with no advance.
    setBehaviour("AdMob", Behaviour{.delay = 5});
    SWAdMob adMob(iOS6);
    bool ready = false;
    adMob.configureWithCompletion([&](bool value) { ready = value; });
    EXPECT_TRUE(ready) << "at once, before the client reports";
    EXPECT_EQ(SWSimulatedAdClient::shared("AdMob").startConfiguration()->applicationIdentifier,
              kSWAdMobApplicationIdentifier);
    // Null completions: only the recorded requests are checked.
    adMob.requestBannerWithController(root, nullptr);
    adMob.requestInterstitialWithCompletion(nullptr);
    const auto& requests = SWSimulatedAdClient::shared("AdMob").loadedRequests();
    ASSERT_EQ(requests.size(), 2u);
    // Here each request carries an empty list, not nullopt as in the default build's requests
    // above, and defaultAdRequest gives the same empty list.
    for (const auto& request : requests) EXPECT_EQ(request.testDeviceIdentifiers, std::vector<std::string>{});
    EXPECT_EQ(defaultAdRequest().testDeviceIdentifiers, std::vector<std::string>{});
    // Runs the clock past the five-second delay so the delayed answers come before the fixture
    // ends.
    advance(10);
}

TEST_F(SWAdAdaptersTest, LoadsThatFailWaitOrRaise) {
    SWAdMob adMob;
    setBehaviour("AdMob", Behaviour{.banner = Behaviour::Load::Fail, .interstitial = Behaviour::Interstitial::Fail});
    EXPECT_EQ(banner(adMob), nullptr);
    EXPECT_TRUE(lastAnswered) << "a failure answers nothing";
    EXPECT_EQ(interstitial(adMob), nullptr);
    EXPECT_TRUE(lastAnswered);

    setBehaviour("AdMob", Behaviour{.banner = Behaviour::Load::Silent, .interstitial = Behaviour::Interstitial::Silent});
    // Waiting 100 seconds shows that silence is not merely a long delay.
    EXPECT_EQ(banner(adMob, 100), nullptr);
    EXPECT_FALSE(lastAnswered) << "a silent client never answers";
    interstitial(adMob);
    EXPECT_FALSE(lastAnswered);

    // A delay holds the answer on the clock.
    setBehaviour("AdMob", Behaviour{.delay = 2});
    bool answered = false;
    // No configure here, since the banner calls above configured the adapter; 1.9 s leaves the
    // answer pending, and 0.2 s more brings the clock to 2.1 s, past the 2 s delay.
    adMob.requestBannerWithController(root, [&](std::shared_ptr<UIView>) { answered = true; });
    advance(1.9);
    EXPECT_FALSE(answered);
    advance(0.2);
    EXPECT_TRUE(answered);

    // A client that raises at start fails its provider for good.
    setBehaviour("MoPub", Behaviour{.start = Behaviour::Start::Raise});
    // The provider configures on the first request; the raise from MoPub's start does not reach
    // the test, the provider ends Failed and answers that single request once with no banner.
    auto provider = std::make_shared<SWAdProvider>(std::make_shared<SWMoPub>(), 1);
    std::vector<bool> answers;
    provider->requestBannerWithController(root, [&](std::shared_ptr<UIView> view) { answers.push_back(view != nullptr); });
    EXPECT_EQ(provider->configStatus(), SWAdProviderStatus::Failed);
    EXPECT_EQ(answers, std::vector<bool>{false});
}

TEST_F(SWAdAdaptersTest, InterstitialsShowTheirPlaceholderUntilClosed) {
    for (const char* service : kServices) {
        // AdMob and MoPub are matched by name; any other service gets AdColony.
        std::shared_ptr<SWAdNetwork> adapter = std::string(service) == "AdMob"      ? std::shared_ptr<SWAdNetwork>(std::make_shared<SWAdMob>())
                                               : std::string(service) == "MoPub" ? std::shared_ptr<SWAdNetwork>(std::make_shared<SWMoPub>())
                                                                                 : std::make_shared<SWAdColony>();
        auto ad = interstitial(*adapter);
        ASSERT_NE(ad, nullptr) << service;
        int completions = 0;
        ad->showOnViewController(root, [&] { ++completions; });
        // Both the presentation and, after the tap, the dismissal are given a second on the clock
        // before checking.
        advance(1);
        auto* shown = dynamic_cast<SWSimulatedInterstitialViewController*>(root->presentedViewController());
        ASSERT_NE(shown, nullptr) << service;
        EXPECT_EQ(shown->titleLabel()->text(), std::string(service) + " (simulated)");
        EXPECT_EQ(shown->view()->frame(), window->bounds()) << "full screen";
        EXPECT_EQ(completions, 0);
        ASSERT_TRUE(SWUITestDriver::tap(shown->closeButton()));
        advance(1);
        EXPECT_EQ(root->presentedViewController(), nullptr);
        EXPECT_EQ(completions, 1) << service;
    }
}

TEST_F(SWAdAdaptersTest, AnExpiredInterstitialShowsNothing) {
    // AdColony looks first and completes at once; the others ask the client,
    // which reports that it could not present.
    for (const char* service : {"AdColony", "AdMob"}) {
        setBehaviour(service, Behaviour{.interstitial = Behaviour::Interstitial::Expired});
        std::shared_ptr<SWAdNetwork> adapter = std::string(service) == "AdColony"
                                                   ? std::shared_ptr<SWAdNetwork>(std::make_shared<SWAdColony>())
                                                   : std::make_shared<SWAdMob>();
        auto ad = interstitial(*adapter);
        ASSERT_NE(ad, nullptr);
        int completions = 0;
        ad->showOnViewController(root, [&] { ++completions; });
        // Only AdColony completes inside the show call; AdMob's completion comes during
        // advance(1), and neither presents anything.
        if (std::string(service) == "AdColony") {
            EXPECT_EQ(completions, 1) << "at once";
        }
        advance(1);
        EXPECT_EQ(completions, 1) << service;
        EXPECT_EQ(root->presentedViewController(), nullptr) << service;
    }
}

// Each case pairs a build profile with a system version; the names must come back in this order,
// each provider with priority 1 and not yet configured.
TEST(SWAdBuilderTest, ProvidersByBuildAndSystem) {
    const SWBuildProfile iOS8{"iOS8_Sweepora", kSWFoundationVersion_iOS_8_0, 0};
    const SWBuildProfile iOS6{"iOS6_Sweepora", kSWFoundationVersion_iOS_6_0, kSWFoundationVersion_iOS_8_0};
    const SWBuildProfile iOS4{"iOS4_Sweepora", 0, kSWFoundationVersion_iOS_6_0};
    struct Case {
        const SWBuildProfile& profile;
        double version;
        std::vector<std::string> names;
    };
    // The iOS 8 build gains MoPub only from the iOS 9 version on; the iOS 6 build offers AdMob
    // alone and the iOS 4 build none.
    const Case cases[] = {
        {iOS8, kSWFoundationVersion_iOS_8_0, {"AdMob", "AdColony"}},
        {iOS8, 1240.0, {"AdMob", "AdColony"}},
        {iOS8, kSWFoundationVersion_iOS_9_0, {"AdMob", "AdColony", "MoPub"}},
        {iOS8, 1665.15, {"AdMob", "AdColony", "MoPub"}},
        {iOS6, kSWFoundationVersion_iOS_6_0, {"AdMob"}},
        {iOS6, 1047.25, {"AdMob"}},
        {iOS4, 881, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        for (const auto& provider : SWBuilder::adProviders(c.profile, c.version)) {
            names.push_back(provider->name());
            EXPECT_EQ(provider->priority(), 1u);
            EXPECT_EQ(provider->configStatus(), SWAdProviderStatus::NotConfigured);
        }
        EXPECT_EQ(names, c.names) << c.profile.executableName << " " << c.version;
    }
}

}  // namespace
