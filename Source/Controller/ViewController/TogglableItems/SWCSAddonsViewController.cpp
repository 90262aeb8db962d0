/*
 * Shows the add-on switches on the togglable-items base. The list comes from the package
 * workspace, and a settings section holding the dependency switch sits above it. Select-all and
 * Apply share the navigation bar. When an add-on's switch changes and automatic management is on,
 * the add-ons it depends on or that depend on it are switched too, and the other visible switches
 * are brought into line. canOpenCydiaURL_ is set once in viewDidLoad. Until then it is false, and
 * while it is false rows cannot be selected and no package sheet is shown.
 */
#include "Controller/ViewController/TogglableItems/SWCSAddonsViewController.h"

#include <algorithm>
#include <set>

#include "Categories/UIBarButtonItem+SWCompatibility.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Foundation/NSStringCompare.h"
#include "Foundation/NSUserDefaults.h"
#include "Model/Items/Togglable/SWCSAddon.h"
#include "Model/Items/Togglable/SWCSAddonList.h"
#include "Model/Packages/SWPackage.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Model/SWAppId.h"
#include "Services/SWImageCache.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "View/Alerts/SWAlertController+SWPresets.h"
#include "View/SWBarButtonItemContainer.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

// Used alone as the probe URL in viewDidLoad, and with an escaped package name for a package's
// page.
constexpr const char* kCydiaPackageURLPrefix = "cydia://package/";
// Width of the fixed gap between the select-all and Apply buttons.
constexpr CGFloat kSelectAllSpacing = 10;

// The distinct titles of the add-ons, sorted without regard to case.
std::vector<std::string> sortedTitles(const SWCSAddonArray& addons) {
    // The set drops repeated titles, so two add-ons both titled "Foo" show once. A missing title
    // falls back to the identifier, and null add-ons are skipped.
    std::set<std::string> unique;
    for (const auto& addon : addons)
        if (addon) unique.insert(addon->title().value_or(addon->identifier()));
    std::vector<std::string> titles(unique.begin(), unique.end());
    // The set orders by byte value, so "Zed" comes before "apple". The case-insensitive sort gives
    // "apple", "Zed". Being stable, it keeps byte order among titles equal but for case, so "Foo"
    // stays before "foo".
    std::stable_sort(titles.begin(), titles.end(), [](const std::string& a, const std::string& b) {
        return NSStringCompare::compare(a, b, NSStringCompare::CaseInsensitive) < 0;
    });
    return titles;
}

// ["a", "b"] gives "a, b". An empty list gives an empty string, and the callers skip that line.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const auto& part : parts) {
        if (!text.empty()) text += ", ";
        text += part;
    }
    return text;
}

// Nothing when the add-on has no package. Callers then show no sheet and manage no dependencies.
std::optional<std::string> packageIdentifierOf(const SWCSAddon& addon) {
    auto package = addon.package();
    return package ? std::optional<std::string>(package->identifier()) : std::nullopt;
}

}  // namespace

// The base gets no list. This class supplies it through togglableItemList, which reads the
// workspace on each call, so the workspace must never be null.
SWCSAddonsViewController::SWCSAddonsViewController(std::shared_ptr<SWPackageWorkspace> packageWorkspace)
    : SWTogglableItemsViewController(nullptr), packageWorkspace_(std::move(packageWorkspace)) {
    if (!packageWorkspace_)
        throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: packageWorkspace");
}

std::optional<std::string> SWCSAddonsViewController::cydiaURLForPackageIdentifier(
    const std::optional<std::string>& identifier) {
    // With no identifier the bare prefix is returned. That is the probe viewDidLoad asks the
    // application about.
    if (!identifier) return std::string(kCydiaPackageURLPrefix);
    // A package record names the package; only a real package name may
    // become part of the URL, and it is escaped all the same.
    if (!SWPackage::isValidPackageName(*identifier)) return std::nullopt;
    return kCydiaPackageURLPrefix +
           NSString::stringByAddingPercentEncodingWithAllowedCharacters(*identifier, NSCharacterSet::URLPathAllowedCharacterSet());
}

std::shared_ptr<SWTogglableItemList> SWCSAddonsViewController::togglableItemList() { return packageWorkspace_->CSAddonList(); }

std::shared_ptr<UIImage> SWCSAddonsViewController::placeholderIcon() { return UIImage::imageNamed("TweakIcon"); }

std::shared_ptr<SWCSAddon> SWCSAddonsViewController::addonAtRow(NSUInteger row) {
    // Null when the row has no item or its item is not an add-on.
    return std::dynamic_pointer_cast<SWCSAddon>(itemAtRow(row));
}

