#include "Ads/SWAdColony.h"

#include "Ads/SWAdNetworkChecks.h"

SWAdColonyInterstitial::SWAdColonyInterstitial()
    : SWAdClientInterstitial(SWSimulatedAdClient::shared("AdColony"), kSWAdColonyInterstitialZone, {}) {}

SWAdColony::SWAdColony() : SWAdClientAdapter(SWSimulatedAdClient::shared("AdColony")) {}

void SWAdColony::configureWithCompletion(std::function<void(bool ready)> completion) {
    SWSimulatedAdStartConfiguration configuration{
        .applicationIdentifier = kSWAdColonyApplicationIdentifier,
        .zoneIdentifiers = {kSWAdColonyBannerZone, kSWAdColonyInterstitialZone},
    };
    if (isEURegion()) {
        configuration.gdprRequired = true;
        configuration.gdprConsentString = "1";
    } else {
        configuration.gdprRequired = false;
    }
    client().start(std::move(configuration), [completion] {
        if (completion) completion(true);
    });
}

std::shared_ptr<SWAdClientInterstitial> SWAdColony::makeInterstitial() const {
    return std::make_shared<SWAdColonyInterstitial>();
}
