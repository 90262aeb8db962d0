#pragma once
// What the screens read of the ad banner to keep their content clear of it.
// The ad controller posts kSWAdBannerStateNotification (object: the banner
// state, as SWAdBannerState*; no user information) on the main thread each
// time bannerIsVisible changes, after the change and before the banner
// starts to slide.

inline constexpr const char* kSWAdBannerStateNotification = "SWAdBannerStateNotification";

class SWAdBannerState {
public:
    virtual ~SWAdBannerState() = default;
    // The banner container's height in points: 0 until a banner has been
    // placed, kept while it is hidden (test bannerIsVisible first).
    virtual double bannerHeight() const = 0;
    // True from the start of a slide in to the start of a slide out.
    virtual bool bannerIsVisible() const = 0;
};