// A linear scan in itemsSortedByTitle order, the same order toggleAll walks. The first add-on
// whose package matches wins. An add-on without a package never matches.
NSUInteger SWCSAddonsViewController::safeModeAddonIndex() {
    const auto& items = togglableItemList()->itemsSortedByTitle();
    for (NSUInteger i = 0; i < items.size(); ++i) {
        auto addon = std::dynamic_pointer_cast<SWCSAddon>(items[i]);
        if (addon && packageIdentifierOf(*addon) == kSafeModePackageIdentifier) return i;
    }
    return NSNotFound;
}

// The first read stores YES, so the stored value and the switch agree from then on.
bool SWCSAddonsViewController::autoManageDependencies() {
    NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
    if (!defaults.objectForKey(kAutoManageDependenciesKey)) {
        defaults.setBool(true, kAutoManageDependenciesKey);
        return true;
    }
    return defaults.boolForKey(kAutoManageDependenciesKey);
}

void SWCSAddonsViewController::setAutoManageDependencies(bool value) {
    NSUserDefaults::standardUserDefaults().setBool(value, kAutoManageDependenciesKey);
}

// Made on first use with Apply's style. The closure holds the screen weakly. The button belongs to
// the screen, so a strong capture would keep the screen alive through its own button.
const std::shared_ptr<UIBarButtonItem>& SWCSAddonsViewController::selectAllButton() {
    if (!selectAllButton_) {
        auto weakSelf = std::weak_ptr<UIViewController>(sharedController());
        selectAllButton_ = std::make_shared<UIBarButtonItem>(SWLocalizedString("SELECTALL"), applyButton()->style(),
                                                             [weakSelf](UIBarButtonItem&) {
            if (auto self = std::static_pointer_cast<SWCSAddonsViewController>(weakSelf.lock())) self->toggleAll();
        });
    }
    return selectAllButton_;
}

// Made on first use and never selectable. The Preferences icon is set only when an image cache is
// present at that moment.
const std::shared_ptr<SWTogglableItemCell>& SWCSAddonsViewController::autoManageCell() {
    if (!autoManageCell_) {
        autoManageCell_ = std::make_shared<SWTogglableItemCell>(UITableViewCellStyleDefault, "");
        autoManageCell_->setSelectable(false);
        if (const auto& cache = imageCache())
            autoManageCell_->imageView()->setImage(cache->iconForAppWithIdentifier(SWAppId::Preferences(), true));
        autoManageCell_->textLabel()->setText(SWLocalizedString("AUTOMANAGEDEPENDENCIES"));
        auto weakSelf = std::weak_ptr<UIViewController>(sharedController());
        // Only a UISwitch sender reaches the handler, and only while the screen still exists.
        autoManageCell_->setSwitchAction([weakSelf](UIControl& sender, UIEvent*) {
            auto self = std::static_pointer_cast<SWCSAddonsViewController>(weakSelf.lock());
            if (auto* toggle = dynamic_cast<UISwitch*>(&sender); self && toggle)
                self->autoManageDependenciesSwitchDidChange(*toggle);
        });
    }
    return autoManageCell_;
}

// The right bar item becomes a container half the view wide and as tall as the navigation bar, or
// 44 points without one. On a 320-wide view that is 160×44. The flexible space pushes select-all,
// the gap and Apply to its right edge.
void SWCSAddonsViewController::viewDidLoad() {
    SWTogglableItemsViewController::viewDidLoad();
    navigationItem().setTitle("");
    CGFloat barHeight = 44;
    if (auto* navigation = navigationController()) barHeight = navigation->navigationBar()->frame().size.height;
    auto fixed = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFixedSpace);
    fixed->setWidth(kSelectAllSpacing);
    auto container = std::make_shared<SWBarButtonItemContainer>(
        CGRectMake(0, 0, view()->bounds().size.width / 2, barHeight),
        std::vector<std::shared_ptr<UIBarButtonItem>>{std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace),
                                                      selectAllButton(), fixed, applyButton()});
    navigationItem().setRightBarButtonItem(container);
    // The dereference holds because a missing identifier always yields the bare prefix.
    canOpenCydiaURL_ = UIApplication::sharedApplication().canOpenURL(*cydiaURLForPackageIdentifier(std::nullopt));
}

// The settings section goes in at index 0, after the base has built its sections, so it sits above
// the add-ons.
void SWCSAddonsViewController::populateDataSource() {
    SWTogglableItemsViewController::populateDataSource();
    auto section = std::make_shared<SWTableViewSection>(kSectionAutoManageDependencies);
    auto row = std::make_shared<SWTableViewRow>(kSectionAutoManageDependencies);
    row->cell = autoManageCell();
    section->addRow(row);
    dataSource().insertSection(section, 0);
}

