#pragma once
// The image tools of the Tools tab: remove from the installed applications
// the images this device never shows (the other screen scale, iPad images,
// 4-inch images) and the iTunes artwork. Each row asks, in a sheet, for an
// analysis or a cleaning and hands the removal to the shared cleanup
// runner. A row that would remove the device's own kind of image (or any
// kind, on a model the device tables do not know) is grey and does nothing.
// A second section opens the applications the image tools leave alone.
//
// The cleanup runner and the excluded-applications screen are injected by
// the composition root. Main thread only.

#include <memory>

#include "View/SWTableViewController.h"
#include "Model/NSUserDefaults+SWPreferences.h"

class SWCleanupViewController;
class SWExcludedAppsViewController;

class SWImageToolsViewController : public SWTableViewController {
public:
    static constexpr const char* kToolsSection = "tools";
    static constexpr const char* kConfigurationSection = "configuration";

    explicit SWImageToolsViewController(SWAssetsSettings& settings);

    const std::shared_ptr<SWCleanupViewController>& cleanupViewController() const { return cleanupViewController_; }
    void setCleanupViewController(std::shared_ptr<SWCleanupViewController> controller) {
        cleanupViewController_ = std::move(controller);
    }
    const std::shared_ptr<SWExcludedAppsViewController>& excludedAppsViewController() const {
        return excludedAppsViewController_;
    }
    void setExcludedAppsViewController(std::shared_ptr<SWExcludedAppsViewController> controller) {
        excludedAppsViewController_ = std::move(controller);
    }
    SWAssetsSettings& settings() const { return settings_; }

    // Whether the row (of the tools section) removes the kind of image this
    // device shows, so that it must not be offered.
    static bool isDeviceOwnKind(const std::string& rowName);

    // ---- the base screen's
    void viewDidLoad() override;
    void localize() override;
    void populateDataSource() override;

    // ---- the table's
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView,
                                                           const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    // Starts the row's removal on the cleanup runner, over this screen.
    void runRemoval(const std::string& rowName);

    SWAssetsSettings& settings_;
    std::shared_ptr<SWCleanupViewController> cleanupViewController_;
    std::shared_ptr<SWExcludedAppsViewController> excludedAppsViewController_;
};
