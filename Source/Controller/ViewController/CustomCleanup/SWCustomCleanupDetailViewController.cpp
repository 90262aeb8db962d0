#include "Controller/ViewController/CustomCleanup/SWCustomCleanupDetailViewController.h"

#include <algorithm>

#include "Categories/UIBarButtonItem+SWCompatibility.h"
#include "Categories/UIViewController+SWModal.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileTypeNames.h"
#include "Foundation/NSString.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UINavigationController.h"
#include "View/Alerts/SWAlertController+SWPresets.h"
#include "View/Table/SWTableView.h"

namespace {

constexpr const char* kCellIdentifier = "Cell";
// How long after a pattern field begins editing its row is scrolled up,
// once the keyboard has come.
constexpr double kPatternScrollDelay = 0.5;

// The sections in order, each with its header key and its rows' names and
// text keys.
struct RowSpec {
    const char* name;
    const char* textKey;
};
struct SectionSpec {
    const char* name;
    const char* headerKey;
    std::vector<RowSpec> rows;
};
const std::vector<SectionSpec>& sectionSpecs() {
    static const std::vector<SectionSpec> specs{
        {"filePath", "PATH", {{"filePath", nullptr}}},
        {"fileType", "FILETYPE", {{"regularFile", "REGULARFILE"}, {"folder", "FOLDER"}}},
        {"settings", "SETLBL", {{"wholeFolder", "WHOLEFOLDER"}, {"filesAndSubfolders", "FILESANDFOLDERS"}, {"onlyFiles", "ONLYFILES"}}},
        {"recursive", "RECURSIVE", {{"recursiveNo", "NO"}, {"recursiveYes", "YES"}}},
        {"match", "MATCH", {{"startingWith", "STARTINGWITH"}, {"containing", "CONTAINING"}, {"endingWith", "ENDINGWITH"}}},
    };
    return specs;
}

}  // namespace

SWCustomCleanupDetailViewController::SWCustomCleanupDetailViewController(SWCleanupSettings* settings)
    : settings_(settings) {
    if (!settings_) throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: settings");
    filePathCell_ = std::make_shared<SWFilePathTableViewCell>(UITableViewCellStyleDefault, "");
    startPatternCell_ = std::make_shared<SWTextFieldTableViewCell>(UITableViewCellStyleDefault, "");
    middlePatternCell_ = std::make_shared<SWTextFieldTableViewCell>(UITableViewCellStyleDefault, "");
    endPatternCell_ = std::make_shared<SWTextFieldTableViewCell>(UITableViewCellStyleDefault, "");
    // The cells and their tokens live as long as this screen.
    tokens_.push_back(filePathCell_->browseButton()->addTarget(UIControlEventTouchUpInside,
                                                                [this](UIControl&, UIEvent*) { openTreeView(); }));
    for (UITextField* field : textFields()) {
        field->setDelegate(this);
        tokens_.push_back(field->addTarget(UIControlEventEditingChanged, [this](UIControl&, UIEvent*) { updateApplyButton(); }));
    }
}

SWCustomCleanupDetailViewController::~SWCustomCleanupDetailViewController() {
    // A field may outlive the editor inside a view still on screen.
    for (UITextField* field : textFields()) field->setDelegate(nullptr);
}

std::vector<UITextField*> SWCustomCleanupDetailViewController::textFields() const {
    return {filePathCell_->textField(), startPatternCell_->textField(), middlePatternCell_->textField(),
            endPatternCell_->textField()};
}

void SWCustomCleanupDetailViewController::initializeSections() {
    tableSections_.clear();
    for (const auto& spec : sectionSpecs()) {
        auto section = std::make_shared<SWTableViewSection>(spec.name);
        for (const auto& rowSpec : spec.rows) {
            auto row = std::make_shared<SWTableViewRow>(rowSpec.name);
            std::string name = rowSpec.name;
            if (name == "filePath") row->cell = filePathCell_;
            if (name == "startingWith") row->cell = startPatternCell_;
            if (name == "containing") row->cell = middlePatternCell_;
            if (name == "endingWith") row->cell = endPatternCell_;
            section->addRow(row);
        }
        tableSections_.push_back(section);
    }
}

