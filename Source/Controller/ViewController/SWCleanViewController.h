#pragma once
// The root screen of the Clean tab: one switch per cleanup step (a
// three-way control for message attachments) bound to the cleanup
// settings, Analyze and Clean in the navigation bar (enabled while at least
// one step is), the disk-usage panel above the steps, a per-step
// Analyze/Clean sheet, and the rows for file types, custom files and the
// applications left out of the cleaning. Runs go to the shared cleanup
// runner. Held by std::shared_ptr. Main thread only.
#include <memory>
#include <string>

#include "UIKit/UIActionToken.h"
#include "UIKit/UISegmentedControl.h"
#include "View/SWTableViewController.h"

class SWCleanupSettings;
class SWCleanupViewController;
class SWDiskUsageView;

class SWCleanViewController : public SWTableViewController {
public:
    explicit SWCleanViewController(SWCleanupSettings* settings);

    SWCleanupSettings& settings() const { return *settings_; }

    // Injected by the composition root before the view loads.
    const std::shared_ptr<SWCleanupViewController>& cleanupViewController() const { return cleanupViewController_; }
    void setCleanupViewController(std::shared_ptr<SWCleanupViewController> controller) {
        cleanupViewController_ = std::move(controller);
    }
    const std::shared_ptr<UIViewController>& customCleanupViewController() const { return customCleanupViewController_; }
    void setCustomCleanupViewController(std::shared_ptr<UIViewController> controller) {
        customCleanupViewController_ = std::move(controller);
    }
    const std::shared_ptr<UIViewController>& excludedAppsViewController() const { return excludedAppsViewController_; }
    void setExcludedAppsViewController(std::shared_ptr<UIViewController> controller) {
        excludedAppsViewController_ = std::move(controller);
    }

    // Made on first use and kept.
    const std::shared_ptr<SWDiskUsageView>& diskUsageView();
    const std::shared_ptr<UISegmentedControl>& msgAttachControl();
    bool hasShownMessagesWarning() const { return hasShownMessagesWarning_; }

    // The left (Analyze) button analyses, the right one cleans.
    void barButtonPressed(const UIBarButtonItem& sender);
    // A step's switch or the message-attachments control changed; its tag
    // is the step's index.
    void switchChanged(UIControl& sender);
    void showActionSheetForRowWithName(const std::string& key);
    void showFileTypeConfigurationAlert();
    // Stores the types typed into the file types alert (split at spaces and
    // tabs) and warns when some were not kept.
    void applyFileTypes(const std::string& text);
    // Enables Analyze and Clean exactly while a step is enabled.
    void updateBarButtons();

    // ---- hooks and the platform's calls
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidUnload() override;
    void populateDataSource() override;
    void localize() override;
    std::optional<std::string> titleForHeaderInSection(UITableView& tableView, long section) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::weak_ptr<SWCleanViewController> weakSelf();

    SWCleanupSettings* settings_;
    std::shared_ptr<SWCleanupViewController> cleanupViewController_;
    std::shared_ptr<UIViewController> customCleanupViewController_;
    std::shared_ptr<UIViewController> excludedAppsViewController_;
    std::shared_ptr<SWDiskUsageView> diskUsageView_;
    std::shared_ptr<UISegmentedControl> msgAttachControl_;
    std::vector<UIActionToken> controlTokens_;
    bool hasShownMessagesWarning_ = false;
};
