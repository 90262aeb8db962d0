#pragma once
// The root screen of the Settings tab: the switches and choices that are no
// cleanup steps. Test mode (with a one-time warning) and the two backup
// operations of the shared cleanup runner; the log viewer; one switch per
// home-screen plug-in, or the package manager's page of what a missing one
// needs; the language and theme pickers, which relocalize and retheme every
// tab; the home-screen shortcut switch (where the system has shortcuts), the
// ads switch and the warning pop-ups switch. The information button in the
// navigation bar presents the more-information screen.
//
// The collaborators are made by the composition root and outlive the
// screen. Held by std::shared_ptr. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIActionToken.h"
#include "View/SWPickerField.h"
#include "View/SWTableViewController.h"

class SWAdController;
class SWCleanupViewController;
class SWLocalizationManager;
class SWMoreInfoViewController;
class SWPluginLoader;
class SWRemovalSettings;
class SWTextViewControllerProvider;
class SWThemingEngine;
class UIButton;
class UISwitch;

// What the settings screen asks of the handler of home-screen shortcuts.
class SWShortcutItemsPreference {
public:
    virtual ~SWShortcutItemsPreference() = default;
    // Whether this build on this system has home-screen shortcut items.
    virtual bool shortcutItemsAvailable() const = 0;
    // The user's choice, kept under "shortcutItemsEnabled".
    virtual bool shortcutItemsUserPreference() const = 0;
    virtual void setShortcutItemsUserPreference(bool enabled) = 0;
    // Offers the home screen the items the choice allows.
    virtual void refreshShortcutItems() = 0;
};

// The standard defaults' switch of the one-time warnings (registered YES).
inline constexpr const char* kSWWarningPopupsKey = "warningPopups";

class SWSettingsViewController : public SWTableViewController {
public:
    // settings, localizationManager, pluginLoader, adController and
    // shortcuts are required (NSException "Invalid parameter not
    // satisfying: ..."); the theming engine may be missing (no theme
    // choice). Sets the Settings tab's item.
    SWSettingsViewController(SWRemovalSettings* settings, std::shared_ptr<SWLocalizationManager> localizationManager,
                             std::shared_ptr<SWPluginLoader> pluginLoader, std::shared_ptr<SWAdController> adController,
                             SWShortcutItemsPreference* shortcuts, SWThemingEngine* themingEngine);
    ~SWSettingsViewController() override;

    SWRemovalSettings& settings() const { return *settings_; }
    const std::shared_ptr<SWLocalizationManager>& localizationManager() const { return localizationManager_; }
    const std::shared_ptr<SWPluginLoader>& pluginLoader() const { return pluginLoader_; }
    const std::shared_ptr<SWAdController>& adController() const { return adController_; }
    SWThemingEngine* themingEngine() const { return themingEngine_; }

    // ---- injected by the composition root
    const std::shared_ptr<SWCleanupViewController>& cleanupViewController() const { return cleanupViewController_; }
    void setCleanupViewController(std::shared_ptr<SWCleanupViewController> controller) {
        cleanupViewController_ = std::move(controller);
    }
    const std::shared_ptr<SWMoreInfoViewController>& moreInfoViewController() const { return moreInfoViewController_; }
    void setMoreInfoViewController(std::shared_ptr<SWMoreInfoViewController> controller) {
        moreInfoViewController_ = std::move(controller);
    }
    const std::shared_ptr<SWTextViewControllerProvider>& textViewControllerProvider() const {
        return textViewControllerProvider_;
    }
    void setTextViewControllerProvider(std::shared_ptr<SWTextViewControllerProvider> provider) {
        textViewControllerProvider_ = std::move(provider);
    }

    // Made on first access. The theme picker is nullptr without a theming
    // engine, the language picker without any language table.
    const std::shared_ptr<SWPickerField>& languagePicker();
    const std::shared_ptr<SWPickerField>& themePicker();
    const std::shared_ptr<UISwitch>& adsSwitch();
    // The button in the navigation bar (made when the view loads).
    const std::shared_ptr<UIButton>& infoButton() const { return infoButton_; }
    bool hasShownTestModeWarning() const { return hasShownTestModeWarning_; }

    // ---- the switches' actions (the switch as sender)
    void testModeSwitchChanged(UISwitch& sender);
    void pluginSwitchChanged(UISwitch& sender);
    void threeDTouchSwitchChanged(UISwitch& sender);
    void adsSwitchChanged(UISwitch& sender);
    void warningPopupsSwitchChanged(UISwitch& sender);

    // The package manager's page of what the plug-in needs, when the
    // package manager is installed; nothing otherwise.
    void openCydiaPageForDependencyOfPlugin(const std::string& identifier);
    // Plug-in identifier to its row icon (only the icons found).
    const std::map<std::string, std::shared_ptr<UIImage>>& pluginIconDictionary() const { return pluginIcons_; }
    void showMoreInfo();

    // ---- hooks and the platform's calls
    void viewDidLoad() override;
    void populateDataSource() override;
    void localize() override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::weak_ptr<SWSettingsViewController> weakSelf();
    // A switch for a row, its value-changed action calling the member.
    std::shared_ptr<UISwitch> makeSwitch(void (SWSettingsViewController::*action)(UISwitch&));
    void buildPluginIcons();

    SWRemovalSettings* settings_;
    std::shared_ptr<SWLocalizationManager> localizationManager_;
    std::shared_ptr<SWPluginLoader> pluginLoader_;
    std::shared_ptr<SWAdController> adController_;
    SWShortcutItemsPreference* shortcuts_;
    SWThemingEngine* themingEngine_;

    std::shared_ptr<SWCleanupViewController> cleanupViewController_;
    std::shared_ptr<SWMoreInfoViewController> moreInfoViewController_;
    std::shared_ptr<SWTextViewControllerProvider> textViewControllerProvider_;

    std::shared_ptr<SWPickerField> languagePicker_;
    std::shared_ptr<SWPickerField> themePicker_;
    std::shared_ptr<UISwitch> adsSwitch_;
    std::shared_ptr<UIButton> infoButton_;
    std::vector<UIActionToken> controlTokens_;
    std::map<std::string, std::shared_ptr<UIImage>> pluginIcons_;
    bool hasShownTestModeWarning_ = false;
};