// The auto-manage section is titled SETLBL, the add-on section MSADDONSLBL. The select-all title
// is refreshed because the button keeps the text it was made with.
void SWCSAddonsViewController::localize() {
    SWTogglableItemsViewController::localize();
    if (tableView()) tableView()->setHeaderTitle(SWLocalizedString("MSADDONSLBL"), SWLocalizedString("MSADDONSMSG"));
    if (auto section = dataSource().sectionWithName(kSectionAutoManageDependencies)) section->headerTitle = SWLocalizedString("SETLBL");
    if (auto section = dataSource().sectionWithName(kSectionTogglableItems)) section->headerTitle = SWLocalizedString("MSADDONSLBL");
    selectAllButton()->setTitle(SWLocalizedString("SELECTALL"));
    // A row not made yet takes the text when it is made: making it here
    // would load its icon for a screen nobody has opened.
    if (autoManageCell_) autoManageCell_->textLabel()->setText(SWLocalizedString("AUTOMANAGEDEPENDENCIES"));
}

// The auto-manage cell only has its switch set, unanimated, from the stored setting. Add-on rows
// show the last path component of the enabled path, so "/a/b/Foo.dylib" shows "Foo.dylib".
std::shared_ptr<UITableViewCell> SWCSAddonsViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                               const NSIndexPath& indexPath) {
    auto cell = SWTogglableItemsViewController::cellForRowAtIndexPath(tableView, indexPath);
    if (cell == autoManageCell_) {
        autoManageCell_->itemSwitch().setOn(autoManageDependencies(), false);
        return cell;
    }
    auto row = std::dynamic_pointer_cast<SWTogglableItemCell>(cell);
    auto addon = addonAtRow(static_cast<NSUInteger>(indexPath.row));
    // Cells of other sections, and rows without an add-on, come back as the base made them.
    if (!row || !addon || !isItemSection(indexPath.section)) return cell;
    if (row->detailTextLabel()) row->detailTextLabel()->setText(NSStringPathAdditions::lastPathComponent(addon->enabledPath()));
    // Selectable under the same two conditions showOpenInCydiaMenuForRowAtIndexPath checks before
    // it shows a sheet.
    row->setSelectable(canOpenCydiaURL_ && addon->package());
    tintSwitch(row->itemSwitch(), *addon, indexPath);
    return cell;
}

// Checked in order: the safe-mode package gets the error colour, a package with direct dependants
// the warning colour, anything else the general tint.
void SWCSAddonsViewController::tintSwitch(UISwitch& toggle, const SWCSAddon& addon, const NSIndexPath&) {
    auto package = addon.package();
    if (package && package->identifier() == kSafeModePackageIdentifier) {
        toggle.setOnTintColor(UIColorSWColorScheme::generalErrorColor());
    } else if (package && !package->directDependants().empty()) {
        toggle.setOnTintColor(UIColorSWColorScheme::generalWarningColor());
    } else {
        toggle.setOnTintColor(UIColorSWColorScheme::generalTintColor());
    }
}

// Taps outside the add-on section are only deselected.
void SWCSAddonsViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (isItemSection(indexPath.section)) showOpenInCydiaMenuForRowAtIndexPath(indexPath);
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// For add-on "Foo" of package "foo.pkg", with dependency titles "bar" and "Baz", this gives "Foo:
// foo.pkg", a blank line, then "Dependencies: bar, Baz". A dependants line is added the same way
// when there are any.
std::string SWCSAddonsViewController::packageSheetText(const SWCSAddon& addon, const std::string& packageIdentifier) {
    // The words are the package manager's own and stay in English.
    std::string text = addon.title().value_or(addon.identifier()) + ": " + packageIdentifier;
    auto dependencies = sortedTitles(packageWorkspace_->dependenciesForPkgId(packageIdentifier));
    auto dependants = sortedTitles(packageWorkspace_->dependantsForPkgId(packageIdentifier));
    if (!dependencies.empty()) text += "\n\nDependencies: " + joined(dependencies);
    if (!dependants.empty()) text += "\n\nDependants: " + joined(dependants);
    return text;
}

// With the probe failed or no package there is no sheet. A package identifier that is no valid
// name still gets the sheet text, but no Cydia action.
void SWCSAddonsViewController::showOpenInCydiaMenuForRowAtIndexPath(const NSIndexPath& indexPath) {
    auto addon = addonAtRow(static_cast<NSUInteger>(indexPath.row));
    auto identifier = addon ? packageIdentifierOf(*addon) : std::nullopt;
    if (!canOpenCydiaURL_ || !identifier) return;
    auto sheet = SWAlertControllerSWPresets::defaultActionSheet();
    sheet->setTitle(packageSheetText(*addon, *identifier));
    // An identifier that is no package name opens nothing.
    if (auto url = cydiaURLForPackageIdentifier(identifier)) {
        // The URL string is copied into the action's closure, which runs after this method has
        // returned.
        sheet->addAction(SWAlertAction::actionWithTitle("Cydia", UIAlertActionStyleDefault, [url = *url](SWAlertAction&) {
            UIApplication::sharedApplication().openURL(url);
        }));
    }
    // Anchored to the row's cell while the row is visible; otherwise shown from the screen itself.
    UIView* cell = tableView() ? tableView()->cellForRowAtIndexPath(indexPath) : nullptr;
    keepShownAlert(sheet);
    if (cell) {
        sheet->showInViewController(this, cell);
    } else {
        sheet->showInViewController(this);
    }
}

