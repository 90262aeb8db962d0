/*
 * Holds the shared machinery of the toggle screens: a section of item rows, one switch per item,
 * and the Apply and Refresh buttons. Each switch writes a wish into the item at its row, found
 * through the switch's tag. Apply runs applyChanges and applySucceeded on a high-priority global
 * queue, then returns to the main queue to end the HUD, show the device-action alert and refresh.
 * Subclasses change behaviour through the hooks (togglableItemList, applyChanges, discardChanges,
 * applySucceeded). They also add their own sections around the item section, which is recognised
 * by name rather than by index.
 */
#include "Controller/ViewController/TogglableItems/SWTogglableItemsViewController.h"

#include "Categories/UIBarButtonItem+SWCompatibility.h"
#include "Dispatch/Dispatch.h"
#include "Services/SWImageCache.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationItem.h"
#include "View/Alerts/SWAlertController+SWPresets.h"
#include "View/Presenters/SWActivityHUD.h"

SWTogglableItemCell::SWTogglableItemCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : SWTableViewCell(style, std::move(reuseIdentifier)), switch_(std::make_shared<UISwitch>()) {
    setAccessoryView(switch_);
}

void SWTogglableItemCell::setSwitchAction(UIControl::Action action) {
    switchToken_ = switch_->addTarget(UIControlEventValueChanged, std::move(action));
}

SWTogglableItemsViewController::SWTogglableItemsViewController(std::shared_ptr<SWTogglableItemList> togglableItemList)
    : togglableItemList_(std::move(togglableItemList)) {}

// ---- Apply and Refresh

const std::shared_ptr<UIBarButtonItem>& SWTogglableItemsViewController::applyButton() {
    // Created lazily; the action holds the controller weakly so the button does not keep it alive.
    if (!applyButton_) {
        auto weakSelf = std::weak_ptr<UIViewController>(sharedController());
        applyButton_ = std::make_shared<UIBarButtonItem>(
            SWLocalizedString("APPLY"), UIBarButtonItemSWCompatibility::SWNormalStyle(), [weakSelf](UIBarButtonItem&) {
                if (auto self = std::static_pointer_cast<SWTogglableItemsViewController>(weakSelf.lock()))
                    self->applyButtonPressed();
            });
        // A button created after setConfirmationControlsEnabled still starts in the recorded
        // state.
        applyButton_->setEnabled(confirmationControlsEnabled_);
    }
    return applyButton_;
}

const std::shared_ptr<UIBarButtonItem>& SWTogglableItemsViewController::refreshButton() {
    if (!refreshButton_) {
        auto weakSelf = std::weak_ptr<UIViewController>(sharedController());
        refreshButton_ = std::make_shared<UIBarButtonItem>(
            SWLocalizedString("REFRESH"), UIBarButtonItemSWCompatibility::SWNormalStyle(), [weakSelf](UIBarButtonItem&) {
                if (auto self = std::static_pointer_cast<SWTogglableItemsViewController>(weakSelf.lock()))
                    self->refreshButtonPressed();
            });
        refreshButton_->setEnabled(confirmationControlsEnabled_);
    }
    return refreshButton_;
}

void SWTogglableItemsViewController::setConfirmationControlsEnabled(bool enabled) {
    confirmationControlsEnabled_ = enabled;
    applyButton()->setEnabled(enabled);
    refreshButton()->setEnabled(enabled);
    // The left item is removed while disabled, rather than shown grey.
    navigationItem().setLeftBarButtonItem(enabled ? refreshButton() : nullptr);
}

void SWTogglableItemsViewController::setRequiredAction(SWDeviceAction action) {
    SWDeviceAction current = requiredAction_.load();
    // Keeps the largest action asked for by value. For example, with Respring stored, a later
    // request for a lesser action leaves the loop at once. When compare_exchange_weak fails it
    // reloads current, so the loop ends if another thread has meanwhile stored a larger value.
    while (action > current && !requiredAction_.compare_exchange_weak(current, action)) {
    }
}

// Also used after every Apply: discarding there drops wishes that could not be written, so the
// reload shows the states on disk.
void SWTogglableItemsViewController::refreshButtonPressed() {
    discardChanges();
    reloadTableAnimated(true);
    setConfirmationControlsEnabled(false);
}

