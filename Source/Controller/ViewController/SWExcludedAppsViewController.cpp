#include "Controller/ViewController/SWExcludedAppsViewController.h"

#include "Categories/UIBarButtonItem+SWCompatibility.h"
#include "Foundation/NSException.h"
#include "Services/SWImageCache.h"
#include "Services/SWLocalizationManager.h"
#include "View/Table/SWTableView.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Table/SWTableViewDataSource.h"

namespace {

constexpr const char* kCellIdentifier = "cell";

}  // namespace

SWExcludedAppsViewController::SWExcludedAppsViewController(std::shared_ptr<SWAppList> appList, uint64_t exclusionMask)
    : appList_(std::move(appList)), exclusionMask_(exclusionMask) {
    if (!appList_) throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: appList");
}

const SWAppArray& SWExcludedAppsViewController::applications() {
    if (!applications_) {
        applications_ =
            appList_->appListWithTypeMask(SWAppTypeMaskSystem | SWAppTypeMaskUser, SWAppFilterMaskSystemAppsWithIcon);
    }
    return *applications_;
}

UITableViewCellAccessoryType SWExcludedAppsViewController::accessoryTypeForAppWithId(const std::string& identifier) const {
    return appList_->isAppExcluded(identifier, exclusionMask_) ? UITableViewCellAccessoryCheckmark
                                                               : UITableViewCellAccessoryNone;
}

void SWExcludedAppsViewController::toggleAll() {
    const SWAppArray& apps = applications();
    // Applications outside the list (system ones without an icon) may carry
    // the bit too; then the counts differ and the bit is set on all.
    const bool clear = appList_->excludedAppsWithExclusionMask(exclusionMask_).size() == apps.size();
    for (const auto& app : apps) {
        const uint64_t mask = appList_->exclusionMaskForApp(app->identifier());
        appList_->setExclusionMask(clear ? mask & ~exclusionMask_ : mask | exclusionMask_, app->identifier());
    }
    if (const auto& table = tableView()) {
        for (UITableViewCell* cell : table->visibleCells()) {
            cell->setAccessoryType(clear ? UITableViewCellAccessoryNone : UITableViewCellAccessoryCheckmark);
        }
    }
}

void SWExcludedAppsViewController::viewDidLoad() {
    SWTableViewController::viewDidLoad();
    auto weak = std::weak_ptr<SWExcludedAppsViewController>(
        std::static_pointer_cast<SWExcludedAppsViewController>(sharedController()));
    selectAllButton_ = std::make_shared<UIBarButtonItem>(
        SWLocalizedString("SELECTALL"), UIBarButtonItemSWCompatibility::SWNormalStyle(), [weak](UIBarButtonItem&) {
            if (auto self = weak.lock()) self->toggleAll();
        });
    navigationItem().setRightBarButtonItem(selectAllButton_);
    localize();
}

void SWExcludedAppsViewController::localize() {
    SWTableViewController::localize();
    if (const auto& table = tableView()) table->setHeaderTitle(SWLocalizedString("EXAPPSLBL"), SWLocalizedString("EXAPPSMSG"));
    if (selectAllButton_) selectAllButton_->setTitle(SWLocalizedString("SELECTALL"));
}

void SWExcludedAppsViewController::populateDataSource() {
    // A row per listed application, named by its place: its text (the
    // display name) is also what the index goes by.
    auto section = std::make_shared<SWTableViewSection>(kSectionName);
    const SWAppArray& apps = applications();
    for (size_t i = 0; i < apps.size(); ++i) {
        auto row = std::make_shared<SWTableViewRow>(std::to_string(i));
        row->text = apps[i]->displayName();
        section->addRow(row);
    }
    dataSource().addSection(section);
}

long SWExcludedAppsViewController::indexedTableSection() {
    return static_cast<long>(dataSource().indexOfSectionWithName(kSectionName));
}

std::shared_ptr<UITableViewCell> SWExcludedAppsViewController::cellForRowAtIndexPath(UITableView& table,
                                                                                     const NSIndexPath& indexPath) {
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, kCellIdentifier);
    const SWAppArray& apps = applications();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= apps.size()) return cell;
    const auto& app = apps[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(app->displayName());
    cell->setAccessoryType(accessoryTypeForAppWithId(app->identifier()));
    if (auto cache = imageCache()) {
        // The icon arrives later; by then the row may show another
        // application (a reused cell), or the screen may be gone.
        std::weak_ptr<UITableViewCell> weakCell = cell;
        std::weak_ptr<UITableView> weakTable =
            std::static_pointer_cast<UITableView>(table.shared_from_this());
        const NSIndexPath path = indexPath;
        cell->imageView()->setImage(cache->iconForAppWithIdentifier(
            app->identifier(), false, [weakCell, weakTable, path](std::shared_ptr<UIImage> icon) {
                auto shown = weakCell.lock();
                auto tableNow = weakTable.lock();
                if (!icon || !shown || !tableNow || tableNow->cellForRowAtIndexPath(path) != shown.get()) return;
                shown->imageView()->setImage(icon);
                shown->setNeedsLayout();
            }));
    }
    return cell;
}

void SWExcludedAppsViewController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
    const SWAppArray& apps = applications();
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= apps.size()) return;
    const std::string& identifier = apps[static_cast<size_t>(indexPath.row)]->identifier();
    appList_->toggleExclusionMask(exclusionMask_, identifier);
    if (UITableViewCell* cell = table.cellForRowAtIndexPath(indexPath)) {
        cell->setAccessoryType(accessoryTypeForAppWithId(identifier));
    }
}