void SWCustomCleanupDetailViewController::updateTableSectionsAnimated(bool animated) {
    if (tableSections_.empty()) {
        initializeSections();
        localize();
    }
    const size_t wanted = !isFolder_ ? 2 : folderMode_ == SWCustomFolderModeWholeFolder ? 3 : 5;
    SWTableViewDataSource& model = dataSource();
    const size_t shown = model.numberOfSections();
    if (wanted == shown) return;
    std::set<long> changed;
    for (size_t i = std::min(wanted, shown); i < std::max(wanted, shown); ++i) changed.insert(static_cast<long>(i));
    if (wanted > shown) {
        for (size_t i = shown; i < wanted; ++i) model.addSection(tableSections_[i]);
    } else {
        model.removeSectionsInRange(NSRange{wanted, shown - wanted});
    }
    const auto& table = tableView();
    if (!table) return;
    if (animated) {
        table->beginUpdates();
        if (wanted > shown) table->insertSections(changed, UITableViewRowAnimationFade);
        else table->deleteSections(changed, UITableViewRowAnimationFade);
        table->endUpdates();
    } else {
        table->reloadData();
    }
}

void SWCustomCleanupDetailViewController::localize() {
    SWTableViewController::localize();
    if (applyButton_) applyButton_->setTitle(SWLocalizedString("APPLY"));
    filePathCell_->textField()->setPlaceholder(SWLocalizedString("PATH"));
    // The search glyph has no text: this is what it is called aloud.
    filePathCell_->browseButton()->setAccessibilityLabel(SWLocalizedString("BROWSE"));
    for (const auto& cell : {startPatternCell_, middlePatternCell_, endPatternCell_})
        cell->textField()->setPlaceholder(SWLocalizedString("SELECTALL"));
    const auto& specs = sectionSpecs();
    for (size_t s = 0; s < tableSections_.size() && s < specs.size(); ++s) {
        tableSections_[s]->headerTitle = SWLocalizedString(specs[s].headerKey);
        for (size_t r = 0; r < specs[s].rows.size(); ++r)
            if (specs[s].rows[r].textKey) tableSections_[s]->rowAtIndex(r)->text = SWLocalizedString(specs[s].rows[r].textKey);
    }
    if (const auto& table = tableView()) table->reloadData();
}

std::optional<long> SWCustomCleanupDetailViewController::selectedRowInSection(const std::string& section) const {
    if (section == "fileType") return isFolder_ ? 1 : 0;
    if (section == "settings") return static_cast<long>(folderMode_);
    if (section == "recursive") return recursive_ ? 1 : 0;
    return std::nullopt;
}

std::shared_ptr<UITableViewCell> SWCustomCleanupDetailViewController::cellForRowAtIndexPath(UITableView& table,
                                                                                           const NSIndexPath& indexPath) {
    auto row = dataSource().rowAtIndexPath(indexPath);
    const std::string& section = dataSource().sectionNameAtIndex(static_cast<NSUInteger>(indexPath.section));
    std::shared_ptr<UITableViewCell> cell = row->cell;
    if (!cell) {
        cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier);
        if (!cell) cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, kCellIdentifier);
    }
    cell->textLabel()->setText(row->text);
    if (auto selected = selectedRowInSection(section))
        cell->setAccessoryType(*selected == indexPath.row ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
    return cell;
}

void SWCustomCleanupDetailViewController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    const std::string section = dataSource().sectionNameAtIndex(static_cast<NSUInteger>(indexPath.section));
    if (selectedRowInSection(section)) {
        if (section == "fileType") isFolder_ = indexPath.row != 0;
        else if (section == "settings") folderMode_ = static_cast<uint64_t>(indexPath.row);
        else recursive_ = indexPath.row != 0;
        updateTableSectionsAnimated(true);
        addCheckmarkToRowAtIndexPath(indexPath);
        dismissKeyboard();
    }
    updateApplyButton();
    table.deselectRowAtIndexPath(indexPath, true);
}

void SWCustomCleanupDetailViewController::addCheckmarkToRowAtIndexPath(const NSIndexPath& indexPath) {
    const auto& table = tableView();
    if (!table || indexPath.section >= table->numberOfSections()) return;
    for (long r = 0; r < table->numberOfRowsInSection(indexPath.section); ++r)
        if (auto* cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(r, indexPath.section)))
            cell->setAccessoryType(r == indexPath.row ? UITableViewCellAccessoryCheckmark : UITableViewCellAccessoryNone);
}

