#pragma once
// The MoPub adapter: starts the shared client with the first ad unit,
// legitimate interest allowed; banners of 340 x 50 points (728 x 90 on an
// iPad display) that present from the controller of the last banner
// request.

#include "Ads/SWAdClientAdapter.h"

// The maker's MoPub ad units: banners (and the client's start), then
// interstitials.
inline constexpr const char* kSWMoPubBannerUnit = "3c9e0f5a7b21d4e68f0a1c2b3d4e5f60";
inline constexpr const char* kSWMoPubInterstitialUnit = "a81f2e6c0d9b47e3a5c1f0e2d3b4a596";

class SWMoPubInterstitial : public SWAdClientInterstitial {
public:
    SWMoPubInterstitial();
};

class SWMoPub : public SWAdClientAdapter {
public:
    SWMoPub();

    void configureWithCompletion(std::function<void(bool ready)> completion) override;
    // The controller of the last banner request (not owned).
    std::shared_ptr<UIViewController> bannerViewController() const { return bannerViewController_.lock(); }

protected:
    CGSize bannerSize() const override;
    std::string bannerAdUnit() const override { return kSWMoPubBannerUnit; }
    std::shared_ptr<SWAdClientInterstitial> makeInterstitial() const override;
    void willLoadBanner(SWSimulatedBannerView& view, const std::shared_ptr<UIViewController>& controller) override {
        bannerViewController_ = controller;
    }

private:
    std::weak_ptr<UIViewController> bannerViewController_;
};
