/*
 * Implements the deletable-items screen: it adds the items' section to the data source, counts and
 * fills that section's rows straight from the item list, and hands every other section to the base
 * table controller. Each appearance reloads the list and the table, and turns the Edit button off
 * when the list is empty. A swipe delete goes through deleteItemAtRow, which asks the list to
 * delete first and touches the table only once that succeeds.
 */
#include "Controller/ViewController/DeletableItems/SWDeletableItemsViewController.h"

#include "Foundation/NSException.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UINavigationItem.h"
#include "View/Alerts/SWAlertController+SWPresets.h"
#include "View/Table/SWTableViewCell.h"

SWDeletableItemsViewController::SWDeletableItemsViewController(std::shared_ptr<SWDeletableItemList> itemList)
    : itemList_(std::move(itemList)) {
    // Checked in the body, after the member is set, so that no screen exists with a null list;
    // every other method uses itemList_ without checking it.
    if (!itemList_) throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: itemList");
}

void SWDeletableItemsViewController::refreshItemList() {
    itemList_->reloadItems();
    reloadTableAnimated(false);
}

void SWDeletableItemsViewController::viewDidLoad() {
    SWTableViewController::viewDidLoad();
    navigationItem().setRightBarButtonItem(editButtonItem());
    localize();
}

void SWDeletableItemsViewController::viewWillAppear(bool animated) {
    SWTableViewController::viewWillAppear(animated);
    refreshItemList();
    // Only an empty list changes the button here; a non-empty list leaves the button as it was.
    if (itemList_->numberOfItems() == 0) editButtonItem()->setEnabled(false);
}

void SWDeletableItemsViewController::populateDataSource() {
    SWTableViewController::populateDataSource();
    dataSource().addSection(std::make_shared<SWTableViewSection>(kSectionDeletableItems));
}

void SWDeletableItemsViewController::localize() {
    SWTableViewController::localize();
    // The edit button keeps telling what a tap does while editing.
    editButtonItem()->setTitle(SWLocalizedString(isEditing() ? "DONE" : "EDIT"));
}

bool SWDeletableItemsViewController::isItemSection(long section) {
    auto found = dataSource().sectionAtIndex(static_cast<NSUInteger>(section));
    // A section counts only when it exists and has the items' name, so any other section a
    // subclass adds keeps the base behaviour.
    return section >= 0 && found && found->name() == kSectionDeletableItems;
}

long SWDeletableItemsViewController::numberOfRowsInSection(UITableView& tableView, long section) {
    if (isItemSection(section)) return static_cast<long>(itemList_->numberOfItems());
    return SWTableViewController::numberOfRowsInSection(tableView, section);
}

std::shared_ptr<UITableViewCell> SWDeletableItemsViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                     const NSIndexPath& indexPath) {
    if (isItemSection(indexPath.section)) return itemCellForRowAtIndexPath(tableView, indexPath, UITableViewCellStyleValue1);
    return SWTableViewController::cellForRowAtIndexPath(tableView, indexPath);
}

std::shared_ptr<SWTableViewCell> SWDeletableItemsViewController::itemCellForRowAtIndexPath(UITableView& tableView,
                                                                                         const NSIndexPath& indexPath,
                                                                                         UITableViewCellStyle style) {
    auto cell = std::dynamic_pointer_cast<SWTableViewCell>(tableView.dequeueReusableCellWithIdentifier(kDeletableItemCellIdentifier));
    // The cell is set up only when it is new; a dequeued cell already has these settings from when
    // it was made.
    if (!cell) {
        cell = std::make_shared<SWTableViewCell>(style, kDeletableItemCellIdentifier);
        cell->setSelectable(false);
        cell->textLabel()->setNumberOfLines(2);
    }
    auto item = itemList_->itemAtIndex(static_cast<NSUInteger>(indexPath.row));
    // An index past the list's end returns the cell without setting its text.
    if (!item) return cell;
    cell->textLabel()->setText(item->title().value_or(""));
    // Only styles that have a detail label, such as the Value1 style used here, show the size.
    if (cell->detailTextLabel()) cell->detailTextLabel()->setText(item->humanReadableSize());
    return cell;
}

void SWDeletableItemsViewController::commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style,
                                                        const NSIndexPath& indexPath) {
    if (style != UITableViewCellEditingStyleDelete || !isItemSection(indexPath.section)) return;
    deleteItemAtRow(indexPath);
}

bool SWDeletableItemsViewController::deleteItemAtRow(const NSIndexPath& indexPath) {
    // The item is fetched before the deletion so the failure alert can still name it afterwards.
    auto item = itemList_->itemAtIndex(static_cast<NSUInteger>(indexPath.row));
    if (!item) return false;
    if (!itemList_->deleteItemAtIndex(static_cast<NSUInteger>(indexPath.row))) {
        // The files that stayed are still the item's: its row stays too.
        if (auto table = tableView()) table->hideDeleteConfirmation();
        auto alert = SWAlertControllerSWPresets::okAlertWithHandler(nullptr);
        // An item without a title is named by its identifier.
        alert->setMessage(SWLocalizedString("DELETEFAILEDMSG") + "\n\n" + item->title().value_or(item->identifier()));
        alert->showInViewController(this);
        return false;
    }
    auto table = tableView();
    if (!table) return true;
    // With items left, only this row is animated away. When the last one goes, the whole section
    // is reloaded and the Edit button is turned off, as viewWillAppear does for an empty list.
    if (itemList_->numberOfItems() > 0) {
        table->deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimationFade);
    } else {
        table->reloadSections({indexPath.section}, UITableViewRowAnimationFade);
        editButtonItem()->setEnabled(false);
    }
    // Runs after either branch so the index titles match the rows that remain.
    table->reloadSectionIndexTitles();
    return true;
}