void SWCustomCleanupDetailViewController::scrollTableToVisibleIndexPath(const NSIndexPath& indexPath) {
    const auto& table = tableView();
    if (!table || indexPath.section >= table->numberOfSections() ||
        indexPath.row >= table->numberOfRowsInSection(indexPath.section))
        return;
    table->scrollToRowAtIndexPath(indexPath, UITableViewScrollPositionTop, true);
}

void SWCustomCleanupDetailViewController::dismissKeyboard() {
    for (UITextField* field : textFields()) field->resignFirstResponder();
}

void SWCustomCleanupDetailViewController::handleRotation() {
    SWTableViewController::handleRotation();
    if (const auto& table = tableView()) table->reloadData();
}

void SWCustomCleanupDetailViewController::viewDidLoad() {
    SWTableViewController::viewDidLoad();
    std::weak_ptr<SWCustomCleanupDetailViewController> weak =
        std::static_pointer_cast<SWCustomCleanupDetailViewController>(sharedController());
    applyButton_ = std::make_shared<UIBarButtonItem>(SWLocalizedString("APPLY"), UIBarButtonItemSWCompatibility::SWNormalStyle(),
                                                     [weak](UIBarButtonItem&) {
                                                         if (auto self = weak.lock()) self->apply();
                                                     });
    navigationItem().setRightBarButtonItem(applyButton_);
    applyButton_->setEnabled(false);
    updateApplyButton();
}

void SWCustomCleanupDetailViewController::populateDataSource() {
    SWTableViewController::populateDataSource();
    updateTableSectionsAnimated(false);
}

void SWCustomCleanupDetailViewController::viewDidUnload() {
    tableSections_.clear();
    SWTableViewController::viewDidUnload();
}

void SWCustomCleanupDetailViewController::viewWillDisappear(bool animated) {
    SWTableViewController::viewWillDisappear(animated);
    dismissKeyboard();
}

std::shared_ptr<UIView> SWCustomCleanupDetailViewController::viewForFooterInSection(UITableView&, long) { return nullptr; }

bool SWCustomCleanupDetailViewController::updateApplyButton() {
    bool enabled = filePath().size() > 1;
    if (applyButton_) applyButton_->setEnabled(enabled);
    return enabled;
}

void SWCustomCleanupDetailViewController::validateFilePath() {
    std::string path = filePath();
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    if (isFolder_ && folderMode_ != SWCustomFolderModeWholeFolder) {
        if (path.back() != '/') path.push_back('/');
    } else if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    setFilePath(path);
}

void SWCustomCleanupDetailViewController::load(const std::optional<SWCustomFile>& file) {
    loadedFile_ = file;
    isFolder_ = file && file->isFolder();
    recursive_ = file && file->recursive();
    folderMode_ = file ? std::min<uint64_t>(file->folderMode(), SWCustomFolderModeOnlyFiles) : SWCustomFolderModeWholeFolder;
    setFilePath(file ? file->path() : "");
    const auto& match = file ? file->match() : std::nullopt;
    startPatternCell_->textField()->setText(match ? match->prefix().value_or("") : "");
    middlePatternCell_->textField()->setText(match ? match->containing().value_or("") : "");
    endPatternCell_->textField()->setText(match ? match->suffix().value_or("") : "");
    updateTableSectionsAnimated(false);
    updateApplyButton();
    scrollTableToTopAnimated(false);
}

void SWCustomCleanupDetailViewController::loadCustomFileAtIndex(long index) {
    auto files = settings_->customFiles().value_or(std::vector<SWCustomFile>{});
    if (index < 0 || static_cast<size_t>(index) >= files.size()) {
        newCustomFile();
        return;
    }
    editIndex_ = index;
    load(files[static_cast<size_t>(index)]);
}

void SWCustomCleanupDetailViewController::newCustomFile() {
    editIndex_ = -1;
    load(std::nullopt);
}

