#pragma once
// The two protocols every ad service's adapter speaks (SWAdMob, SWAdColony,
// SWMoPub) and the provider wrapper (SWAdProvider) repeats. Answers come on
// the main thread, each exactly once per request unless a client never
// answers; nothing (nullptr) stands for "no ad".

#include <functional>
#include <memory>
#include <string>

class UIView;
class UIViewController;

class SWAdInterstitial {
public:
    virtual ~SWAdInterstitial() = default;
    // Presents the loaded interstitial from the controller; the completion
    // runs once when it has gone away (or at once when nothing is shown).
    virtual void showOnViewController(const std::shared_ptr<UIViewController>& controller,
                                      std::function<void()> completion) = 0;
};

class SWAdNetwork {
public:
    using BannerCompletion = std::function<void(std::shared_ptr<UIView> banner)>;
    using InterstitialCompletion = std::function<void(std::shared_ptr<SWAdInterstitial> interstitial)>;

    virtual ~SWAdNetwork() = default;
    // "AdMob", "AdColony" or "MoPub": the names the priority list uses.
    virtual std::string name() const = 0;
    // Starts the service's client; true once it is ready.
    virtual void configureWithCompletion(std::function<void(bool ready)> completion) = 0;
    // A banner that may present from the controller (not owned).
    virtual void requestBannerWithController(const std::shared_ptr<UIViewController>& controller,
                                             BannerCompletion completion) = 0;
    virtual void requestInterstitialWithCompletion(InterstitialCompletion completion) = 0;
};
