/*
 * Shows the launch daemons with a standard/pro segmented control as the navigation title and Apply
 * on the right. The standard view shows the base's item switches, and a tap shows the group's
 * description. The pro view shows group titles with disclosure arrows, and a tap pushes a group
 * screen that shares this screen's Apply. Switching views cross-fades a reload of the table.
 */
#include "Controller/ViewController/TogglableItems/SWDaemonsViewController.h"

#include "Categories/UISegmentedControl+SWCompatibility.h"
#include "Controller/ViewController/TogglableItems/SWDaemonGroupViewController.h"
#include "Model/Items/Togglable/SWDaemon.h"
#include "Model/Items/Togglable/SWDaemonGroup.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "View/Alerts/SWAlertController+SWPresets.h"

void SWDaemonsViewController::viewDidLoad() {
    SWTogglableItemsViewController::viewDidLoad();
    // Each load starts in the standard view, matching segment 0 below.
    proMode_ = false;
    // The two views' names are the same in every language.
    modeControl_ = UISegmentedControlSWCompatibility::SWControlWithItems({"std", "pro"});
    CGSize natural = modeControl_->sizeThatFits(CGSizeZero);
    CGRect frame = modeControl_->frame();
    // The control keeps its natural height at three quarters of its width, so a natural 100×30
    // becomes 75×30.
    frame.size = {natural.width * 0.75, natural.height};
    modeControl_->setFrame(frame);
    modeControl_->setSelectedSegmentIndex(0);
    auto weakSelf = std::weak_ptr<UIViewController>(sharedController());
    // The handler holds the screen weakly and ignores senders that are not segmented controls.
    modeToken_ = modeControl_->addTarget(UIControlEventValueChanged, [weakSelf](UIControl& sender, UIEvent*) {
        auto self = std::static_pointer_cast<SWDaemonsViewController>(weakSelf.lock());
        if (auto* control = dynamic_cast<UISegmentedControl*>(&sender); self && control)
            self->segmentedControlDidChange(*control);
    });
    navigationItem().setTitleView(modeControl_);
    navigationItem().setRightBarButtonItem(applyButton());
}

void SWDaemonsViewController::localize() {
    SWTogglableItemsViewController::localize();
    if (!tableView()) return;
    tableView()->setHeaderTitle(SWLocalizedString("LDAEMONSLBL"), SWLocalizedString("LDAEMONSMSG"));
    // Reloaded without animation so the rows pick up the new language.
    reloadTableAnimated(false);
}

bool SWDaemonsViewController::applyChanges() {
    bool changed = SWTogglableItemsViewController::applyChanges();
    // Moved property lists take effect only when the system starts again.
    if (changed && !SWDaemon::usesLaunchCtl()) setRequiredAction(SWDeviceActionReboot);
    return changed;
}

std::shared_ptr<UITableViewCell> SWDaemonsViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                               const NSIndexPath& indexPath) {
    // Rows outside the item section come straight from the base.
    if (!isItemSection(indexPath.section)) return SWTogglableItemsViewController::cellForRowAtIndexPath(tableView, indexPath);
    std::shared_ptr<SWTableViewCell> cell;
    // Pro rows are reused under their own identifier and show only the group's title, or an empty
    // text without a group.
    if (proMode_) {
        cell = std::dynamic_pointer_cast<SWTableViewCell>(tableView.dequeueReusableCellWithIdentifier(kProCellIdentifier));
        if (!cell) {
            cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, kProCellIdentifier);
            cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        }
        auto group = itemAtRow(static_cast<NSUInteger>(indexPath.row));
        cell->textLabel()->setText(group ? group->title().value_or("") : "");
    } else {
        cell = itemCellForRowAtIndexPath(tableView, indexPath);
    }
    // Item rows are selectable in both views, so taps reach didSelectRowAtIndexPath.
    cell->setSelectable(true);
    cell->textLabel()->setNumberOfLines(2);
    return cell;
}

// Pro pushes the group's screen; standard shows its description with an OK button. A row whose
// item is no group is only deselected.
void SWDaemonsViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (isItemSection(indexPath.section)) {
        auto group = std::dynamic_pointer_cast<SWDaemonGroup>(itemAtRow(static_cast<NSUInteger>(indexPath.row)));
        if (group && proMode_) {
            pushViewControllerForGroup(group);
        } else if (group) {
            auto alert = SWAlertControllerSWPresets::okAlertWithHandler(nullptr);
            alert->setMessage(group->itemDescription());
            alert->showInViewController(this);
        }
    }
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// The group screen gets a weak reference back to this one, plus the ad banner listener and image
// cache. It is pushed only when a navigation controller is present.
void SWDaemonsViewController::pushViewControllerForGroup(const std::shared_ptr<SWDaemonGroup>& group) {
    auto screen = std::make_shared<SWDaemonGroupViewController>(group);
    screen->setDaemonsViewController(std::static_pointer_cast<SWDaemonsViewController>(sharedController()));
    screen->setAdBannerListener(adBannerListener());
    screen->setImageCache(imageCache());
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

// Scrolling is stopped before the swap. Segment 0 is standard and any other is pro; without a
// table only the mode changes.
void SWDaemonsViewController::segmentedControlDidChange(UISegmentedControl& control) {
    stopTableScrollAnimation();
    proMode_ = control.selectedSegmentIndex() != 0;
    auto table = tableView();
    if (!table) return;
    UIView::transitionWithView(table, kModeTransitionDuration, UIViewAnimationOptionTransitionCrossDissolve,
                               [table] { table->reloadData(); });
}
