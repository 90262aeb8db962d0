#pragma once
// The base of the screens that list things the user deletes one by one (the
// dictionaries, the wallpapers, the preference files): one row per item with
// its title and size, swipe-to-delete and an Edit button. The list is read
// again from the disk each time the screen is about to show, so files
// deleted or added elsewhere show up.
//
// An item whose files could not all be removed keeps its row, and an alert
// says so: the row goes only with the files.
//
// Main thread only.

#include <memory>
#include <string>

#include "Model/Items/Deletable/SWDeletableItemList.h"
#include "View/SWTableViewController.h"

class SWAlertController;
class SWTableViewCell;

class SWDeletableItemsViewController : public SWTableViewController {
public:
    // The section of the items.
    static constexpr const char* kSectionDeletableItems = "sectionDeletableItems";
    // The reuse identifier of the item cells.
    static constexpr const char* kDeletableItemCellIdentifier = "deletableItemCell";

    // The list is required (NSException "Invalid parameter not satisfying:
    // itemList").
    explicit SWDeletableItemsViewController(std::shared_ptr<SWDeletableItemList> itemList);

    const std::shared_ptr<SWDeletableItemList>& itemList() const { return itemList_; }

    // Reads the list from the disk again and shows it.
    void refreshItemList();

    // ---- hooks
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void populateDataSource() override;
    void localize() override;

    // ---- the table
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    // Deletes the item of an item row (the delete style only).
    void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                            const NSIndexPath& indexPath) override;

protected:
    // Whether the section is the items' section.
    bool isItemSection(long section);
    // The item cell of the row: a reused one, or a new cell of the style
    // (not selectable, its text in at most 2 lines), with the item's title
    // and, for a style with a detail, its size.
    std::shared_ptr<SWTableViewCell> itemCellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath,
                                                               UITableViewCellStyle style);
    // Deletes the item at the row; answers whether it went. A failure keeps
    // the row and shows an alert naming the item.
    bool deleteItemAtRow(const NSIndexPath& indexPath);
    // Keeps the alert or sheet shown last until the next one: its actions
    // run after it has gone, when nothing else holds it.
    void keepShownAlert(std::shared_ptr<SWAlertController> alert) { shownAlert_ = std::move(alert); }

private:
    std::shared_ptr<SWAlertController> shownAlert_;
    std::shared_ptr<SWDeletableItemList> itemList_;
};
