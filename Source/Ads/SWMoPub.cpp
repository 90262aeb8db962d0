/*
 * Builds the MoPub adapter and its interstitials on the one shared simulated client named "MoPub".
 * Configuring starts that client with the banner unit and reports readiness once the start's
 * callback runs.
 */
#include "Ads/SWMoPub.h"

#include "Categories/UIScreen+Additions.h"

SWMoPubInterstitial::SWMoPubInterstitial()
    : SWAdClientInterstitial(SWSimulatedAdClient::shared("MoPub"), kSWMoPubInterstitialUnit, {}) {}

SWMoPub::SWMoPub() : SWAdClientAdapter(SWSimulatedAdClient::shared("MoPub")) {}

void SWMoPub::configureWithCompletion(std::function<void(bool ready)> completion) {
    // The completion may be empty. When one is given it always gets true, because the start's
    // callback carries no result.
    client().start({.applicationIdentifier = kSWMoPubBannerUnit, .legitimateInterestAllowed = true}, [completion] {
        if (completion) completion(true);
    });
}

CGSize SWMoPub::bannerSize() const { return SWAdClientAdapter::bannerSize(UIScreenAdditions::isiPadDisplay(), 340); }

std::shared_ptr<SWAdClientInterstitial> SWMoPub::makeInterstitial() const {
    return std::make_shared<SWMoPubInterstitial>();
}
