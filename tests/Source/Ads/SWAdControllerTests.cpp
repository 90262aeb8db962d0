// The ad controller in a window whose root is a tab bar controller, on the
// manual clock: the banner sliding in on the tab bar's top edge (frames,
// alpha and pixels), the banner state's notification, switching ads off,
// the fallback chain, a change of the tab bar's frame, interstitial pacing,
// and a hosts file that blocks ads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../../Platform/UIKit/UIKitTestSupport.h"
#include "AdTestSupport.h"
#include "Ads/SWAdController.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "TestSupport.h"
#include "QuartzCore/CAAnimation.h"
#include "UIKit/UITabBarController.h"

namespace {

using SWTest::FakeAdNetwork;
using SWTest::FakeInterstitial;

class SWAdControllerTest : public ::testing::Test, public SWTest::UIKitTest {
protected:
    SWAdControllerTest() {
        tabs->setViewControllers({std::make_shared<UIViewController>(), std::make_shared<UIViewController>()});
        tabs->view()->setBackgroundColor(UIColor::whiteColor());
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        advance(0);
        observation = NSNotificationCenter::defaultCenter().addObserverForName(
            kSWAdBannerStateNotification, nullptr, [this](const NSNotification& note) {
                auto* state = note.objectAs<SWAdBannerState>();
                posts.push_back(state && state->bannerIsVisible());
            });
    }
    ~SWAdControllerTest() override {
        UIViewController::finishRunningPresentation();
        window->setRootViewController(nullptr);
    }

    // A controller over providers of the named fake services, each filling
    // at once unless told otherwise.
    void make(std::vector<std::string> names = {"AdMob", "AdColony", "MoPub"}) {
        std::vector<std::shared_ptr<SWAdProvider>> providers;
        for (const auto& name : names) {
            auto network = std::make_shared<FakeAdNetwork>(name);
            network->answerConfigureAtOnce = true;
            network->bannerAnswer = [this] { return makeBanner(); };
            network->interstitialAnswer = [this] {
                interstitials.push_back(std::make_shared<FakeInterstitial>());
                return interstitials.back();
            };
            networks.push_back(network);
            providers.push_back(std::make_shared<SWAdProvider>(network, 1));
        }
        // The fetch runs on another queue and may outlive the test: it
        // touches only what it holds.
        auto scheduler = std::make_shared<SWAdScheduler>(providers, defaults, std::make_shared<SWSeededUniformRandom>(7),
                                                         [fetches = fetches](const std::string&) {
                                                             ++*fetches;
                                                             return std::optional<std::string>();
                                                         });
        controller = SWAdController::make(scheduler, SWAdController::Environment{
                                                         .isNetworkReachable = [this] { return reachable; },
                                                         .hostsFileBlocksAds = [this] { return blocked; },
                                                         .adsEnabled = [this] { return enabled; },
                                                     });
    }
    std::shared_ptr<UIView> makeBanner() {
        auto banner = std::make_shared<UIView>(CGRectMake(0, 0, 320, 50));
        banner->setBackgroundColor(UIColor::redColor());
        return banner;
    }
    int bannerRequests() const {
        int total = 0;
        for (const auto& network : networks) total += network->bannerRequests;
        return total;
    }
    CGFloat tabBarTop() { return tabs->tabBar()->frame().origin.y; }

