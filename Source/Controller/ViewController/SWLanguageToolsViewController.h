#pragma once
// The language tools: removal of the chosen languages, of their keyboards
// and of their voice-control languages (each through the shared cleanup
// runner, after the Analyze/Clean sheet), and the rows that open the
// choice of languages and the applications left out. The removal rows are
// grey and do nothing while no language is chosen; the table is reloaded
// at every appearance, so coming back from the choice shows it at once.
// Held by std::shared_ptr. Main thread only.
#include <memory>

#include "View/SWTableViewController.h"

class SWCleanupViewController;
class SWLanguagesSettings;

class SWLanguageToolsViewController : public SWTableViewController {
public:
    // The settings must be given (they outlive the screen).
    explicit SWLanguageToolsViewController(SWLanguagesSettings* settings);

    SWLanguagesSettings& settings() const { return *settings_; }

    // Injected by the composition root before the view loads.
    const std::shared_ptr<SWCleanupViewController>& cleanupViewController() const { return cleanupViewController_; }
    void setCleanupViewController(std::shared_ptr<SWCleanupViewController> controller) {
        cleanupViewController_ = std::move(controller);
    }
    const std::shared_ptr<UIViewController>& languageSelectionViewController() const {
        return languageSelectionViewController_;
    }
    void setLanguageSelectionViewController(std::shared_ptr<UIViewController> controller) {
        languageSelectionViewController_ = std::move(controller);
    }
    const std::shared_ptr<UIViewController>& excludedAppsViewController() const { return excludedAppsViewController_; }
    void setExcludedAppsViewController(std::shared_ptr<UIViewController> controller) {
        excludedAppsViewController_ = std::move(controller);
    }

    // ---- hooks and the platform's calls
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void populateDataSource() override;
    void localize() override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void willDisplayCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) override;

    // While no language is chosen the removal rows are grey and cannot be
    // selected.
    bool hasLanguagesToRemove() const;

private:
    void applyRowState(UITableViewCell& cell, const NSIndexPath& indexPath);
    // The Analyze/Clean sheet from the row's cell; either choice starts the
    // row's removal in the runner.
    void showRemovalSheetForRow(const std::string& name, const NSIndexPath& indexPath);

    SWLanguagesSettings* settings_;
    std::shared_ptr<SWCleanupViewController> cleanupViewController_;
    std::shared_ptr<UIViewController> languageSelectionViewController_;
    std::shared_ptr<UIViewController> excludedAppsViewController_;
};
