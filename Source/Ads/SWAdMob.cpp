/*
 * Configures the shared simulated ad client for this adapter and builds its requests and
 * interstitials. The build profile, read once at construction, picks the path. Builds ending
 * before iOS 8 start the client with the application identifier, answer ready at once and use
 * defaultAdRequest. Later builds start without options, answer when the client calls back, and use
 * an empty request.
 */
#include "Ads/SWAdMob.h"

#include "Foundation/NSFoundationVersion.h"

SWSimulatedAdRequest defaultAdRequest() { return SWSimulatedAdRequest{std::vector<std::string>{}}; }

SWAdMobInterstitial::SWAdMobInterstitial(SWSimulatedAdRequest request)
    : SWAdClientInterstitial(SWSimulatedAdClient::shared("AdMob"), kSWAdMobInterstitialUnit, std::move(request)) {}

SWAdMob::SWAdMob() : SWAdMob(SWCurrentBuildProfile()) {}

SWAdMob::SWAdMob(const SWBuildProfile& profile)
    : SWAdClientAdapter(SWSimulatedAdClient::shared("AdMob")),
      olderBuild_(profile.endsBefore(kSWFoundationVersion_iOS_8_0)) {}

void SWAdMob::configureWithCompletion(std::function<void(bool ready)> completion) {
    if (olderBuild_) {
        client().start({.applicationIdentifier = kSWAdMobApplicationIdentifier}, nullptr);
        if (completion) completion(true);
        return;
    }
    // Ready once the client says it has started, whatever it says of the
    // outcome.
    client().start({}, [completion] {
        if (completion) completion(true);
    });
    // Set right after start is asked for, without waiting for its callback.
    client().setTestDeviceIdentifiers({});
}

SWSimulatedAdRequest SWAdMob::adRequest() const { return olderBuild_ ? defaultAdRequest() : SWSimulatedAdRequest{}; }

std::shared_ptr<SWAdClientInterstitial> SWAdMob::makeInterstitial() const {
    return std::make_shared<SWAdMobInterstitial>(adRequest());
}
