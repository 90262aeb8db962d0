#pragma once
// The views of the simulated ad clients (SWSimulatedAdClient.h): a banner
// view that loads a labelled placeholder, and an interstitial that presents
// a full-screen placeholder with a close button.

#include <memory>

#include "AdClients/SWSimulatedAdClient.h"
#include "UIKit/UIActionToken.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"

// A banner of the size it was made with. Until it has loaded it shows
// nothing; once loaded, its service's label on a grey ground.
class SWSimulatedBannerView : public UIView {
public:
    SWSimulatedBannerView(SWSimulatedAdClient& client, CGSize size, std::string adUnitIdentifier);

    SWSimulatedAdClient& client() const { return client_; }
    const std::string& adUnitIdentifier() const { return adUnit_; }
    // The controller an ad would present from (not owned).
    std::shared_ptr<UIViewController> rootViewController() const { return rootViewController_.lock(); }
    void setRootViewController(const std::shared_ptr<UIViewController>& controller) { rootViewController_ = controller; }
    // Not owned: its owner clears it before going away.
    SWSimulatedBannerViewDelegate* delegate() const { return delegate_; }
    void setDelegate(SWSimulatedBannerViewDelegate* delegate) { delegate_ = delegate; }

    // Loads an ad as the service's behaviour says; the delegate hears of it
    // on the main queue (a newer load makes the older one's report go
    // unheard).
    void loadRequest(const SWSimulatedAdRequest& request);
    bool hasAd() const { return loaded_; }
    // The label's text ("" until loaded).
    std::string title() const;

    void layoutSubviews() override;

private:
    SWSimulatedAdClient& client_;
    std::string adUnit_;
    std::weak_ptr<UIViewController> rootViewController_;
    SWSimulatedBannerViewDelegate* delegate_ = nullptr;
    std::shared_ptr<UILabel> label_;
    bool loaded_ = false;
    uint64_t generation_ = 0;
};

// The full-screen placeholder an interstitial presents; its close button
// dismisses it.
class SWSimulatedInterstitialViewController : public UIViewController {
public:
    explicit SWSimulatedInterstitialViewController(std::string title) : title_(std::move(title)) {}
    void loadView() override;
    // Told once the placeholder has gone from the screen for good.
    void viewDidDisappear(bool animated) override;
    void setDismissHandler(std::function<void()> handler) { dismissHandler_ = std::move(handler); }
    UIButton* closeButton() const { return closeButton_.get(); }
    UILabel* titleLabel() const { return label_.get(); }

private:
    std::string title_;
    std::shared_ptr<UILabel> label_;
    std::shared_ptr<UIButton> closeButton_;
    UIActionToken closeAction_;
    std::function<void()> dismissHandler_;
};

// One interstitial: loaded once, presented at most once.
class SWSimulatedInterstitial : public std::enable_shared_from_this<SWSimulatedInterstitial> {
public:
    SWSimulatedInterstitial(SWSimulatedAdClient& client, std::string adUnitIdentifier)
        : client_(client), adUnit_(std::move(adUnitIdentifier)) {}

    SWSimulatedAdClient& client() const { return client_; }
    const std::string& adUnitIdentifier() const { return adUnit_; }
    // Not owned: its owner clears it before going away.
    SWSimulatedInterstitialDelegate* delegate() const { return delegate_; }
    void setDelegate(SWSimulatedInterstitialDelegate* delegate) { delegate_ = delegate; }

    void loadRequest(const SWSimulatedAdRequest& request);
    bool isReady() const { return loaded_ && !presented_; }
    // Whether the loaded ad ran out before it was shown.
    bool isExpired() const { return expired_; }

    // Presents the placeholder from the controller. An ad that is not
    // ready, has expired or finds no window to present in reports a failure
    // to present instead; closing it reports the dismissal.
    void presentFromRootViewController(const std::shared_ptr<UIViewController>& controller);
    // The placeholder on screen, while it is.
    std::shared_ptr<SWSimulatedInterstitialViewController> presentedController() const { return shown_.lock(); }

private:
    void failToPresent(const std::string& reason);

    SWSimulatedAdClient& client_;
    std::string adUnit_;
    SWSimulatedInterstitialDelegate* delegate_ = nullptr;
    bool loading_ = false;
    bool loaded_ = false;
    bool expired_ = false;
    bool presented_ = false;
    std::weak_ptr<SWSimulatedInterstitialViewController> shown_;
};
