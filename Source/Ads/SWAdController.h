#pragma once
// The one object of the touch application that shows ads: a banner directly
// above the tab bar of the root tab bar controller, slid in and out over
// 0.3 s, and a full-screen interstitial when a caller asks for one at a
// pause in its flow (at most one a minute). Every request takes a fresh
// order of providers from the scheduler and asks them one after another
// until one delivers. It publishes the banner's state (SWAdBannerState.h).
//
// Ads are shown while the user's ads switch (kSWAdsEnabledKey in the
// defaults, on when never set) is on; refreshAds applies a change. A hosts
// file that blocks ad servers turns ads off for the process: the scheduler
// is dropped and nothing is fetched.
//
// Made once per process by the composition root (make), kept for good; the
// observation of the tab bar's frame lasts as long. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Ads/SWAdBannerState.h"
#include "Ads/SWAdBannerView.h"
#include "Ads/SWAdScheduler.h"
#include "CoreGraphics/CGGeometry.h"
#include "UIKit/UIActionToken.h"

class NSUserDefaults;
class UITabBarController;
class UIViewController;

inline constexpr const char* kSWAdsEnabledKey = "adsEnabled";
// Interstitials are at least this far apart (seconds, from the start of the
// previous show).
inline constexpr double kSWInterstitialInterval = 60.0;
inline constexpr double kSWAdBannerSlideDuration = 0.3;

class SWAdController : public SWAdBannerState, public std::enable_shared_from_this<SWAdController> {
public:
    // What the controller asks of the device and the settings; the process
    // uses the real checks (SWAdNetworkChecks.h) and the standard defaults.
    struct Environment {
        std::function<bool()> isNetworkReachable;
        std::function<bool()> hostsFileBlocksAds;
        std::function<bool()> adsEnabled;
        static Environment device();
    };

    // Checks the hosts file; unless it blocks ads, keeps the scheduler and
    // has it fetch the priorities, refreshing the ads once they have come.
    static std::shared_ptr<SWAdController> make(std::shared_ptr<SWAdScheduler> scheduler);
    static std::shared_ptr<SWAdController> make(std::shared_ptr<SWAdScheduler> scheduler, Environment environment);

    // Whether the ads switch is on in the defaults (on when never set).
    static bool adsEnabled(const NSUserDefaults& defaults);

    // nullptr when the hosts file blocked ads.
    const std::shared_ptr<SWAdScheduler>& scheduler() const { return scheduler_; }

    // Brings banner and interstitial in line with the ads switch.
    void refreshAds();
    // Shows the held interstitial from the controller when ads are on and
    // the last one was shown more than a minute ago; the completion runs
    // once, when it has gone away, or at once when none is shown.
    void showInterstitialWithRootViewController(const std::shared_ptr<UIViewController>& controller,
                                                std::function<void()> completion);

    double bannerHeight() const override;
    bool bannerIsVisible() const override { return bannerIsVisible_; }
    bool bannerIsLoading() const { return bannerIsLoading_; }
    bool interstitialIsLoading() const { return interstitialIsLoading_; }
    const std::shared_ptr<SWAdInterstitial>& interstitial() const { return interstitial_; }
    // The media clock's time of the last show; nullopt while none has been
    // shown (so the first is never held back by a clock that started late).
    std::optional<double> interstitialLastShown() const { return interstitialLastShown_; }

    // The container, made on first use.
    const std::shared_ptr<SWAdBannerView>& bannerView();
    std::shared_ptr<UIView> banner() { return bannerView()->banner(); }
    // The root view controller of the application's first window, when it is
    // a tab bar controller; found on first use and kept.
    std::shared_ptr<UITabBarController> bannerViewController();
    // The container's frame shown (on the tab bar's top edge) or hidden
    // (behind the tab bar).
    CGRect adBannerFrameForShownPosition(bool shown);

    // The steps refreshAds takes, open to tests.
    void showAdBanner();
    void hideAdBanner();
    void requestAdBanner();
    void slideAdBannerUp(bool up, bool animated);
    void loadInterstitial();
    void requestAdInterstitial();
    bool interstitialTimeoutHasElapsed() const;

    struct Passkey {
    private:
        Passkey() = default;
        friend class SWAdController;
    };
    SWAdController(Passkey, Environment environment);

private:
    using Providers = std::vector<std::shared_ptr<SWAdProvider>>;
    void requestAdBannerWithProviders(std::shared_ptr<Providers> providers, SWAdNetwork::BannerCompletion completion);
    void requestAdInterstitialWithProviders(std::shared_ptr<Providers> providers,
                                            SWAdNetwork::InterstitialCompletion completion);

    Environment environment_;
    std::shared_ptr<SWAdScheduler> scheduler_;
    std::shared_ptr<SWAdBannerView> bannerView_;
    std::weak_ptr<UITabBarController> bannerViewController_;
    UIActionToken tabBarFrameObservation_;
    bool bannerIsLoading_ = false;
    bool bannerIsVisible_ = false;
    bool interstitialIsLoading_ = false;
    std::shared_ptr<SWAdInterstitial> interstitial_;
    std::optional<double> interstitialLastShown_;
};
