/*
 * Lists the Settings add-on bundles with a switch each, and adds a first row for PreferenceLoader
 * when the add-on list has it. The bundle list and the add-on list are both read from the package
 * workspace on every call rather than held. Switch changes stay as wishes in the items until
 * Apply. Apply writes the bundle wishes and then the PreferenceLoader wish, and it succeeds only
 * when both are on disk. Discard and the success check likewise combine the base list with the
 * PreferenceLoader add-on.
 */
#include "Controller/ViewController/TogglableItems/SWPreferenceBundlesViewController.h"

#include "Foundation/NSException.h"
#include "Model/Items/Togglable/SWCSAddon.h"
#include "Model/Items/Togglable/SWCSAddonList.h"
#include "Model/Items/Togglable/SWPreferenceBundleList.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Model/SWAppId.h"
#include "Services/SWImageCache.h"
#include "Services/SWLocalizationManager.h"
#include "Services/SWTaskManager.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationItem.h"

namespace {

// The Settings application's process, stopped so that it loads the bundles
// again.
constexpr const char* kSettingsProcessName = "Preferences";

}  // namespace

// The base gets no list because togglableItemList below reads the bundle list from the workspace
// each time.
SWPreferenceBundlesViewController::SWPreferenceBundlesViewController(std::shared_ptr<SWPackageWorkspace> packageWorkspace)
    : SWTogglableItemsViewController(nullptr), packageWorkspace_(std::move(packageWorkspace)) {
    if (!packageWorkspace_)
        throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: packageWorkspace");
}

// Fetched on each call, so an add-on list replaced in the workspace is picked up on the next
// reload.
std::shared_ptr<SWCSAddonList> SWPreferenceBundlesViewController::CSAddonList() { return packageWorkspace_->CSAddonList(); }

std::shared_ptr<SWTogglableItemList> SWPreferenceBundlesViewController::togglableItemList() {
    return packageWorkspace_->prefBundleList();
}

std::shared_ptr<UIImage> SWPreferenceBundlesViewController::placeholderIcon() {
    const auto& cache = imageCache();
    // With no image cache there is no placeholder, and item icons are not loaded at all by the
    // base cell code.
    return cache ? cache->iconForAppWithIdentifier(SWAppId::Preferences(), true) : nullptr;
}

const std::shared_ptr<SWTogglableItemCell>& SWPreferenceBundlesViewController::preferenceLoaderCell() {
    if (!preferenceLoaderCell_) {
        // Built once and held by this controller, never dequeued, so an empty reuse identifier is
        // enough.
        preferenceLoaderCell_ = std::make_shared<SWTogglableItemCell>(UITableViewCellStyleDefault, "");
        // The add-on's own name, in every language.
        preferenceLoaderCell_->textLabel()->setText("PreferenceLoader");
        preferenceLoaderCell_->imageView()->setImage(UIImage::imageNamed("TweakIcon"));
        preferenceLoaderCell_->setSelectable(false);
        // A weak reference, because the controller owns the cell and the cell owns the action; a
        // strong capture would keep all three alive.
        auto weakSelf = std::weak_ptr<UIViewController>(sharedController());
        preferenceLoaderCell_->setSwitchAction([weakSelf](UIControl& sender, UIEvent*) {
            auto self = std::static_pointer_cast<SWPreferenceBundlesViewController>(weakSelf.lock());
            if (auto* toggle = dynamic_cast<UISwitch*>(&sender); self && toggle) self->preferenceLoaderSwitchDidChange(*toggle);
        });
    }
    return preferenceLoaderCell_;
}

void SWPreferenceBundlesViewController::viewDidLoad() {
    SWTogglableItemsViewController::viewDidLoad();
    navigationItem().setRightBarButtonItem(applyButton());
}

void SWPreferenceBundlesViewController::populateDataSource() {
    SWTogglableItemsViewController::populateDataSource();
    // Without PreferenceLoader installed the screen shows only the base item section.
    if (!CSAddonList()->preferenceLoader()) return;
    auto section = std::make_shared<SWTableViewSection>(kSectionPreferenceLoader);
    auto row = std::make_shared<SWTableViewRow>(kSectionPreferenceLoader);
    row->cell = preferenceLoaderCell();
    section->addRow(row);
    // Index 0 puts the row above the item section that the base call has just appended.
    dataSource().insertSection(section, 0);
}

void SWPreferenceBundlesViewController::localize() {
    SWTogglableItemsViewController::localize();
    if (tableView()) tableView()->setHeaderTitle(SWLocalizedString("PREFBUNDLESLBL"), SWLocalizedString("PREFBUNDLESMSG"));
}

std::shared_ptr<UITableViewCell> SWPreferenceBundlesViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                        const NSIndexPath& indexPath) {
    auto cell = SWTogglableItemsViewController::cellForRowAtIndexPath(tableView, indexPath);
    if (cell == preferenceLoaderCell_) {
        if (auto loader = CSAddonList()->preferenceLoader())
            preferenceLoaderCell_->itemSwitch().setOn(loader->enabledState(), animateTableReload());
    }
    return cell;
}

void SWPreferenceBundlesViewController::preferenceLoaderSwitchDidChange(UISwitch& sender) {
    // Only the add-on's wish changes; the disk is untouched until Apply.
    if (auto loader = CSAddonList()->preferenceLoader()) loader->setEnabledState(sender.isOn());
    // Turns on Apply and shows Refresh, just as an item switch does.
    setConfirmationControlsEnabled(true);
}

bool SWPreferenceBundlesViewController::applyChanges() {
    bool bundlesChanged = SWTogglableItemsViewController::applyChanges();
    // Stopped only when some bundle actually changed, so an Apply that touched only
    // PreferenceLoader leaves the Settings application running.
    if (bundlesChanged) SWTaskManager::killTask(kSettingsProcessName);
    auto loader = CSAddonList()->preferenceLoader();
    // When PreferenceLoader is absent this is false without calling anything.
    bool loaderChanged = loader && loader->applyChanges();
    // setRequiredAction only raises the stored action, so a stronger action already needed is
    // kept.
    if (loaderChanged) setRequiredAction(SWDeviceActionRespring);
    return bundlesChanged || loaderChanged;
}

bool SWPreferenceBundlesViewController::discardChanges() {
    bool bundles = SWTogglableItemsViewController::discardChanges();
    auto loader = CSAddonList()->preferenceLoader();
    // The loader is discarded even when the bundle discard reported nothing, because both results
    // are computed before they are combined.
    bool loaderDiscarded = loader && loader->discardChanges();
    return bundles || loaderDiscarded;
}

bool SWPreferenceBundlesViewController::applySucceeded() {
    auto loader = CSAddonList()->preferenceLoader();
    // An absent PreferenceLoader does not count against success.
    return SWTogglableItemsViewController::applySucceeded() && (!loader || isApplied(*loader));
}
