#pragma once
// Where requests from outside the application arrive: URLs opened by other
// applications and home-screen shortcut items, plus the checks run at
// launch and the shortcut items offered on the home screen. What each
// request leads to (the flows behind the URL commands and shortcut types)
// is not built yet: a request is accepted and written to standard error.
// The launch checks and the shortcut list are hooks that do nothing until
// then.

#include <optional>
#include <string>

class SWIntentHandler {
public:
    // HOOK: the launch checks (news, updates, unsupported systems) are not
    // built yet; nothing runs.
    void performLaunchChecks() {}
    // Whether this build on this system has home-screen shortcut items:
    // iOS 9 on, never in the build for iOS 4 and 5.
    bool shortcutItemsAvailable() const;
    // HOOK: the shortcut items are not built yet; the list stays empty.
    void refreshShortcutItems() {}

    // Accepts the request and notes it on standard error.
    void handleURL(const std::string& url, const std::optional<std::string>& sourceApplication);
    void handleShortcutItemWithType(const std::string& type);
};
