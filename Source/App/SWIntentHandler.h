#pragma once
// Where requests from outside the application arrive: URLs opened by other
// applications and home-screen shortcut items, plus the checks run at
// launch and the shortcut items offered on the home screen. What each
// request leads to (the flows behind the URL commands and shortcut types)
// is not built yet: a request is accepted and written to standard error.
// The shortcut list is a hook that does nothing until then.

#include <functional>
#include <optional>
#include <string>

class SWIntentHandler {
public:
    // refreshAds brings the ads in line with the ads switch (the ad
    // controller's refreshAds), the last of the launch checks.
    explicit SWIntentHandler(std::function<void()> refreshAds = {}) : refreshAds_(std::move(refreshAds)) {}

    // The checks run at launch. HOOK: the system, news and update checks
    // are not built yet; only the ads are refreshed.
    void performLaunchChecks() {
        if (refreshAds_) refreshAds_();
    }
    // Whether this build on this system has home-screen shortcut items:
    // iOS 9 on, never in the build for iOS 4 and 5.
    bool shortcutItemsAvailable() const;
    // HOOK: the shortcut items are not built yet; the list stays empty.
    void refreshShortcutItems() {}

    // Accepts the request and notes it on standard error.
    void handleURL(const std::string& url, const std::optional<std::string>& sourceApplication);
    void handleShortcutItemWithType(const std::string& type);

private:
    std::function<void()> refreshAds_;
};
