#include "Ads/SWAdController.h"

#include "Ads/SWAdNetworkChecks.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "QuartzCore/CAAnimation.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"

namespace {

// The fallback chain: asks the first provider of the list and takes it out;
// an answer completes the chain, nothing goes on with the rest. Each
// provider is asked once; an empty list completes with nothing.
template <class Result>
void askInTurn(std::shared_ptr<std::vector<std::shared_ptr<SWAdProvider>>> providers,
               std::function<void(SWAdProvider&, std::function<void(std::shared_ptr<Result>)>)> ask,
               std::function<void(std::shared_ptr<Result>)> completion) {
    if (providers->empty()) {
        completion(nullptr);
        return;
    }
    auto provider = providers->front();
    providers->erase(providers->begin());
    ask(*provider, [providers, ask, completion](std::shared_ptr<Result> result) {
        if (result) {
            completion(std::move(result));
        } else {
            askInTurn<Result>(providers, ask, completion);
        }
    });
}

}  // namespace

SWAdController::Environment SWAdController::Environment::device() {
    return Environment{
        .isNetworkReachable = [] { return ::isNetworkReachable(); },
        .hostsFileBlocksAds = [] { return ::hostsFileBlocksAds(); },
        .adsEnabled = [] { return SWAdController::adsEnabled(NSUserDefaults::standardUserDefaults()); },
    };
}

bool SWAdController::adsEnabled(const NSUserDefaults& defaults) {
    auto value = defaults.objectForKey(kSWAdsEnabledKey);
    return !value || !value->isBoolean() || value->booleanValue();
}

SWAdController::SWAdController(Passkey, Environment environment) : environment_(std::move(environment)) {}

std::shared_ptr<SWAdController> SWAdController::make(std::shared_ptr<SWAdScheduler> scheduler) {
    return make(std::move(scheduler), Environment::device());
}

std::shared_ptr<SWAdController> SWAdController::make(std::shared_ptr<SWAdScheduler> scheduler, Environment environment) {
    auto controller = std::make_shared<SWAdController>(Passkey(), std::move(environment));
    // A hosts file that blocks ad servers says the user wants none: no
    // scheduler, no fetch, and every request ends without an ad.
    if (controller->environment_.hostsFileBlocksAds()) return controller;
    controller->scheduler_ = std::move(scheduler);
    if (controller->scheduler_) {
        std::weak_ptr<SWAdController> weak = controller;
        controller->scheduler_->fetchPrioritiesWithCompletion([weak] {
            if (auto self = weak.lock()) self->refreshAds();
        });
    }
    return controller;
}

void SWAdController::refreshAds() {
    if (environment_.adsEnabled()) {
        showAdBanner();
        loadInterstitial();
    } else {
        // A loaded interstitial is kept, though not shown.
        hideAdBanner();
    }
}

// ---- banner

double SWAdController::bannerHeight() const { return bannerView_ ? bannerView_->frame().size.height : 0; }

const std::shared_ptr<SWAdBannerView>& SWAdController::bannerView() {
    if (!bannerView_) bannerView_ = std::make_shared<SWAdBannerView>();
    return bannerView_;
}

std::shared_ptr<UITabBarController> SWAdController::bannerViewController() {
    if (auto kept = bannerViewController_.lock()) return kept;
    auto windows = UIApplication::sharedApplication().windows();
    if (windows.empty()) return nullptr;
    auto tabs = std::dynamic_pointer_cast<UITabBarController>(windows.front()->rootViewController());
    if (!tabs) return nullptr;
    bannerViewController_ = tabs;
    // A change of the tab bar's frame (a rotation) may move or resize the
    // banner's place: refresh, whatever the change.
    std::weak_ptr<SWAdController> weak = weak_from_this();
    tabBarFrameObservation_ = tabs->tabBar()->addFrameObserver([weak](UITabBar&) {
        if (auto self = weak.lock()) self->refreshAds();
    });
    return tabs;
}

void SWAdController::showAdBanner() {
    if (bannerView()->banner()) {
        slideAdBannerUp(true, true);
    } else {
        requestAdBanner();
    }
}

void SWAdController::hideAdBanner() { slideAdBannerUp(false, true); }

void SWAdController::requestAdBanner() {
    if (bannerIsLoading_ || !environment_.isNetworkReachable()) return;
    bannerIsLoading_ = true;
    auto order = std::make_shared<Providers>(scheduler_ ? scheduler_->scheduleProviders() : Providers{});
    std::weak_ptr<SWAdController> weak = weak_from_this();
    requestAdBannerWithProviders(order, [weak](std::shared_ptr<UIView> banner) {
        auto self = weak.lock();
        if (!self) return;
        self->bannerIsLoading_ = false;
        if (!banner) return;  // the next refreshAds tries again
        self->bannerView()->setBanner(std::move(banner));
        self->slideAdBannerUp(true, true);
    });
}

