#pragma once
// What the three adapters share: each speaks to its service's client
// (AdClients/SWSimulatedAdClient.h) in the same few steps and differs only
// in the details its subclass gives (how it starts, its sizes, what it
// keeps). SWAdClientAdapter does the banner request and the interstitial
// request; SWAdClientInterstitial is one interstitial, loaded once and shown
// at most once. Main thread only.

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "AdClients/SWSimulatedAdViews.h"
#include "Ads/SWAdNetwork.h"
#include "CoreGraphics/CGGeometry.h"

class SWAdClientInterstitial : public SWAdInterstitial,
                               public SWSimulatedInterstitialDelegate,
                               public std::enable_shared_from_this<SWAdClientInterstitial> {
public:
    SWAdClientInterstitial(SWSimulatedAdClient& client, std::string adUnitIdentifier, SWSimulatedAdRequest request);
    ~SWAdClientInterstitial() override;

    // Loads; the completion hears true once loaded, false on a failure.
    void requestAdWithCompletion(std::function<void(bool loaded)> completion);
    void showOnViewController(const std::shared_ptr<UIViewController>& controller,
                              std::function<void()> completion) override;

    // The client's interstitial (kept once it has loaded, for AdColony; at
    // once for the others).
    const std::shared_ptr<SWSimulatedInterstitial>& interstitial() const { return interstitial_; }

    void interstitialDidReceiveAd(SWSimulatedInterstitial& interstitial) override;
    void interstitialDidFailToReceiveAd(SWSimulatedInterstitial& interstitial, const NSError& error) override;
    void interstitialDidFailToPresent(SWSimulatedInterstitial& interstitial, const NSError& error) override;
    void interstitialDidDismiss(SWSimulatedInterstitial& interstitial) override;

protected:
    // AdColony keeps the client's interstitial only from its load report.
    virtual bool keepsInterstitialBeforeLoad() const { return true; }
    // AdColony checks the loaded interstitial before it asks to present.
    virtual bool checksExpiryBeforeShowing() const { return false; }

private:
    void requestEnded(bool loaded);
    void presentEnded();

    SWSimulatedAdClient& client_;
    std::string adUnit_;
    SWSimulatedAdRequest request_;
    std::shared_ptr<SWSimulatedInterstitial> loading_;
    std::shared_ptr<SWSimulatedInterstitial> interstitial_;
    std::function<void(bool)> requestCompletion_;
    std::function<void()> presentCompletion_;
};

class SWAdClientAdapter : public SWAdNetwork, public SWSimulatedBannerViewDelegate {
public:
    ~SWAdClientAdapter() override;

    std::string name() const override { return client_.service(); }
    void requestBannerWithController(const std::shared_ptr<UIViewController>& controller,
                                     BannerCompletion completion) override;
    void requestInterstitialWithCompletion(InterstitialCompletion completion) override;

    void bannerViewDidReceiveAd(SWSimulatedBannerView& view) override;
    void bannerViewDidFailToReceiveAd(SWSimulatedBannerView& view, const NSError& error) override;

    // The banner's size on a phone and on an iPad display, in points.
    static CGSize bannerSize(bool iPadDisplay, CGFloat phoneWidth);

protected:
    explicit SWAdClientAdapter(SWSimulatedAdClient& client) : client_(client) {}

    SWSimulatedAdClient& client() const { return client_; }
    // The banner's size for this device.
    virtual CGSize bannerSize() const;
    virtual std::string bannerAdUnit() const = 0;
    virtual SWSimulatedAdRequest adRequest() const { return {}; }
    virtual std::shared_ptr<SWAdClientInterstitial> makeInterstitial() const = 0;
    // Told of the banner view before it loads (MoPub keeps the controller).
    virtual void willLoadBanner(SWSimulatedBannerView& view, const std::shared_ptr<UIViewController>& controller) {}
    // The view a loaded banner is delivered as (AdColony keeps it).
    virtual void didLoadBanner(const std::shared_ptr<UIView>& view) {}

private:
    void bannerEnded(SWSimulatedBannerView& view, bool loaded);

    SWSimulatedAdClient& client_;
    // The banner request under way: the block that answers it (a newer
    // request replaces the older) and the view it is for.
    std::function<void(bool loaded)> bannerRequestCompletion_;
    std::weak_ptr<UIView> pendingBanner_;
    // Every banner view made, so none can call back after the adapter.
    std::vector<std::weak_ptr<UIView>> banners_;
    // Interstitials loading; kept until their load report.
    std::set<std::shared_ptr<SWAdClientInterstitial>> loadingInterstitials_;
};
