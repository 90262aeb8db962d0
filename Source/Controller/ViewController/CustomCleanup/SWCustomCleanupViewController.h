#pragma once
// The custom cleanup list: an add row, then one row per entry of the
// cleanup settings' custom files (its path, a folder or file icon). A tap
// opens the entry (or a new one) in the detail editor; in edit mode entries
// are reordered by their grips and deleted, and the list is stored after
// every change. The stored list is read again at every appearance, so what
// the editor applied shows when the list comes back.
//
// The settings object is the builder's and outlives every screen (not
// owned); the editor is injected by the composition root. Held by
// std::shared_ptr. Main thread only.
#include <memory>
#include <vector>

#include "Model/SWCustomFile.h"
#include "View/SWTableViewController.h"

class SWCleanupSettings;
class SWCustomCleanupDetailViewController;
class SWTableViewCell;

class SWCustomCleanupViewController : public SWTableViewController {
public:
    static constexpr const char* kAddButtonSection = "sectionAddButton";
    static constexpr const char* kAddButtonRow = "sectionAddButton";
    static constexpr const char* kCustomFilesSection = "sectionCustomFiles";

    // Raises without settings (a programming error).
    explicit SWCustomCleanupViewController(SWCleanupSettings* settings);

    SWCleanupSettings& settings() const { return *settings_; }
    // The working copy of the stored entries, the source of the entry rows.
    const std::vector<SWCustomFile>& files() const { return files_; }
    const std::shared_ptr<SWCustomCleanupDetailViewController>& customCleanupDetailViewController() const {
        return detailViewController_;
    }
    void setCustomCleanupDetailViewController(std::shared_ptr<SWCustomCleanupDetailViewController> controller) {
        detailViewController_ = std::move(controller);
    }
    // The add row's cell: made on first use and kept.
    const std::shared_ptr<SWTableViewCell>& addButtonCell();

    // ---- the base screen's
    void populateDataSource() override;
    void localize() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    std::shared_ptr<UIView> viewForFooterInSection(UITableView& tableView, long section) override;

    // ---- the table's
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style, const NSIndexPath& indexPath) override;
    // The entries make room for their delete control: their icons would
    // lie under it otherwise.
    bool shouldIndentWhileEditingRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canMoveRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool respondsToMoveRowAtIndexPath() const override { return true; }
    void moveRowAtIndexPath(UITableView& tableView, const NSIndexPath& sourceIndexPath,
                            const NSIndexPath& destinationIndexPath) override;
    NSIndexPath targetIndexPathForMoveFromRowAtIndexPath(UITableView& tableView, const NSIndexPath& sourceIndexPath,
                                                         const NSIndexPath& proposedDestinationIndexPath) override;

private:
    bool isEntriesSection(long section);
    void storeFiles();

    SWCleanupSettings* settings_;
    std::vector<SWCustomFile> files_;
    std::shared_ptr<SWCustomCleanupDetailViewController> detailViewController_;
    std::shared_ptr<SWTableViewCell> addButtonCell_;
};
