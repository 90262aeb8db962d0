#pragma once
// One group of launch daemons, opened from the daemons screen's
// professional view: a switch per daemon, with its full identifier below
// its title. The screen has no Apply of its own: a change arms the daemons
// screen's, which applies the whole daemon list.

#include <memory>

#include "Controller/ViewController/TogglableItems/SWTogglableItemsViewController.h"

class SWDaemonGroup;
class SWDaemonsViewController;

class SWDaemonGroupViewController : public SWTogglableItemsViewController {
public:
    // The list must be a daemon group (NSException otherwise).
    explicit SWDaemonGroupViewController(std::shared_ptr<SWTogglableItemList> group);

    // The screen that pushed this one; not owned (held weakly).
    std::shared_ptr<SWDaemonsViewController> daemonsViewController() const { return daemonsViewController_.lock(); }
    void setDaemonsViewController(const std::shared_ptr<SWDaemonsViewController>& controller) {
        daemonsViewController_ = controller;
    }

    // The daemons screen's state; enabling arms it, disabling does nothing.
    bool confirmationControlsEnabled() const override;
    void setConfirmationControlsEnabled(bool enabled) override;

    void viewDidLoad() override;
    bool shouldShowTableIndexTitles() override { return false; }
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::weak_ptr<SWDaemonsViewController> daemonsViewController_;
};