void SWAdController::requestAdBannerWithProviders(std::shared_ptr<Providers> providers,
                                                  SWAdNetwork::BannerCompletion completion) {
    std::weak_ptr<SWAdController> weak = weak_from_this();
    askInTurn<UIView>(
        std::move(providers),
        [weak](SWAdProvider& provider, SWAdNetwork::BannerCompletion answer) {
            auto self = weak.lock();
            provider.requestBannerWithController(self ? self->bannerViewController() : nullptr, std::move(answer));
        },
        std::move(completion));
}

CGRect SWAdController::adBannerFrameForShownPosition(bool shown) {
    auto tabs = bannerViewController();
    if (!tabs) return CGRectZero;
    CGFloat h = bannerView()->banner() ? bannerView()->banner()->bounds().size.height : 0;
    CGFloat t = tabs->tabBar()->frame().size.height;
    CGRect v = tabs->view()->frame();
    CGFloat y = shown ? v.size.height - t - h : v.size.height - t;
    return CGRectMake(0, y, v.size.width, h);
}

void SWAdController::slideAdBannerUp(bool up, bool animated) {
    if (up == bannerIsVisible_) return;
    auto tabs = bannerViewController();
    if (!tabs) return;
    auto container = bannerView();
    CGRect target = adBannerFrameForShownPosition(up);
    if (CGRectEqualToRect(container->frame(), target)) return;
    if (!container->superview()) {
        container->setFrame(adBannerFrameForShownPosition(!up));
        container->setAlpha(bannerIsVisible_ ? 1 : 0);
        tabs->view()->insertSubviewBelow(container, tabs->tabBar());
    }
    bannerIsVisible_ = up;
    NSNotificationCenter::defaultCenter().postNotificationName<SWAdBannerState>(kSWAdBannerStateNotification, this);

    std::weak_ptr<SWAdController> weak = weak_from_this();
    auto finished = [weak, up] {
        auto self = weak.lock();
        // A slide in that started meanwhile keeps the container.
        if (self && !up && !self->bannerIsVisible_ && self->bannerView_) self->bannerView_->removeFromSuperview();
    };
    if (animated) {
        UIView::animateWithDuration(
            kSWAdBannerSlideDuration,
            [container, up, target] {
                container->setAlpha(up ? 1 : 0);
                container->setFrame(target);
            },
            [finished](bool) { finished(); });
    } else {
        container->setFrame(target);
        finished();
    }
}

// ---- interstitial

void SWAdController::loadInterstitial() {
    if (!interstitial_) requestAdInterstitial();
}

void SWAdController::requestAdInterstitial() {
    if (interstitialIsLoading_ || !environment_.isNetworkReachable()) return;
    interstitialIsLoading_ = true;
    auto order = std::make_shared<Providers>(scheduler_ ? scheduler_->scheduleProviders() : Providers{});
    std::weak_ptr<SWAdController> weak = weak_from_this();
    requestAdInterstitialWithProviders(order, [weak](std::shared_ptr<SWAdInterstitial> interstitial) {
        auto self = weak.lock();
        if (!self) return;
        self->interstitialIsLoading_ = false;
        self->interstitial_ = std::move(interstitial);
    });
}

void SWAdController::requestAdInterstitialWithProviders(std::shared_ptr<Providers> providers,
                                                        SWAdNetwork::InterstitialCompletion completion) {
    askInTurn<SWAdInterstitial>(
        std::move(providers),
        [](SWAdProvider& provider, SWAdNetwork::InterstitialCompletion answer) {
            provider.requestInterstitialWithCompletion(std::move(answer));
        },
        std::move(completion));
}

bool SWAdController::interstitialTimeoutHasElapsed() const {
    if (!interstitialLastShown_) return true;
    return CACurrentMediaTime() - *interstitialLastShown_ > kSWInterstitialInterval;
}

void SWAdController::showInterstitialWithRootViewController(const std::shared_ptr<UIViewController>& controller,
                                                            std::function<void()> completion) {
    if (!interstitial_ || !environment_.adsEnabled() || !interstitialTimeoutHasElapsed()) {
        if (completion) completion();
        return;
    }
    // Counted from the start of the show.
    interstitialLastShown_ = CACurrentMediaTime();
    auto shown = interstitial_;
    std::weak_ptr<SWAdController> weak = weak_from_this();
    std::weak_ptr<SWAdInterstitial> weakShown = shown;
    shown->showOnViewController(controller, [weak, weakShown, completion] {
        if (completion) completion();
        auto self = weak.lock();
        if (!self) return;
        if (self->interstitial_ == weakShown.lock()) self->interstitial_.reset();
        self->loadInterstitial();
    });
}