void SWCustomCleanupDetailViewController::openTreeView() {
    dismissKeyboard();
    if (!treeNavigationController_) return;
    treeNavigationController_->pushFolder(filePath());
    UIViewControllerSWModal::SWPresentViewController(*this, treeNavigationController_, true);
}

void SWCustomCleanupDetailViewController::didSelectFilePath(SWTreeNavigationController& browser, const std::string& path,
                                                            const std::string& fileType) {
    // The settings store texts only: a name the file system gives in other
    // bytes could not be stored as it is, and is not taken.
    if (!NSString::isValidUTF8(path)) {
        auto alert = SWAlertControllerSWPresets::okAlertWithHandler(nullptr);
        alert->setMessage(SWLocalizedString("PATHNOTTEXTMSG"));
        alert->showInViewController(&browser);
        return;
    }
    setFilePath(path);
    isFolder_ = fileType == NSFileTypeDirectory;
    updateTableSectionsAnimated(false);
    updateApplyButton();
    UIViewControllerSWModal::SWDismissViewControllerAnimated(browser, true);
}

void SWCustomCleanupDetailViewController::apply() {
    dismissKeyboard();
    validateFilePath();
    if (!updateApplyButton()) return;
    // Every choice goes with the entry, those of hidden sections too.
    auto file = SWCustomFile::make(filePath(), isFolder_ ? NSFileTypeDirectory : NSFileTypeRegular, folderMode_,
                                   recursive_, SWCustomFileMatch::make(startPattern(), middlePattern(), endPattern()));
    if (!file) return;
    auto files = settings_->customFiles().value_or(std::vector<SWCustomFile>{});
    // The edited entry where it still stands; wherever it went when the
    // stored list changed meanwhile; else first, so that no other entry is
    // overwritten.
    std::optional<size_t> place;
    if (editIndex_ >= 0 && loadedFile_) {
        auto index = static_cast<size_t>(editIndex_);
        if (index < files.size() && files[index] == *loadedFile_) place = index;
        else if (auto it = std::find(files.begin(), files.end(), *loadedFile_); it != files.end())
            place = static_cast<size_t>(it - files.begin());
    }
    if (place) files[*place] = *file;
    else files.insert(files.begin(), *file);
    settings_->setCustomFiles(files);
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void SWCustomCleanupDetailViewController::textFieldDidBeginEditing(UITextField& field) {
    if (&field == filePathCell_->textField()) {
        if (field.text().empty()) {
            field.setText("/");
            updateApplyButton();
        }
        return;
    }
    long row = &field == startPatternCell_->textField() ? 0 : &field == middlePatternCell_->textField() ? 1 : 2;
    std::weak_ptr<SWCustomCleanupDetailViewController> weak =
        std::static_pointer_cast<SWCustomCleanupDetailViewController>(sharedController());
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kPatternScrollDelay * NSEC_PER_SEC)),
                   dispatch_get_main_queue(), [weak, row] {
                       auto self = weak.lock();
                       if (!self || !self->dataSource().containsSectionWithName("match")) return;
                       long section = static_cast<long>(self->dataSource().indexOfSectionWithName("match"));
                       self->scrollTableToVisibleIndexPath(NSIndexPath::indexPathForRow(row, section));
                   });
}

void SWCustomCleanupDetailViewController::textFieldDidEndEditing(UITextField& field) {
    if (&field == filePathCell_->textField()) {
        validateFilePath();
        updateApplyButton();
    }
}

bool SWCustomCleanupDetailViewController::shouldChangeCharactersInRange(UITextField& field, NSRange range,
                                                                        const std::string& replacement) {
    if (&field != filePathCell_->textField()) return true;
    const std::string& text = field.text();
    // No "//": a separator typed after a separator is refused.
    if (replacement == "/" && !text.empty() && text.back() == '/') return false;
    // Typing (an empty range) always goes; a deletion never reaches the
    // leading "/".
    return range.location >= range.length;
}

bool SWCustomCleanupDetailViewController::textFieldShouldClear(UITextField& field) {
    field.setText(&field == filePathCell_->textField() ? "/" : "");
    updateApplyButton();
    return false;
}

bool SWCustomCleanupDetailViewController::textFieldShouldReturn(UITextField& field) {
    field.resignFirstResponder();
    return true;
}
