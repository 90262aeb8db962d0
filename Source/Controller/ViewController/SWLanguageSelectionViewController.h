#pragma once
// The checklist of the languages to remove: one row per removable language
// (never English, the system language or the user language), checked while
// it is chosen; a tap switches it, and the right button chooses every
// language or, when all are chosen, none. The choice lives in the languages
// settings only. Held by std::shared_ptr. Main thread only.
#include <string>
#include <vector>

#include "View/SWTableViewController.h"

class SWLanguagesSettings;

class SWLanguageSelectionViewController : public SWTableViewController {
public:
    // The settings must be given (they outlive the screen).
    explicit SWLanguageSelectionViewController(SWLanguagesSettings* settings);

    SWLanguagesSettings& settings() const { return *settings_; }
    // The rows: read from the settings on first use and at every localize.
    const std::vector<std::string>& languages();
    void reloadLanguages();

    // Empties the choice when every listed language is chosen, else chooses
    // them all; then reloads the table.
    void toggleAll();
    UITableViewCellAccessoryType accessoryTypeForLanguage(const std::string& language) const;

    // ---- hooks and the platform's calls
    void viewDidLoad() override;
    void populateDataSource() override;
    void localize() override;
    long indexedTableSection() override;
    std::string tableIndexStringForRow(NSUInteger row) override;
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    SWLanguagesSettings* settings_;
    std::vector<std::string> languages_;
    bool languagesLoaded_ = false;
};
