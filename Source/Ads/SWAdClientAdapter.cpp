#include "Ads/SWAdClientAdapter.h"

#include <utility>

#include "Categories/UIScreen+Additions.h"

SWAdClientInterstitial::SWAdClientInterstitial(SWSimulatedAdClient& client, std::string adUnitIdentifier,
                                               SWSimulatedAdRequest request)
    : client_(client), adUnit_(std::move(adUnitIdentifier)), request_(std::move(request)) {}

SWAdClientInterstitial::~SWAdClientInterstitial() {
    if (loading_) loading_->setDelegate(nullptr);
    if (interstitial_) interstitial_->setDelegate(nullptr);
}

void SWAdClientInterstitial::requestAdWithCompletion(std::function<void(bool loaded)> completion) {
    requestCompletion_ = std::move(completion);
    loading_ = client_.makeInterstitial(adUnit_);
    loading_->setDelegate(this);
    if (keepsInterstitialBeforeLoad()) interstitial_ = loading_;
    loading_->loadRequest(request_);
}

void SWAdClientInterstitial::requestEnded(bool loaded) {
    if (auto completion = std::exchange(requestCompletion_, nullptr)) completion(loaded);
}

void SWAdClientInterstitial::interstitialDidReceiveAd(SWSimulatedInterstitial& interstitial) {
    if (loading_.get() == &interstitial) interstitial_ = loading_;
    requestEnded(true);
}

void SWAdClientInterstitial::interstitialDidFailToReceiveAd(SWSimulatedInterstitial&, const NSError&) {
    requestEnded(false);
}

void SWAdClientInterstitial::showOnViewController(const std::shared_ptr<UIViewController>& controller,
                                                  std::function<void()> completion) {
    presentCompletion_ = std::move(completion);
    if (checksExpiryBeforeShowing() && (!interstitial_ || interstitial_->isExpired())) {
        presentEnded();
        return;
    }
    if (!interstitial_) {
        presentEnded();
        return;
    }
    // Kept alive while on screen by whoever holds it (the ad controller).
    interstitial_->presentFromRootViewController(controller);
}

void SWAdClientInterstitial::presentEnded() {
    if (auto completion = std::exchange(presentCompletion_, nullptr)) completion();
}

void SWAdClientInterstitial::interstitialDidFailToPresent(SWSimulatedInterstitial&, const NSError&) { presentEnded(); }

void SWAdClientInterstitial::interstitialDidDismiss(SWSimulatedInterstitial&) { presentEnded(); }

SWAdClientAdapter::~SWAdClientAdapter() {
    for (const auto& weak : banners_) {
        if (auto view = std::static_pointer_cast<SWSimulatedBannerView>(weak.lock())) {
            if (view->delegate() == this) view->setDelegate(nullptr);
        }
    }
}

CGSize SWAdClientAdapter::bannerSize(bool iPadDisplay, CGFloat phoneWidth) {
    return iPadDisplay ? CGSizeMake(728, 90) : CGSizeMake(phoneWidth, 50);
}

CGSize SWAdClientAdapter::bannerSize() const { return bannerSize(UIScreenAdditions::isiPadDisplay(), 320); }

void SWAdClientAdapter::requestBannerWithController(const std::shared_ptr<UIViewController>& controller,
                                                    BannerCompletion completion) {
    auto view = client_.makeBannerView(bannerSize(), bannerAdUnit());
    view->setRootViewController(controller);
    view->setDelegate(this);
    // Views that have gone are forgotten as new ones come.
    std::erase_if(banners_, [](const std::weak_ptr<UIView>& weak) { return weak.expired(); });
    banners_.push_back(view);
    willLoadBanner(*view, controller);
    if (completion) {
        // The block keeps the view alive until its load has been reported.
        std::shared_ptr<UIView> banner = view;
        bannerRequestCompletion_ = [this, banner, completion = std::move(completion)](bool loaded) {
            if (loaded) didLoadBanner(banner);
            completion(loaded ? banner : nullptr);
        };
        pendingBanner_ = view;
    }
    view->loadRequest(adRequest());
}

void SWAdClientAdapter::bannerEnded(SWSimulatedBannerView& view, bool loaded) {
    // Only the report of the view the kept block is for answers it: an
    // older view's late report must not hand over a view that has not
    // loaded.
    if (!bannerRequestCompletion_ || pendingBanner_.lock().get() != &view) return;
    pendingBanner_.reset();
    auto completion = std::exchange(bannerRequestCompletion_, nullptr);
    completion(loaded);
}

void SWAdClientAdapter::bannerViewDidReceiveAd(SWSimulatedBannerView& view) { bannerEnded(view, true); }

void SWAdClientAdapter::bannerViewDidFailToReceiveAd(SWSimulatedBannerView& view, const NSError&) {
    bannerEnded(view, false);
}

void SWAdClientAdapter::requestInterstitialWithCompletion(InterstitialCompletion completion) {
    auto interstitial = makeInterstitial();
    loadingInterstitials_.insert(interstitial);
    std::weak_ptr<SWAdClientInterstitial> weak = interstitial;
    interstitial->requestAdWithCompletion([this, weak, completion = std::move(completion)](bool loaded) {
        auto object = weak.lock();
        if (object) loadingInterstitials_.erase(object);
        if (completion) completion(loaded ? object : nullptr);
    });
}