    SWTest::TemporaryDirectory folder;
    NSUserDefaults defaults{folder / "defaults.plist"};
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<UITabBarController> tabs = std::make_shared<UITabBarController>();
    std::vector<std::shared_ptr<FakeAdNetwork>> networks;
    std::vector<std::shared_ptr<FakeInterstitial>> interstitials;
    std::shared_ptr<SWAdController> controller;
    NSObserverToken observation;
    std::vector<bool> posts;
    bool reachable = true, blocked = false, enabled = true;
    std::shared_ptr<std::atomic<int>> fetches = std::make_shared<std::atomic<int>>(0);
};

TEST_F(SWAdControllerTest, TheBannerSlidesInDirectlyAboveTheTabBar) {
    make();
    EXPECT_EQ(controller->bannerHeight(), 0);
    controller->refreshAds();
    // The providers' configuration answers come on the main queue.
    SWTest::pumpMainRunLoop();
    auto container = controller->bannerView();
    ASSERT_NE(container->superview(), nullptr);
    EXPECT_EQ(container->superview(), tabs->view().get());
    // Directly below the tab bar among the siblings, so the bar covers it
    // while it is hidden.
    const auto& siblings = tabs->view()->subviews();
    auto at = [&](const UIView* view) { return std::find_if(siblings.begin(), siblings.end(), [&](auto& v) { return v.get() == view; }); };
    EXPECT_EQ(at(container.get()) + 1, at(tabs->tabBar()));
    EXPECT_EQ(posts, std::vector<bool>{true}) << "posted once, before the slide";
    EXPECT_TRUE(controller->bannerIsVisible());
    EXPECT_EQ(controller->bannerHeight(), 50);

    CGFloat top = tabBarTop();
    advance(0.15);
    auto midway = container->layer()->presentationLayer();
    EXPECT_GT(midway->opacity(), 0.1);
    EXPECT_LT(midway->opacity(), 0.9);
    EXPECT_GT(midway->frame().origin.y, top - 50);
    EXPECT_LT(midway->frame().origin.y, top);
    advance(0.2);
    EXPECT_EQ(container->frame(), CGRectMake(0, top - 50, 375, 50));
    EXPECT_EQ(container->alpha(), 1);
    EXPECT_EQ(container->autoresizingMask(), UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    EXPECT_EQ(controller->banner()->center(), CGPointMake(187.5, 25)) << "centred at its own size";

    // The picture: the red banner in the middle, the container's black on
    // either side, the screen's white above it.
    window->layoutIfNeeded();
    EXPECT_TRUE(SWTest::near(SWTest::windowPixel(*window, 187, top - 25), SWTest::RGBA{255, 0, 0, 255}, 4));
    auto side = SWTest::windowPixel(*window, 10, top - 25);
    EXPECT_LT(side.r, 40);
    EXPECT_LT(side.g, 40);
    EXPECT_EQ(SWTest::windowPixel(*window, 187, top - 55), (SWTest::RGBA{255, 255, 255, 255}));

    // Again while visible: nothing posted, nothing asked.
    int asked = bannerRequests();
    controller->refreshAds();
    advance(1);
    EXPECT_EQ(posts.size(), 1u);
    EXPECT_EQ(bannerRequests(), asked);
}

TEST_F(SWAdControllerTest, SwitchingAdsOffSlidesTheBannerDownAndRemovesIt) {
    make();
    controller->refreshAds();
    SWTest::pumpMainRunLoop();
    advance(1);
    CGFloat top = tabBarTop();
    auto container = controller->bannerView();
    posts.clear();
    enabled = false;
    controller->refreshAds();
    EXPECT_EQ(posts, std::vector<bool>{false});
    EXPECT_FALSE(controller->bannerIsVisible());
    advance(0.15);
    auto shown = container->layer()->presentationLayer();
    EXPECT_GT(shown->frame().origin.y, top - 50);
    EXPECT_LT(shown->frame().origin.y, top);
    EXPECT_GT(shown->opacity(), 0.1);
    EXPECT_LT(shown->opacity(), 0.9);
    EXPECT_NE(container->superview(), nullptr) << "still sliding";
    advance(0.2);
    EXPECT_EQ(container->superview(), nullptr);
    EXPECT_EQ(container->frame(), CGRectMake(0, top, 375, 50));
    EXPECT_EQ(controller->bannerHeight(), 50) << "kept while hidden";
    EXPECT_EQ(posts.size(), 1u);

    // On again: the kept banner slides back without a new request.
    int asked = bannerRequests();
    enabled = true;
    controller->refreshAds();
    advance(1);
    EXPECT_EQ(bannerRequests(), asked);
    EXPECT_EQ(container->frame(), CGRectMake(0, top - 50, 375, 50));
    // A slide in that starts during a slide out keeps the container.
    enabled = false;
    controller->refreshAds();
    advance(0.1);
    enabled = true;
    controller->refreshAds();
    advance(1);
    EXPECT_NE(container->superview(), nullptr);
    EXPECT_TRUE(controller->bannerIsVisible());
}

TEST_F(SWAdControllerTest, AnEmptyProviderListEndsAtOnceWithoutAnything) {
    make({});
    controller->refreshAds();
    EXPECT_FALSE(controller->bannerIsLoading());
    EXPECT_FALSE(controller->interstitialIsLoading());
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(controller->bannerView()->superview(), nullptr);
    EXPECT_EQ(controller->interstitial(), nullptr);
}

TEST_F(SWAdControllerTest, TheSecondProviderDeliversWhenTheFirstHasNothing) {
    make();
    int asked = 0;
    for (auto& network : networks) {
        network->bannerAnswer = [this, &asked]() -> std::shared_ptr<UIView> {
            return ++asked == 1 ? nullptr : makeBanner();
        };
    }
    controller->refreshAds();
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(asked, 2);
    int neverAsked = 0;
    for (auto& network : networks) neverAsked += network->bannerRequests == 0;
    EXPECT_EQ(neverAsked, 1) << "the third is never asked";
    EXPECT_TRUE(controller->bannerIsVisible());

    // Nobody reachable: nothing is asked and the flags stay clear.
    reachable = false;
    enabled = false;
    controller->refreshAds();
    advance(1);
    controller->bannerView()->setBanner(nullptr);
    enabled = true;
    controller->refreshAds();
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(controller->bannerIsLoading());
}

TEST_F(SWAdControllerTest, AChangeOfTheTabBarsFrameRefreshes) {
    make();
    ASSERT_EQ(controller->bannerViewController(), tabs) << "found, and its bar watched";
    EXPECT_EQ(bannerRequests(), 0);
    // A turn of the device changes the bar's frame: the refresh asks for a banner.
    window->setFrame(CGRectMake(0, 0, 667, 375));
    tabs->view()->setFrame(CGRectMake(0, 0, 667, 375));
    tabs->view()->layoutIfNeeded();
    SWTest::pumpMainRunLoop();
    EXPECT_EQ(bannerRequests(), 1);
    advance(0);
    advance(1);
    ASSERT_TRUE(controller->bannerIsVisible());
    CGFloat landscapeBar = tabs->tabBar()->frame().size.height;
    EXPECT_EQ(controller->bannerView()->frame(), CGRectMake(0, 375 - landscapeBar - 50, 667, 50));
    posts.clear();
    // Back upright: the visible banner is not slid again; its container
    // follows the view's width and bottom edge.
    window->setFrame(CGRectMake(0, 0, 375, 667));
    tabs->view()->setFrame(CGRectMake(0, 0, 375, 667));
    tabs->view()->layoutIfNeeded();
    advance(1);
    EXPECT_TRUE(posts.empty());
    EXPECT_EQ(bannerRequests(), 1);
    auto frame = controller->bannerView()->frame();
    EXPECT_EQ(frame.size.width, 375);
    EXPECT_EQ(667 - (frame.origin.y + frame.size.height), landscapeBar) << "the same distance from the bottom";
}

TEST_F(SWAdControllerTest, InterstitialsAreAMinuteApart) {
    make({"AdMob"});
    EXPECT_EQ(controller->interstitialLastShown(), std::nullopt);
    controller->refreshAds();
    SWTest::pumpMainRunLoop();
    ASSERT_EQ(interstitials.size(), 1u);
    auto first = interstitials[0];
    EXPECT_EQ(controller->interstitial(), first);

    int completions = 0;
    controller->showInterstitialWithRootViewController(tabs, [&] { ++completions; });
    EXPECT_EQ(first->shows, 1);
    EXPECT_EQ(completions, 0) << "runs when it has gone away";
    double shownAt = CACurrentMediaTime();
    EXPECT_EQ(controller->interstitialLastShown(), shownAt);
    first->dismiss();
    EXPECT_EQ(completions, 1);
    ASSERT_EQ(interstitials.size(), 2u) << "the next is loaded once the first has gone";
    auto second = interstitials[1];
    EXPECT_EQ(controller->interstitial(), second);

    // Exactly 60 seconds after the start of the last show: too soon.
    advance(60);
    controller->showInterstitialWithRootViewController(tabs, [&] { ++completions; });
    EXPECT_EQ(completions, 2) << "at once";
    EXPECT_EQ(second->shows, 0);
    EXPECT_EQ(controller->interstitial(), second) << "kept for the next time";
    // Just over: shown.
    advance(0.001);
    controller->showInterstitialWithRootViewController(tabs, nullptr);
    EXPECT_EQ(second->shows, 1);

    // Ads off: nothing shown, the completion at once.
    second->dismiss();
    advance(61);
    enabled = false;
    controller->showInterstitialWithRootViewController(tabs, [&] { ++completions; });
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(interstitials.back()->shows, 0);
}

TEST_F(SWAdControllerTest, TheFirstInterstitialIsShownOnAClockThatStartedLate) {
    // The media clock counts from the system's start; a process started
    // seconds after it has a "now" below the minute.
    struct EarlyClock {
        std::shared_ptr<SWClock> previous = SWClock::current();
        EarlyClock() { SWClock::setCurrent(std::make_shared<SWManualClock>(5'000'000'000)); }
        ~EarlyClock() { SWClock::setCurrent(previous); }
    } early;
    make({"AdMob"});
    controller->refreshAds();
    SWTest::pumpMainRunLoop();
    EXPECT_TRUE(controller->interstitialTimeoutHasElapsed());
    controller->showInterstitialWithRootViewController(tabs, nullptr);
    ASSERT_FALSE(interstitials.empty());
    EXPECT_EQ(interstitials[0]->shows, 1);
}

TEST_F(SWAdControllerTest, AHostsFileThatBlocksAdsTurnsThemOff) {
    blocked = true;
    make();
    EXPECT_EQ(controller->scheduler(), nullptr);
    controller->refreshAds();
    advance(1);
    EXPECT_EQ(*fetches, 0) << "nothing is fetched";
    EXPECT_EQ(bannerRequests(), 0);
    EXPECT_EQ(controller->bannerView()->superview(), nullptr);
    int completions = 0;
    controller->showInterstitialWithRootViewController(tabs, [&] { ++completions; });
    EXPECT_EQ(completions, 1);

    // Not blocked: the priorities are fetched once, at construction.
    blocked = false;
    make();
    // The fetch runs on a queue of its own, in real time.
    for (int i = 0; i < 10000 && *fetches == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(*fetches, 1);
    EXPECT_NE(controller->scheduler(), nullptr);
}

TEST(SWAdControllerSettingsTest, TheAdsSwitchIsOnUntilTurnedOff) {
    SWTest::TemporaryDirectory folder;
    NSUserDefaults defaults(folder / "defaults.plist");
    EXPECT_TRUE(SWAdController::adsEnabled(defaults));
    defaults.setBool(false, kSWAdsEnabledKey);
    EXPECT_FALSE(SWAdController::adsEnabled(defaults));
    defaults.setBool(true, kSWAdsEnabledKey);
    EXPECT_TRUE(SWAdController::adsEnabled(defaults));
}

}  // namespace