// The new state is the opposite of the list's own enabledState. No dependency management runs
// here. The table is reloaded so every visible switch shows the new state, and Apply is armed.
void SWCSAddonsViewController::toggleAll() {
    auto list = togglableItemList();
    bool enable = !list->enabledState();
    const auto& items = list->itemsSortedByTitle();
    // Looked up now: the list may have been read again since the screen
    // loaded, and a position remembered then could name another add-on.
    NSUInteger safeMode = safeModeAddonIndex();
    for (NSUInteger i = 0; i < items.size(); ++i) {
        if (!enable && i == safeMode) continue;  // the way out of a crashing add-on stays
        items[i]->setEnabledState(enable);
    }
    reloadTableAnimated(true);
    setConfirmationControlsEnabled(true);
}

// After the base has handled the switch, the sender's tag is taken as the add-on's row. The sender
// is left out of the refresh because the user has just set it.
void SWCSAddonsViewController::sectionTogglableItemsSwitchDidChange(UISwitch& sender) {
    SWTogglableItemsViewController::sectionTogglableItemsSwitchDidChange(sender);
    if (!autoManageDependencies()) return;
    autoManageDependenciesForAddon(addonAtRow(static_cast<NSUInteger>(sender.tag())));
    refreshAllVisibleSwitchesExceptIndex(sender.tag());
}

// Switching on enables the add-ons of each package this one depends on. Switching off disables the
// add-ons of each package that depends on it. Null entries are skipped, and an add-on without a
// package changes nothing.
void SWCSAddonsViewController::autoManageDependenciesForAddon(const std::shared_ptr<SWCSAddon>& addon) {
    auto identifier = addon ? packageIdentifierOf(*addon) : std::nullopt;
    if (!identifier) return;
    if (addon->enabledState()) {
        for (const auto& dependency : packageWorkspace_->dependenciesForPkgId(*identifier))
            if (dependency) dependency->setEnabledState(true);
    } else {
        for (const auto& dependant : packageWorkspace_->dependantsForPkgId(*identifier))
            if (dependant) dependant->setEnabledState(false);
    }
}

// Only enabled add-ons are walked, so this only ever switches add-ons on. An add-on enabled here
// is walked in turn only if it comes later in the sorted order.
void SWCSAddonsViewController::autoManageDependenciesForAllAddons() {
    for (const auto& item : togglableItemList()->itemsSortedByTitle()) {
        auto addon = std::dynamic_pointer_cast<SWCSAddon>(item);
        if (addon && addon->enabledState()) autoManageDependenciesForAddon(addon);
    }
}

// The setting is stored first. Turning it off changes no add-on. Turning it on brings the current
// choices into line, and -1 then excludes no row from the refresh.
void SWCSAddonsViewController::autoManageDependenciesSwitchDidChange(UISwitch& sender) {
    setAutoManageDependencies(sender.isOn());
    if (!sender.isOn()) return;
    autoManageDependenciesForAllAddons();
    refreshAllVisibleSwitchesExceptIndex(-1);
}

// Only rows of the add-on section are touched, and rows are matched by number alone.
void SWCSAddonsViewController::refreshAllVisibleSwitchesExceptIndex(long row) {
    auto table = tableView();
    if (!table) return;
    long section = indexedTableSection();
    for (const auto& path : table->indexPathsForVisibleRows())
        if (path.section == section && path.row != row) refreshSwitchAtIndex(path.row);
}

// A negative row, a missing table or a non-add-on row does nothing. The switch is animated only
// when it differs from the add-on's state.
void SWCSAddonsViewController::refreshSwitchAtIndex(long row) {
    auto table = tableView();
    auto addon = row >= 0 ? addonAtRow(static_cast<NSUInteger>(row)) : nullptr;
    if (!table || !addon) return;
    auto* cell = dynamic_cast<SWTogglableItemCell*>(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, indexedTableSection())));
    if (cell && cell->itemSwitch().isOn() != addon->enabledState()) cell->itemSwitch().setOn(addon->enabledState(), true);
}

// A change that was applied needs a respring.
bool SWCSAddonsViewController::applyChanges() {
    bool changed = SWTogglableItemsViewController::applyChanges();
    if (changed) setRequiredAction(SWDeviceActionRespring);
    return changed;
}