void SWTogglableItemsViewController::applyButtonPressed() {
    auto hud = SWActivityHUD::hudWithGeneralStyle();
    hud->present();
    // A strong copy, so the controller lives until both queued blocks have run.
    auto self = std::static_pointer_cast<SWTogglableItemsViewController>(sharedController());
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0), [self, hud] {
        // Runs even when nothing is wished; applySucceeded below then reports on the whole list.
        self->applyChanges();
        bool succeeded = self->applySucceeded();
        dispatch_async(dispatch_get_main_queue(), [self, hud, succeeded] {
            std::shared_ptr<SWAlertController> alert =
                SWAlertControllerSWPresets::yesNoAlertWithDeviceAction(self->requiredAction());
            std::weak_ptr<UIViewController> weakSelf = self->sharedController();
            // The alert waits until the HUD has gone; a null alert or a closed screen shows
            // nothing.
            hud->setOnDismiss([alert, weakSelf] {
                auto screen = std::static_pointer_cast<SWTogglableItemsViewController>(weakSelf.lock());
                if (!alert || !screen) return;
                // Held by the screen, because its actions run after it is dismissed.
                screen->keepShownAlert(alert);
                alert->showInViewController(screen.get());
            });
            hud->dismissWithSuccess(succeeded);
            // Runs after the HUD has been told to end; this discards leftover wishes, reloads and
            // disables the buttons.
            self->refreshButtonPressed();
            if (self->applyCompletion_) self->applyCompletion_(succeeded);
        });
    });
}

bool SWTogglableItemsViewController::applyChanges() {
    auto list = togglableItemList();
    // No list means nothing changed.
    return list && list->applyChanges();
}

bool SWTogglableItemsViewController::discardChanges() {
    auto list = togglableItemList();
    return list && list->discardChanges();
}

bool SWTogglableItemsViewController::applySucceeded() {
    auto list = togglableItemList();
    // No list counts as success, so the HUD shows a check mark.
    return !list || isApplied(*list);
}

bool SWTogglableItemsViewController::isApplied(SWTogglableItem& item) {
    // A list is itself an item, so nested lists are checked member by member, down to the leaves.
    if (auto* list = dynamic_cast<SWTogglableItemList*>(&item)) {
        for (const auto& member : list->itemsSortedByTitle())
            if (member && !isApplied(*member)) return false;
        return true;
    }
    // A leaf is applied when its state on disk equals the wish.
    return item.currentEnabledState() == item.enabledState();
}

// ---- the screen

void SWTogglableItemsViewController::viewDidLoad() {
    SWTableViewController::viewDidLoad();
    // The screen opens with nothing to apply: both buttons are off and there is no Refresh item.
    setConfirmationControlsEnabled(false);
    localize();
}

void SWTogglableItemsViewController::viewWillAppear(bool animated) {
    SWTableViewController::viewWillAppear(animated);
    // Rebuilds the rows on every appearance, so the switches show the items' current wishes.
    reloadTableAnimated(false);
}

void SWTogglableItemsViewController::populateDataSource() {
    SWTableViewController::populateDataSource();
    // Appended after any base sections; subclasses that want rows above it insert them at index 0.
    dataSource().addSection(std::make_shared<SWTableViewSection>(kSectionTogglableItems));
}

void SWTogglableItemsViewController::localize() {
    SWTableViewController::localize();
    applyButton()->setTitle(SWLocalizedString("APPLY"));
    refreshButton()->setTitle(SWLocalizedString("REFRESH"));
}

bool SWTogglableItemsViewController::isItemSection(long section) {
    // A negative section is rejected before the cast to unsigned, which would otherwise turn -1
    // into a huge index.
    auto found = section >= 0 ? dataSource().sectionAtIndex(static_cast<NSUInteger>(section)) : nullptr;
    return found && found->name() == kSectionTogglableItems;
}

long SWTogglableItemsViewController::indexedTableSection() {
    // -1 tells the table there is no indexed section.
    if (!dataSource().containsSectionWithName(kSectionTogglableItems)) return -1;
    return static_cast<long>(dataSource().indexOfSectionWithName(kSectionTogglableItems));
}

