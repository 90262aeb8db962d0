#include "Controller/ViewController/SWLanguageSelectionViewController.h"

#include "Categories/UIBarButtonItem+SWCompatibility.h"
#include "Foundation/NSException.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UINavigationItem.h"
#include "View/Table/SWTableViewCell.h"

namespace {

constexpr const char* kLanguagesSection = "sectionLanguages";
constexpr const char* kCellIdentifier = "cell";

}  // namespace

SWLanguageSelectionViewController::SWLanguageSelectionViewController(SWLanguagesSettings* settings)
    : settings_(settings) {
    if (!settings_) throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: settings");
}

const std::vector<std::string>& SWLanguageSelectionViewController::languages() {
    if (!languagesLoaded_) reloadLanguages();
    return languages_;
}

void SWLanguageSelectionViewController::reloadLanguages() {
    languages_ = settings_->removableLanguages();
    languagesLoaded_ = true;
}

UITableViewCellAccessoryType SWLanguageSelectionViewController::accessoryTypeForLanguage(const std::string& language) const {
    auto chosen = settings_->languagesToRemove();
    return chosen && chosen->count(language) ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone;
}

void SWLanguageSelectionViewController::toggleAll() {
    auto chosen = settings_->languagesToRemove();
    size_t count = chosen ? chosen->size() : 0;
    // By counts alone: everything listed is chosen, so clear the choice.
    if (count == languages().size()) {
        settings_->removeAllLanguagesToRemove();
    } else {
        settings_->setLanguagesToRemove(std::set<std::string>(languages().begin(), languages().end()));
    }
    reloadTableAnimated(false);
}

void SWLanguageSelectionViewController::viewDidLoad() {
    SWTableViewController::viewDidLoad();
    std::weak_ptr<SWLanguageSelectionViewController> weak =
        std::static_pointer_cast<SWLanguageSelectionViewController>(sharedController());
    navigationItem().setRightBarButtonItem(std::make_shared<UIBarButtonItem>(
        SWLocalizedString("SELECTALL"), UIBarButtonItemSWCompatibility::SWNormalStyle(), [weak](UIBarButtonItem&) {
            if (auto self = weak.lock()) self->toggleAll();
        }));
    localize();
}

void SWLanguageSelectionViewController::populateDataSource() {
    SWTableViewController::populateDataSource();
    dataSource().addSection(std::make_shared<SWTableViewSection>(kLanguagesSection));
}

void SWLanguageSelectionViewController::localize() {
    SWTableViewController::localize();
    if (tableView()) tableView()->setHeaderTitle(SWLocalizedString("LANGTOREMLBL"), SWLocalizedString("LANGTOREMMSG"));
    if (auto right = navigationItem().rightBarButtonItem()) right->setTitle(SWLocalizedString("SELECTALL"));
    // A new user language leaves the list.
    reloadLanguages();
    reloadTableAnimated(false);
}

long SWLanguageSelectionViewController::indexedTableSection() {
    return dataSource().containsSectionWithName(kLanguagesSection)
               ? static_cast<long>(dataSource().indexOfSectionWithName(kLanguagesSection))
               : -1;
}

std::string SWLanguageSelectionViewController::tableIndexStringForRow(NSUInteger row) {
    return row < languages().size() ? languages()[row] : std::string();
}

long SWLanguageSelectionViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(languages().size());
}

std::shared_ptr<UITableViewCell> SWLanguageSelectionViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                           const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, kCellIdentifier);
    std::string language =
        indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < languages().size() ? languages()[indexPath.row] : "";
    cell->textLabel()->setText(language);
    cell->setAccessoryType(accessoryTypeForLanguage(language));
    return cell;
}

void SWLanguageSelectionViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= languages().size()) return;
    std::string language = languages()[indexPath.row];
    if (accessoryTypeForLanguage(language) == UITableViewCellAccessoryCheckmark) {
        settings_->removeLanguageToRemove(language);
    } else {
        settings_->addLanguageToRemove(language);
    }
    if (auto* cell = tableView.cellForRowAtIndexPath(indexPath)) cell->setAccessoryType(accessoryTypeForLanguage(language));
}
