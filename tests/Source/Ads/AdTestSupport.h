/*
 * FakeAdNetwork implements SWAdNetwork by counting configure and request calls and either
 * answering at once or parking the completion for the test to call later; FakeInterstitial does
 * the same for a single show. A test sets the public flags and answer functions before handing a
 * fake to the code under test, then reads the counters and calls the parked completions to drive
 * the answers. No queue or clock is involved: an answer given at once runs inside the calling
 * method, before it returns.
 */
#pragma once
// A scripted ad service for the advertising tests: it records what it is
// asked and answers when the test says so.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Ads/SWAdNetwork.h"
#include "Foundation/NSException.h"
#include "UIKit/UIView.h"

namespace SWTest {

class FakeAdNetwork : public SWAdNetwork {
public:
    explicit FakeAdNetwork(std::string name) : name_(std::move(name)) {}

    std::string name() const override { return name_; }
    // The call is counted before the raise check, so a configure that throws still shows in
    // configureCalls; without answerConfigureAtOnce the completion is parked, and a second
    // unanswered configure replaces the first.
    void configureWithCompletion(std::function<void(bool ready)> completion) override {
        ++configureCalls;
        if (raiseOnConfigure) throw NSException(NSInternalInconsistencyException, "client failed");
        if (answerConfigureAtOnce) {
            completion(true);
        } else {
            pendingConfigure = std::move(completion);
        }
    }
    // Here the raise comes before the count, so a request that throws leaves bannerRequests
    // unchanged; an answer function that returns null answers the request with no banner instead
    // of parking it.
    void requestBannerWithController(const std::shared_ptr<UIViewController>&, BannerCompletion completion) override {
        if (raiseOnRequest) throw NSException(NSInternalInconsistencyException, "client failed");
        ++bannerRequests;
        if (bannerAnswer) {
            completion(bannerAnswer());
        } else {
            pendingBanners.push_back(std::move(completion));
        }
    }
    // Same order as the banner request: a throwing request is not counted, and without
    // interstitialAnswer the completion joins pendingInterstitials.
    void requestInterstitialWithCompletion(InterstitialCompletion completion) override {
        if (raiseOnRequest) throw NSException(NSInternalInconsistencyException, "client failed");
        ++interstitialRequests;
        if (interstitialAnswer) {
            completion(interstitialAnswer());
        } else {
            pendingInterstitials.push_back(std::move(completion));
        }
    }

    std::string name_;
    bool raiseOnConfigure = false;
    bool raiseOnRequest = false;
    bool answerConfigureAtOnce = false;
    int configureCalls = 0;
    int bannerRequests = 0;
    int interstitialRequests = 0;
    // Holds only the most recent parked configure completion; one answered at once leaves it as it
    // was.
    std::function<void(bool)> pendingConfigure;
    // Parked completions in request order; the fake never calls or removes them, so the test must
    // do both itself.
    std::vector<BannerCompletion> pendingBanners;
    std::vector<InterstitialCompletion> pendingInterstitials;
    // When set, requests are answered at once with what they give.
    std::function<std::shared_ptr<UIView>()> bannerAnswer;
    std::function<std::shared_ptr<SWAdInterstitial>()> interstitialAnswer;
};

// An interstitial that records its show and goes away when told.
class FakeInterstitial : public SWAdInterstitial {
public:
    // The completion is kept, not called: the show ends only when the test calls dismiss, and a
    // second show replaces an uncalled one.
    void showOnViewController(const std::shared_ptr<UIViewController>&, std::function<void()> completion) override {
        ++shows;
        dismiss = std::move(completion);
    }
    int shows = 0;
    std::function<void()> dismiss;
};

}  // namespace SWTest
