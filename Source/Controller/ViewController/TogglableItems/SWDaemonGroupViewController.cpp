/*
 * Shows one daemon group on the togglable-items base, with the group itself as the list. The
 * screen's confirmation state is the daemons screen's, reached through a weak reference. Arming it
 * here therefore arms Apply there, and both bar buttons are removed from this screen.
 */
#include "Controller/ViewController/TogglableItems/SWDaemonGroupViewController.h"

#include "Controller/ViewController/TogglableItems/SWDaemonsViewController.h"
#include "Foundation/NSException.h"
#include "Model/Items/Togglable/SWDaemonGroup.h"
#include "UIKit/UINavigationItem.h"

// Any other list throws.
SWDaemonGroupViewController::SWDaemonGroupViewController(std::shared_ptr<SWTogglableItemList> group)
    : SWTogglableItemsViewController(group) {
    if (!std::dynamic_pointer_cast<SWDaemonGroup>(group))
        throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: a daemon group");
}

// False once the daemons screen is gone.
bool SWDaemonGroupViewController::confirmationControlsEnabled() const {
    auto parent = daemonsViewController();
    return parent && parent->confirmationControlsEnabled();
}

// Disabling is ignored, so this screen can arm the daemons screen's Apply but never disarm it.
void SWDaemonGroupViewController::setConfirmationControlsEnabled(bool enabled) {
    if (!enabled) return;
    if (auto parent = daemonsViewController()) parent->setConfirmationControlsEnabled(true);
}

void SWDaemonGroupViewController::viewDidLoad() {
    SWTogglableItemsViewController::viewDidLoad();
    auto group = togglableItemList();
    if (tableView() && group)
        tableView()->setHeaderTitle(group->title().value_or(""), group->itemDescription().value_or(""));
    // Changes are applied from the daemons screen.
    navigationItem().setLeftBarButtonItem(nullptr);
    navigationItem().setRightBarButtonItem(nullptr);
}

std::shared_ptr<UITableViewCell> SWDaemonGroupViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                   const NSIndexPath& indexPath) {
    auto cell = SWTogglableItemsViewController::cellForRowAtIndexPath(tableView, indexPath);
    if (!isItemSection(indexPath.section)) return cell;
    auto daemon = itemAtRow(static_cast<NSUInteger>(indexPath.row));
    // The title comes from the base; the detail line gets the daemon's identifier.
    if (daemon && cell->detailTextLabel()) cell->detailTextLabel()->setText(daemon->identifier());
    return cell;
}
