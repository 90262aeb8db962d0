#pragma once
// The AdColony adapter: configures the client with the application, both
// zones and the consent options (the consent rules apply in the European
// region, isEURegion); banners of 320 x 50 points (728 x 90 on an iPad
// display), kept once delivered. An interstitial that has expired, or never
// loaded, shows nothing and completes at once.

#include "Ads/SWAdClientAdapter.h"

// The maker's AdColony account.
inline constexpr const char* kSWAdColonyApplicationIdentifier = "app5f0c2e9a47d13b86e1";
inline constexpr const char* kSWAdColonyBannerZone = "vz3d81a6f0c24e97b5d2";
inline constexpr const char* kSWAdColonyInterstitialZone = "vz9b04e7d2a1c6f38e50";

class SWAdColonyInterstitial : public SWAdClientInterstitial {
public:
    SWAdColonyInterstitial();

protected:
    bool keepsInterstitialBeforeLoad() const override { return false; }
    bool checksExpiryBeforeShowing() const override { return true; }
};

class SWAdColony : public SWAdClientAdapter {
public:
    SWAdColony();

    void configureWithCompletion(std::function<void(bool ready)> completion) override;
    // The last banner the client delivered.
    const std::shared_ptr<UIView>& banner() const { return banner_; }

protected:
    std::string bannerAdUnit() const override { return kSWAdColonyBannerZone; }
    std::shared_ptr<SWAdClientInterstitial> makeInterstitial() const override;
    void didLoadBanner(const std::shared_ptr<UIView>& view) override { banner_ = view; }

private:
    std::shared_ptr<UIView> banner_;
};
