#pragma once
// The AdMob adapter: starts the shared client and clears its test devices;
// banners of 320 x 50 points (728 x 90 on an iPad display). The builds for
// systems before iOS 8 configure the client with the application identifier
// instead and answer ready at once; every request they make is
// defaultAdRequest's.

#include "Ads/SWAdClientAdapter.h"
#include "Product/SWBuildProfile.h"

// The maker's AdMob account.
inline constexpr const char* kSWAdMobBannerUnit = "ca-app-pub-7302418856120934/4817362950";
inline constexpr const char* kSWAdMobInterstitialUnit = "ca-app-pub-7302418856120934/9036184725";
inline constexpr const char* kSWAdMobApplicationIdentifier = "ca-app-pub-7302418856120934~1592047386";

// The request of the iOS 6 build: a new request with no test devices.
SWSimulatedAdRequest defaultAdRequest();

class SWAdMobInterstitial : public SWAdClientInterstitial {
public:
    explicit SWAdMobInterstitial(SWSimulatedAdRequest request);
};

class SWAdMob : public SWAdClientAdapter {
public:
    SWAdMob();
    explicit SWAdMob(const SWBuildProfile& profile);

    void configureWithCompletion(std::function<void(bool ready)> completion) override;

protected:
    std::string bannerAdUnit() const override { return kSWAdMobBannerUnit; }
    SWSimulatedAdRequest adRequest() const override;
    std::shared_ptr<SWAdClientInterstitial> makeInterstitial() const override;

private:
    // Whether this is the build for systems before iOS 8.
    bool olderBuild_;
};
