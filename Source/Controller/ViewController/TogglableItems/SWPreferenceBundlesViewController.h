#pragma once
// The preference bundles that add-ons put into the Settings application,
// each with a switch, and PreferenceLoader itself (the add-on that loads
// them) in a first row when it is installed. Applying bundle changes stops
// the Settings application, which loads its bundles again when opened;
// switching PreferenceLoader takes a respring.

#include <memory>

#include "Controller/ViewController/TogglableItems/SWTogglableItemsViewController.h"

class SWCSAddonList;
class SWPackageWorkspace;

class SWPreferenceBundlesViewController : public SWTogglableItemsViewController {
public:
    static constexpr const char* kSectionPreferenceLoader = "sectionPreferenceLoader";

    // The workspace is required (NSException "Invalid parameter not
    // satisfying: packageWorkspace").
    explicit SWPreferenceBundlesViewController(std::shared_ptr<SWPackageWorkspace> packageWorkspace);

    const std::shared_ptr<SWPackageWorkspace>& packageWorkspace() const { return packageWorkspace_; }
    std::shared_ptr<SWCSAddonList> CSAddonList();
    // PreferenceLoader's row: its switch shows the add-on's wish.
    const std::shared_ptr<SWTogglableItemCell>& preferenceLoaderCell();
    void preferenceLoaderSwitchDidChange(UISwitch& sender);

    std::shared_ptr<SWTogglableItemList> togglableItemList() override;
    // The Settings application's icon.
    std::shared_ptr<UIImage> placeholderIcon() override;
    bool applyChanges() override;
    bool discardChanges() override;
    bool applySucceeded() override;

    void viewDidLoad() override;
    void populateDataSource() override;
    void localize() override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<SWPackageWorkspace> packageWorkspace_;
    std::shared_ptr<SWTogglableItemCell> preferenceLoaderCell_;
};
