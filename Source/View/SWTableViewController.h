#pragma once
// The base of every list screen: a grouped SWTableView as the view, a table
// described as data (SWTableViewDataSource: named sections of named rows)
// from which every table callback has its default answer, the version
// footer under the last section ("NOTHINGHERE" for an empty table), and a
// section index over one section of the screen's choice.
//
// A screen fills dataSource() in populateDataSource and dispatches taps in
// didSelectRowAtIndexPath on the selected row's name. The callbacks that
// the base class also calls itself (numberOfRowsInSection,
// viewForHeaderInSection, viewForFooterInSection) are called through
// virtual dispatch, so a screen's overrides count there too.
//
// The table's data source and delegate are this controller (not owned by
// the table); the destructor clears them. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "View/SWViewController.h"
#include "View/Table/SWTableView.h"
#include "View/Table/SWTableViewDataSource.h"
#include "View/Table/SWTableViewHeaderFooterLabel.h"

class SWTableViewController : public SWViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    SWTableViewController();
    ~SWTableViewController() override;

    // The table, made by loadView (nullptr before).
    const std::shared_ptr<SWTableView>& tableView() const { return tableView_; }
    // Made empty on first use and kept for the screen's life.
    SWTableViewDataSource& dataSource();
    // For each title of the section index, the row of the indexed section
    // it jumps to; made again whenever the titles are.
    const std::vector<NSUInteger>& indexedRowIndexes() const { return indexedRowIndexes_; }
    // YES for 0.1 s after reloadTableAnimated(true): cell builders animate
    // value changes meanwhile.
    bool animateTableReload() const { return animateTableReload_; }
    bool didUpdateOnFirstAppear() const { return didUpdateOnFirstAppear_; }

    // ---- hooks
    // Fills the data source; once per loaded view, after localize.
    virtual void populateDataSource() {}
    // The section the index covers; below 0 (the default) no index.
    virtual long indexedTableSection() { return -1; }
    // The text a row of the indexed section is indexed by: its text.
    virtual std::string tableIndexStringForRow(NSUInteger row);
    // YES when the indexed section exists and is at least 1.2 screen
    // heights tall.
    virtual bool shouldShowTableIndexTitles();
    // Pins the table to its top, animated.
    void handleRotation() override;
    // Sets the insets again, at once.
    void handleAnimatedRotationWithDuration(double duration) override;

    // ---- the table
    void reloadTableAnimated(bool animated);
    // Ends a running scroll where it is.
    void stopTableScrollAnimation();
    void scrollTableToTopAnimated(bool animated);
    // Scrolls to the top only when the table is within 100 points of it.
    void pinTableToTopAnimated(bool animated);
    // The number of sections minus 1 (-1 without sections).
    long lastSectionInTable();
    // The rows of every section, as numberOfRowsInSection counts them.
    long numberOfRowsInTable();
    // The titles of the section index (none: no index), as the table asks.
    std::vector<std::string> sectionIndexTitles();

    // ---- the platform's calls
    void loadView() override;
    void viewDidLoad() override;
    // Below iOS 6, after a memory warning took the view: the table goes
    // (tableView() is nullptr until the view is loaded again) and the data
    // source is emptied of its sections as well as their rows, so that the
    // next load's populateDataSource builds the one set of sections again
    // rather than meeting the old names.
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void setEditing(bool editing, bool animated) override;
    using SWViewController::setEditing;

    // ---- UITableViewDataSource
    long numberOfSectionsInTableView(UITableView& tableView) override;
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::optional<std::string> titleForHeaderInSection(UITableView& tableView, long section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(UITableView& tableView) override;
    long sectionForSectionIndexTitle(UITableView& tableView, const std::string& title, long index) override;

    // ---- UITableViewDelegate
    std::shared_ptr<UIView> viewForHeaderInSection(UITableView& tableView, long section) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UIView> viewForFooterInSection(UITableView& tableView, long section) override;
    CGFloat heightForFooterInSection(UITableView& tableView, long section) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void accessoryButtonTappedForRowWithIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool shouldIndentWhileEditingRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView& tableView,
                                                                  const NSIndexPath& indexPath) override;

private:
    // Lets go of the table, which stops calling this controller.
    void releaseTableView();
    std::shared_ptr<UIView> footerForLastSection();
    // The first character of the text, upper-cased; nothing for a blank
    // text.
    static std::optional<std::string> indexTitleOf(const std::string& text);

    std::shared_ptr<SWTableView> tableView_;
    std::unique_ptr<SWTableViewDataSource> dataSource_;
    std::shared_ptr<SWTableViewHeaderFooterLabel> versionFooter_;
    std::vector<NSUInteger> indexedRowIndexes_;
    bool animateTableReload_ = false;
    bool didUpdateOnFirstAppear_ = false;
};
