/*
 * Wraps one adapter so callers see a single state machine. The first request, or the scheduler's
 * configure, starts the client; requests arriving meanwhile are parked, one per kind, and
 * configurationEnded either replays them or answers them with nothing. The client's answer reaches
 * configurationEnded only through configureWithCompletion, which hops to the main queue, so
 * configurationEnded never runs inside the client's own callback. request picks its route from
 * status_ and calls itself again once when configuration ended synchronously.
 */
#include "Ads/SWAdProvider.h"

#include <utility>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSException.h"

SWAdProvider::SWAdProvider(std::shared_ptr<SWAdNetwork> network, uint64_t priority)
    : network_(std::move(network)), priority_(priority) {}

void SWAdProvider::configure() {
    if (status_ != SWAdProviderStatus::NotConfigured) return;
    status_ = SWAdProviderStatus::Configuring;
    // Weak, so a provider dropped before the client answers is not kept alive and its answer is
    // ignored.
    std::weak_ptr<SWAdProvider> weak = weak_from_this();
    configureWithCompletion([weak](bool ready) {
        if (auto self = weak.lock()) self->configurationEnded(ready);
    });
}

void SWAdProvider::configureWithCompletion(std::function<void(bool ready)> completion) {
    try {
        network_->configureWithCompletion([completion](bool ready) {
            if (!completion) return;
            dispatch_async(dispatch_get_main_queue(), [completion, ready] { completion(ready); });
        });
    } catch (const NSException&) {
        // Only the platform's exceptions: anything else is a fault of ours.
        if (completion) completion(false);
    }
}

void SWAdProvider::configurationEnded(bool ready) {
    status_ = ready ? SWAdProviderStatus::Ready : SWAdProviderStatus::Failed;
    // Take the waiting requests first: a replay may leave a new waiting
    // request behind only on a provider that is still configuring, which
    // this one no longer is.
    auto controller = bannerViewController_.lock();
    auto banner = std::exchange(bannerRequestCompletion_, nullptr);
    bannerViewController_.reset();
    auto interstitial = std::exchange(interstitialRequestCompletion_, nullptr);
    // The controller was locked before the reset; if it had already been released, the replay
    // passes nullptr.
    if (banner) {
        if (ready) {
            requestBannerWithController(controller, std::move(banner));
        } else {
            // Failed: each parked request answers nothing, so its caller is not left waiting.
            banner(nullptr);
        }
    }
    if (interstitial) {
        if (ready) {
            requestInterstitialWithCompletion(std::move(interstitial));
        } else {
            interstitial(nullptr);
        }
    }
}

template <class Completion, class Pass>
void SWAdProvider::request(Completion completion, Pass pass, std::function<void(Completion)> keep) {
    switch (status_) {
        case SWAdProviderStatus::Failed:
            if (completion) completion(nullptr);
            return;
        case SWAdProviderStatus::Ready:
            // An NSException raised by the adapter's request is turned into an answer of nothing.
            try {
                pass(completion);
            } catch (const NSException&) {
                if (completion) completion(nullptr);
            }
            return;
        case SWAdProviderStatus::NotConfigured:
        case SWAdProviderStatus::Configuring:
            configure();
            // configure may have ended at once (a client that raised).
            if (status_ == SWAdProviderStatus::Configuring) {
                keep(std::move(completion));
            } else {
                // This happens at most once: configure has just set Ready or Failed, so the second
                // pass takes one of those branches.
                request(std::move(completion), pass, keep);
            }
            return;
    }
}

void SWAdProvider::requestBannerWithController(const std::shared_ptr<UIViewController>& controller,
                                               BannerCompletion completion) {
    request<BannerCompletion>(
        std::move(completion),
        [&](const BannerCompletion& answer) { network_->requestBannerWithController(controller, answer); },
        [&](BannerCompletion waiting) {
            // Only a weak reference is kept, so a parked request does not hold the view controller
            // alive.
            bannerViewController_ = controller;
            bannerRequestCompletion_ = std::move(waiting);
        });
}

void SWAdProvider::requestInterstitialWithCompletion(InterstitialCompletion completion) {
    request<InterstitialCompletion>(
        std::move(completion),
        [&](const InterstitialCompletion& answer) { network_->requestInterstitialWithCompletion(answer); },
        [&](InterstitialCompletion waiting) { interstitialRequestCompletion_ = std::move(waiting); });
}
