#pragma once
// One ad service as the scheduler and the ad controller use it: the adapter
// with its priority (a relative weight; 0 takes it out of every order) and
// its configuration state. The provider starts its service on first use,
// holds a request that arrives while the service is starting and replays it
// once the service has answered, answers every request with nothing when
// starting failed, and turns an exception of the platform that the client
// raises into nothing.
//
// Status moves only forward: not configured -> configuring -> ready or
// failed; a failed provider stays failed for the process. Main thread only.

#include <cstdint>
#include <memory>

#include "Ads/SWAdNetwork.h"

enum class SWAdProviderStatus : unsigned { NotConfigured = 0, Configuring = 1, Ready = 2, Failed = 3 };

class SWAdProvider : public SWAdNetwork, public std::enable_shared_from_this<SWAdProvider> {
public:
    SWAdProvider(std::shared_ptr<SWAdNetwork> network, uint64_t priority);

    const std::shared_ptr<SWAdNetwork>& network() const { return network_; }
    uint64_t priority() const { return priority_; }
    void setPriority(uint64_t priority) { priority_ = priority; }
    SWAdProviderStatus configStatus() const { return status_; }

    std::string name() const override { return network_->name(); }

    // Starts the configuration when nothing has started it yet.
    void configure();
    // Asks the adapter to configure and hands its answer to the completion
    // on the main queue; an exception of the client answers false at once.
    void configureWithCompletion(std::function<void(bool ready)> completion) override;
    void requestBannerWithController(const std::shared_ptr<UIViewController>& controller,
                                     BannerCompletion completion) override;
    void requestInterstitialWithCompletion(InterstitialCompletion completion) override;

private:
    void configurationEnded(bool ready);
    // A request by status: nothing (failed), to the adapter (ready), or
    // kept for the configuration's answer.
    template <class Completion, class Pass>
    void request(Completion completion, Pass pass, std::function<void(Completion)> keep);

    std::shared_ptr<SWAdNetwork> network_;
    uint64_t priority_;
    SWAdProviderStatus status_ = SWAdProviderStatus::NotConfigured;
    // The requests waiting for the configuration (one of each kind; a newer
    // one replaces the older, whose completion is never called).
    std::weak_ptr<UIViewController> bannerViewController_;
    BannerCompletion bannerRequestCompletion_;
    InterstitialCompletion interstitialRequestCompletion_;
};
