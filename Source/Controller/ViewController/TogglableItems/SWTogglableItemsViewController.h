#pragma once
// The base of the screens that switch togglable items off and on (launch
// daemons and their groups, preference bundles, add-ons): one switch per
// item of a list, in title order. A switch records the user's wish in its
// item; nothing on disk changes until Apply, which applies every wish at
// once in the background behind the activity HUD and then offers the device
// action the changes need. Refresh throws the wishes away.
//
// The wishes live in the items, not in the screen, so they outlive it and
// show again on return until applied or thrown away.
//
// The HUD ends with a check mark only when every wish is on disk after
// applying; an item that could not be switched keeps its old state (the
// refresh that follows the apply shows it) and the HUD ends with a cross.
//
// Main thread only, except applyChanges and applySucceeded, which run on a
// background queue while the HUD covers the screen.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "Model/Items/Togglable/SWTogglableItemList.h"
#include "Services/UIDevice+Actions.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UISwitch.h"
#include "View/SWTableViewController.h"
#include "View/Table/SWTableViewCell.h"

// An item row's cell: its switch and the switch's action.
class SWAlertController;

class SWTogglableItemCell : public SWTableViewCell {
public:
    SWTogglableItemCell(UITableViewCellStyle style, std::string reuseIdentifier);
    UISwitch& itemSwitch() const { return *switch_; }
    // The switch's value-changed action (replacing the one before).
    void setSwitchAction(UIControl::Action action);

private:
    std::shared_ptr<UISwitch> switch_;
    UIActionToken switchToken_;
};

class SWTogglableItemsViewController : public SWTableViewController {
public:
    static constexpr const char* kSectionTogglableItems = "sectionTogglableItems";
    static constexpr const char* kTogglableItemCellIdentifier = "togglableItemCell";

    // The list may be nullptr for screens that answer togglableItemList
    // themselves.
    explicit SWTogglableItemsViewController(std::shared_ptr<SWTogglableItemList> togglableItemList);

    // ---- Apply and Refresh
    virtual bool confirmationControlsEnabled() const { return confirmationControlsEnabled_; }
    // Enables or disables both buttons; Refresh is the left item while they
    // are enabled, and there is no left item otherwise.
    virtual void setConfirmationControlsEnabled(bool enabled);
    const std::shared_ptr<UIBarButtonItem>& applyButton();
    const std::shared_ptr<UIBarButtonItem>& refreshButton();
    void applyButtonPressed();
    void refreshButtonPressed();

    // The device action the applied changes need; it only ever grows.
    SWDeviceAction requiredAction() const { return requiredAction_.load(); }
    void setRequiredAction(SWDeviceAction action);

    // Told on the main thread when an apply has ended, with whether every
    // wish is on disk (for tests and the scripted runs; nothing by default).
    void setApplyCompletion(std::function<void(bool succeeded)> completion) { applyCompletion_ = std::move(completion); }

    // ---- hooks
    virtual std::shared_ptr<SWTogglableItemList> togglableItemList() { return togglableItemList_; }
    // Shown while an item's icon loads; none here.
    virtual std::shared_ptr<UIImage> placeholderIcon() { return nullptr; }
    // Applies the wishes (on a background queue); whether something changed.
    virtual bool applyChanges();
    // Throws the wishes away; whether there were any.
    virtual bool discardChanges();
    // After applyChanges, on the same queue: whether every wish is on disk.
    virtual bool applySucceeded();
    // A switch of an item row changed.
    virtual void sectionTogglableItemsSwitchDidChange(UISwitch& sender);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void populateDataSource() override;
    void localize() override;
    long indexedTableSection() override;
    std::string tableIndexStringForRow(NSUInteger row) override;

    // ---- the table
    long numberOfRowsInSection(UITableView& tableView, long section) override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override {}
    // Switches are no rows to delete.
    bool canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override { return false; }

    // Whether an item (a list: every member, down to the leaves) is on disk
    // as wished.
    static bool isApplied(SWTogglableItem& item);

protected:
    // Keeps the alert or sheet shown last until the next one: its actions
    // run after it has gone, when nothing else holds it.
    void keepShownAlert(std::shared_ptr<SWAlertController> alert) { shownAlert_ = std::move(alert); }
    bool isItemSection(long section);
    // The item shown at the row of the item section.
    std::shared_ptr<SWTogglableItem> itemAtRow(NSUInteger row);
    // The item cell of a row, with its switch set to the item's wish.
    std::shared_ptr<SWTogglableItemCell> itemCellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath);

private:
    std::shared_ptr<SWTogglableItemList> togglableItemList_;
    bool confirmationControlsEnabled_ = false;
    std::shared_ptr<UIBarButtonItem> applyButton_;
    std::shared_ptr<UIBarButtonItem> refreshButton_;
    std::atomic<SWDeviceAction> requiredAction_{SWDeviceActionNone};
    std::function<void(bool)> applyCompletion_;
    std::shared_ptr<SWAlertController> shownAlert_;
};