std::shared_ptr<SWTogglableItem> SWTogglableItemsViewController::itemAtRow(NSUInteger row) {
    auto list = togglableItemList();
    if (!list) return nullptr;
    const auto& items = list->itemsSortedByTitle();
    // Rows past the end give nullptr, and callers then leave the cell or item alone.
    return row < items.size() ? items[row] : nullptr;
}

std::string SWTogglableItemsViewController::tableIndexStringForRow(NSUInteger row) {
    auto item = itemAtRow(row);
    // An item without a title gives an empty index string.
    return item ? item->title().value_or("") : std::string();
}

long SWTogglableItemsViewController::numberOfRowsInSection(UITableView& tableView, long section) {
    if (!isItemSection(section)) return SWTableViewController::numberOfRowsInSection(tableView, section);
    auto list = togglableItemList();
    return list ? static_cast<long>(list->itemsSortedByTitle().size()) : 0;
}

std::shared_ptr<UITableViewCell> SWTogglableItemsViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                     const NSIndexPath& indexPath) {
    if (!isItemSection(indexPath.section)) return SWTableViewController::cellForRowAtIndexPath(tableView, indexPath);
    return itemCellForRowAtIndexPath(tableView, indexPath);
}

std::shared_ptr<SWTogglableItemCell> SWTogglableItemsViewController::itemCellForRowAtIndexPath(
    UITableView& tableView, const NSIndexPath& indexPath) {
    // dynamic_pointer_cast yields nullptr for a cell of another class, and a new cell is then
    // made.
    auto cell =
        std::dynamic_pointer_cast<SWTogglableItemCell>(tableView.dequeueReusableCellWithIdentifier(kTogglableItemCellIdentifier));
    if (!cell) {
        // The switch action is attached only when a cell is created; reused cells keep it. That is
        // why the action finds its row through the tag and not through a captured index.
        cell = std::make_shared<SWTogglableItemCell>(UITableViewCellStyleSubtitle, kTogglableItemCellIdentifier);
        cell->setSelectable(false);
        auto weakSelf = std::weak_ptr<UIViewController>(sharedController());
        cell->setSwitchAction([weakSelf](UIControl& sender, UIEvent*) {
            auto self = std::static_pointer_cast<SWTogglableItemsViewController>(weakSelf.lock());
            if (auto* toggle = dynamic_cast<UISwitch*>(&sender); self && toggle) self->sectionTogglableItemsSwitchDidChange(*toggle);
        });
    }
    auto item = itemAtRow(static_cast<NSUInteger>(indexPath.row));
    // The tag is updated even for a row with no item, so a reused cell never points at its old
    // row.
    cell->itemSwitch().setTag(indexPath.row);
    if (!item) return cell;
    cell->textLabel()->setText(item->title().value_or(""));
    // Clears the icon a reused cell may still show from its previous row.
    cell->imageView()->setImage(nullptr);
    if (auto icon = item->iconURL(); icon && imageCache()) {
        std::weak_ptr<UITableViewCell> weakCell = cell;
        std::weak_ptr<SWTableView> weakTable = this->tableView();
        cell->imageView()->setImage(
            imageCache()->imageWithURL(*icon, placeholderIcon(), [weakCell, weakTable, indexPath](std::shared_ptr<UIImage> loaded) {
                auto shown = weakCell.lock();
                auto table = weakTable.lock();
                // Drops the image when the table is gone or the cell now shows another row. For
                // example, a cell scrolled from row 3 to row 9 before the load ended fails the
                // check for row 3.
                if (!loaded || !shown || !table || table->cellForRowAtIndexPath(indexPath) != shown.get()) return;
                shown->imageView()->setImage(loaded);
                shown->setNeedsLayout();
            }));
    }
    cell->itemSwitch().setOn(item->enabledState(), animateTableReload());
    return cell;
}

void SWTogglableItemsViewController::sectionTogglableItemsSwitchDidChange(UISwitch& sender) {
    // The tag holds the row, set in itemCellForRowAtIndexPath; a row past the end only enables the
    // buttons.
    if (auto item = itemAtRow(static_cast<NSUInteger>(sender.tag()))) item->setEnabledState(sender.isOn());
    setConfirmationControlsEnabled(true);
}
