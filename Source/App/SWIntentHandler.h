#pragma once
// Where requests from outside the application arrive, and the launch
// checks. A URL request ("clean", "csaddons") or a home-screen shortcut item
// becomes one of the flow controller's two flows; the launch runs the alert
// centre's checks and refreshes the ads; the home-screen shortcut items are
// installed in the user's language while the user wants them. Main thread
// only.

#include <memory>
#include <optional>
#include <string>

class NSUserDefaults;
class SWAdController;
class SWFlowController;
class SWPluginLoader;

// The defaults key of the shortcut items preference.
inline constexpr const char* kSWShortcutItemsEnabledKey = "shortcutItemsEnabled";
// The two shortcut items' types.
inline constexpr const char* kSWShortcutItemClean = "shortcutClean";
inline constexpr const char* kSWShortcutItemCSAddons = "shortcutCSAddons";

class SWIntentHandler {
public:
    // The three collaborators are required (NSException "Invalid parameter
    // not satisfying: pluginLoader && adController && flowController"). The
    // preference is kept in the defaults given (the standard ones unless a
    // test says otherwise), which must outlive the handler.
    SWIntentHandler(std::shared_ptr<SWPluginLoader> pluginLoader, std::shared_ptr<SWAdController> adController,
                    std::shared_ptr<SWFlowController> flowController);
    SWIntentHandler(std::shared_ptr<SWPluginLoader> pluginLoader, std::shared_ptr<SWAdController> adController,
                    std::shared_ptr<SWFlowController> flowController, NSUserDefaults& defaults);

    const std::shared_ptr<SWPluginLoader>& pluginLoader() const { return pluginLoader_; }
    const std::shared_ptr<SWAdController>& adController() const { return adController_; }
    const std::shared_ptr<SWFlowController>& flowController() const { return flowController_; }

    // Right after the window is shown: the system warning, the news and the
    // automatic update check, then the ads.
    void performLaunchChecks();

    // "clean": with no sending application and the "plugin" argument naming
    // an enabled plug-in whose tweak is installed, the cleanup runs and the
    // application quits at once; otherwise a question counts down first
    // (YES runs and quits, NO closes the application). "csaddons": the
    // add-ons screen on the Tools tab (also under a run on screen). Anything
    // else does nothing. A "clean" that arrives while a run is presented is
    // ignored.
    void handleURL(const std::string& url, const std::optional<std::string>& sourceApplication);
    // kSWShortcutItemClean runs the cleanup and quits at once;
    // kSWShortcutItemCSAddons shows the add-ons screen; anything else does
    // nothing. A kSWShortcutItemClean that arrives while a run is
    // presented is ignored; the add-ons are shown under the run.
    void handleShortcutItemWithType(const std::string& type);

    // Whether this build on this system has home-screen shortcut items:
    // iOS 9 on, never in the build for iOS 4 and 5.
    bool shortcutItemsAvailable() const;
    // The user's wish for the shortcut items: YES unless a boolean NO (or a
    // value read as one) is stored.
    bool shortcutItemsUserPreference() const;
    void setShortcutItemsUserPreference(bool enabled);
    // Installs the two items, titled in the current user language, or
    // removes them when the user does not want them; nothing where shortcut
    // items do not exist. The settings screen calls it after changing the
    // preference; the builder calls it on every change of language.
    void refreshShortcutItems();

private:
    void runCleanupAfterCountdown();

    std::shared_ptr<SWPluginLoader> pluginLoader_;
    std::shared_ptr<SWAdController> adController_;
    std::shared_ptr<SWFlowController> flowController_;
    NSUserDefaults& defaults_;
};
