#pragma once
// The add-ons (the libraries the substrate loads into applications), one
// switch each, titled after their packages. With automatic dependency
// management on (the default), switching an add-on on switches on the
// add-ons of every package it depends on, and switching it off switches off
// the add-ons of every package that depends on it. Select-all switches every
// add-on the same way, except that it never switches off the safe-mode
// add-on, which rescues the device from a crashing add-on. Where the package
// manager is installed, a tap on an add-on shows its package's dependencies
// and dependants and offers its page there.
//
// One screen for the whole process (the composition root keeps it).

#include <memory>
#include <optional>
#include <string>

#include "Controller/ViewController/TogglableItems/SWTogglableItemsViewController.h"

class SWCSAddon;
class SWPackageWorkspace;

class SWCSAddonsViewController : public SWTogglableItemsViewController {
public:
    static constexpr const char* kSectionAutoManageDependencies = "sectionAutoManageDependencies";
    // The standard defaults' key of the dependency switch.
    static constexpr const char* kAutoManageDependenciesKey = "autoManageDependencies";
    // The package of the safe-mode add-on.
    static constexpr const char* kSafeModePackageIdentifier = "com.saurik.substrate.safemode";

    // The workspace is required (NSException "Invalid parameter not
    // satisfying: packageWorkspace").
    explicit SWCSAddonsViewController(std::shared_ptr<SWPackageWorkspace> packageWorkspace);

    // The package manager's page of a package: nothing for an identifier
    // that is no package name, "cydia://package/" without one (to ask
    // whether the manager can be opened at all).
    static std::optional<std::string> cydiaURLForPackageIdentifier(const std::optional<std::string>& identifier);

    const std::shared_ptr<SWPackageWorkspace>& packageWorkspace() const { return packageWorkspace_; }
    bool canOpenCydiaURL() const { return canOpenCydiaURL_; }
    // The display index of the safe-mode add-on, found by its package each
    // time (the list's order may have changed); NSNotFound without one.
    NSUInteger safeModeAddonIndex();
    // Stored in the standard defaults; YES (and stored) when nothing is.
    bool autoManageDependencies();
    void setAutoManageDependencies(bool value);

    const std::shared_ptr<SWTogglableItemCell>& autoManageCell();
    const std::shared_ptr<UIBarButtonItem>& selectAllButton();

    // Actions.
    void toggleAll();
    void autoManageDependenciesSwitchDidChange(UISwitch& sender);
    void autoManageDependenciesForAddon(const std::shared_ptr<SWCSAddon>& addon);
    void autoManageDependenciesForAllAddons();
    void refreshAllVisibleSwitchesExceptIndex(long row);
    void refreshSwitchAtIndex(long row);
    void showOpenInCydiaMenuForRowAtIndexPath(const NSIndexPath& indexPath);
    void tintSwitch(UISwitch& toggle, const SWCSAddon& addon, const NSIndexPath& indexPath);

    // The package sheet's text: the add-on, its package, and the titles of
    // the packages' add-ons it depends on and that depend on it.
    std::string packageSheetText(const SWCSAddon& addon, const std::string& packageIdentifier);

    std::shared_ptr<SWTogglableItemList> togglableItemList() override;
    std::shared_ptr<UIImage> placeholderIcon() override;
    bool applyChanges() override;
    void sectionTogglableItemsSwitchDidChange(UISwitch& sender) override;

    void viewDidLoad() override;
    void populateDataSource() override;
    void localize() override;
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::shared_ptr<SWCSAddon> addonAtRow(NSUInteger row);

    std::shared_ptr<SWPackageWorkspace> packageWorkspace_;
    bool canOpenCydiaURL_ = false;
    std::shared_ptr<SWTogglableItemCell> autoManageCell_;
    std::shared_ptr<UIBarButtonItem> selectAllButton_;
};
