/*
 * Runs the custom cleanup list over a working copy of the stored entries. viewWillAppear reads the
 * entries from the settings into files_. The entries section's rows are counted and drawn from
 * files_, not from rows held in the data source, and each delete or move changes files_ first and
 * then writes the whole list back through storeFiles. The add row is a kept cell in its own
 * section. A tap on it or on an entry prepares the injected detail editor (newCustomFile or
 * loadCustomFileAtIndex) before pushing it, and viewDidAppear reloads the entries section when the
 * editor returns. isEntriesSection guards the table callbacks, so the add section falls through to
 * the base table controller.
 */
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupViewController.h"

#include <algorithm>

#include "Categories/NSString+SWCompatibility.h"
#include "Categories/UIImage+Tools.h"
#include "Controller/ViewController/CustomCleanup/SWCustomCleanupDetailViewController.h"
#include "Foundation/NSException.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "View/Table/SWTableView.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Theming/UIColor+SWColorScheme.h"

namespace {

// Entry rows are reused under this identifier; the add row is never dequeued, since it is the kept
// cell.
constexpr const char* kEntryCellIdentifier = "cell";
// There are only two row heights: a path that measures taller than the standard height gets the
// tall one.
constexpr CGFloat kRowHeight = 44;
constexpr CGFloat kTallRowHeight = 80;

}  // namespace

SWCustomCleanupViewController::SWCustomCleanupViewController(SWCleanupSettings* settings) : settings_(settings) {
    // A missing settings object fails here, at construction, so no later method has to check
    // settings_ before using it.
    if (!settings_) throw NSException(NSInternalInconsistencyException, "Invalid parameter not satisfying: settings");
}

const std::shared_ptr<SWTableViewCell>& SWCustomCleanupViewController::addButtonCell() {
    if (!addButtonCell_) {
        // Made once and cached: populateDataSource hands out this same cell each time the sections
        // are rebuilt, and localize sets its text on it.
        addButtonCell_ = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, "");
        addButtonCell_->textLabel()->setTextAlignment(NSTextAlignmentCenter);
        addButtonCell_->setThemeTextColor(UIColorSWColorScheme::generalInactiveColor());
        auto add = UIButton::buttonWithType(UIButtonTypeContactAdd);
        add->setTintColor(UIColorSWColorScheme::generalTintColor());
        // The whole row is the button: the glyph only shows it.
        add->setUserInteractionEnabled(false);
        addButtonCell_->setAccessoryView(add);
        // Laid out first: its glyph is a subview placed by its layout.
        add->layoutIfNeeded();
        addButtonCell_->imageView()->setImage(UIImageTools::imageFromView(*add));
    }
    return addButtonCell_;
}

// The sign test comes first because the index is compared after conversion to an unsigned count,
// where -1 would become the largest value.
bool SWCustomCleanupViewController::isEntriesSection(long section) {
    return section >= 0 && dataSource().containsSectionWithName(kCustomFilesSection) &&
           static_cast<NSUInteger>(section) == dataSource().indexOfSectionWithName(kCustomFilesSection);
}

// The whole working copy is written, not just the changed entry, so the stored order follows the
// rows after each delete or move.
void SWCustomCleanupViewController::storeFiles() { settings_->setCustomFiles(files_); }

// The add section is added first, so it is listed above the entries.
void SWCustomCleanupViewController::populateDataSource() {
    auto add = std::make_shared<SWTableViewSection>(kAddButtonSection);
    auto row = std::make_shared<SWTableViewRow>(kAddButtonRow);
    row->cell = addButtonCell();
    add->addRow(row);
    dataSource().addSection(add);
    // The entries' rows are counted and made from files_, not kept here.
    dataSource().addSection(std::make_shared<SWTableViewSection>(kCustomFilesSection));
}

void SWCustomCleanupViewController::localize() {
    SWTableViewController::localize();
    // The table may not exist yet when localize runs before the view loads; only the button and
    // cell texts change then.
    if (const auto& table = tableView()) table->setHeaderTitle(SWLocalizedString("CUSTOMFILES"), SWLocalizedString("TAPTOEDIT"));
    // The title follows the current editing state, so a localize during editing keeps DONE.
    editButtonItem()->setTitle(SWLocalizedString(isEditing() ? "DONE" : "EDIT"));
    addButtonCell()->textLabel()->setText(SWLocalizedString("ADDITEM"));
    if (const auto& table = tableView()) table->reloadData();
}

void SWCustomCleanupViewController::viewDidLoad() {
    SWTableViewController::viewDidLoad();
    navigationItem().setRightBarButtonItem(editButtonItem());
    localize();
    // At this point files_ may not have been read yet, since viewWillAppear comes later;
    // viewDidAppear sets the button again from the fresh list.
    editButtonItem()->setEnabled(!files_.empty());
}

void SWCustomCleanupViewController::viewWillAppear(bool animated) {
    SWTableViewController::viewWillAppear(animated);
    // Read again each time the screen is about to show, so entries applied by the editor appear. A
    // list the settings cannot give (nullopt) shows as empty.
    files_ = settings_->customFiles().value_or(std::vector<SWCustomFile>{});
}

void SWCustomCleanupViewController::viewDidAppear(bool animated) {
    SWTableViewController::viewDidAppear(animated);
    editButtonItem()->setEnabled(!files_.empty());
    const auto& table = tableView();
    if (!table || !dataSource().containsSectionWithName(kCustomFilesSection)) return;
    long section = static_cast<long>(dataSource().indexOfSectionWithName(kCustomFilesSection));
    // The rows the table still shows are compared with the fresh count. With the same count the
    // section reloads without animation; if the editor added an entry (3 rows shown, 4 entries),
    // the section fades to its new size.
    bool sameCount = table->numberOfRowsInSection(section) == static_cast<long>(files_.size());
    table->reloadSections({section}, sameCount ? UITableViewRowAnimationNone : UITableViewRowAnimationFade);
}

// No footer view for any section, whatever the base controller would give.
std::shared_ptr<UIView> SWCustomCleanupViewController::viewForFooterInSection(UITableView&, long) { return nullptr; }

long SWCustomCleanupViewController::numberOfRowsInSection(UITableView& table, long section) {
    // The entries section's count comes straight from files_; other sections keep the data
    // source's counts.
    if (isEntriesSection(section)) return static_cast<long>(files_.size());
    return SWTableViewController::numberOfRowsInSection(table, section);
}

std::shared_ptr<UITableViewCell> SWCustomCleanupViewController::cellForRowAtIndexPath(UITableView& table,
                                                                                      const NSIndexPath& indexPath) {
    if (!isEntriesSection(indexPath.section)) return SWTableViewController::cellForRowAtIndexPath(table, indexPath);
    // The disclosure arrow and line settings are set only when a new cell is made; each reuse
    // rewrites the text and the icon.
    auto cell = table.dequeueReusableCellWithIdentifier(kEntryCellIdentifier);
    if (!cell) {
        cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, kEntryCellIdentifier);
        cell->setAccessoryType(UITableViewCellAccessoryDisclosureIndicator);
        // Zero lines lets a long path wrap; middle truncation applies only where it still does not
        // fit.
        cell->textLabel()->setNumberOfLines(0);
        cell->textLabel()->setLineBreakMode(NSLineBreakByTruncatingMiddle);
    }
    // A row past files_ gets the new or reused cell as it is, rather than an index out of range.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= files_.size()) return cell;
    const SWCustomFile& file = files_[static_cast<size_t>(indexPath.row)];
    cell->textLabel()->setText(file.path());
    cell->imageView()->setImage(UIImage::imageNamed(file.isFolder() ? "FolderIcon" : "FileIcon"));
    return cell;
}

CGFloat SWCustomCleanupViewController::heightForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    if (!isEntriesSection(indexPath.section) || indexPath.row < 0 ||
        static_cast<size_t>(indexPath.row) >= files_.size())
        return SWTableViewController::heightForRowAtIndexPath(table, indexPath);
    // Long paths take more lines: such rows are made taller. The path is
    // measured wrapped at any character (paths have few blanks) over the
    // width its cell gives the text; how many lines it would take decides,
    // as the cell itself cuts what does not fit in the middle.
    bool pad = UIDevice::currentDevice().userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    // On a 320-point-wide iPhone table the path is measured over 320 - 70 - 20 = 230 points; on
    // iPad, 90 is taken instead of 20.
    CGFloat width = table.bounds().size.width - 70 - (pad ? 90 : 20);
    // The width is kept at least 1 so that a very narrow table never measures over a zero or
    // negative width; the height is practically unbounded so that the full wrapped height comes
    // back.
    CGSize size = NSStringSWCompatibility::SWSizeWithFont(files_[static_cast<size_t>(indexPath.row)].path(),
                                                          UIFont::systemFontOfSize(UIFont::systemFontSize()),
                                                          {std::max(width, 1.0), 1e6}, NSLineBreakByWordWrapping);
    // A path measuring, say, 54 points high gets 80; one measuring 18 keeps 44. No height beyond
    // 80 is ever returned, however many lines the path takes.
    return size.height > kRowHeight ? kTallRowHeight : kRowHeight;
}

void SWCustomCleanupViewController::didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    bool entry = isEntriesSection(indexPath.section);
    bool known = indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < files_.size();
    // The editor is pushed only if one was injected, and for an entry only when its row lies
    // within files_. Any section other than the entries (the add row) starts a new entry.
    if (detailViewController_ && (!entry || known)) {
        if (entry) detailViewController_->loadCustomFileAtIndex(indexPath.row);
        else detailViewController_->newCustomFile();
        if (auto* navigation = navigationController()) navigation->pushViewController(detailViewController_, true);
    }
    // Deselected in every case, so the highlight clears even when nothing was pushed.
    table.deselectRowAtIndexPath(indexPath, true);
}

bool SWCustomCleanupViewController::canEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return isEntriesSection(indexPath.section);
}

UITableViewCellEditingStyle SWCustomCleanupViewController::editingStyleForRowAtIndexPath(UITableView&,
                                                                                         const NSIndexPath& indexPath) {
    return isEntriesSection(indexPath.section) ? UITableViewCellEditingStyleDelete : UITableViewCellEditingStyleNone;
}

void SWCustomCleanupViewController::commitEditingStyle(UITableView& table, UITableViewCellEditingStyle style,
                                                       const NSIndexPath& indexPath) {
    // Only a delete of a known entry row is handled; any other style or row leaves files_ and the
    // stored list untouched.
    if (style != UITableViewCellEditingStyleDelete || !isEntriesSection(indexPath.section) || indexPath.row < 0 ||
        static_cast<size_t>(indexPath.row) >= files_.size())
        return;
    // files_ shrinks before deleteRowsAtIndexPaths because the table checks the row count from
    // numberOfRowsInSection against the deletion.
    files_.erase(files_.begin() + indexPath.row);
    table.deleteRowsAtIndexPaths({indexPath}, UITableViewRowAnimationFade);
    // With the last entry gone, edit mode ends and the button is disabled, as on a load with no
    // entries.
    if (files_.empty()) {
        setEditing(false, true);
        editButtonItem()->setEnabled(false);
    }
    storeFiles();
}

bool SWCustomCleanupViewController::shouldIndentWhileEditingRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return isEntriesSection(indexPath.section);
}

bool SWCustomCleanupViewController::canMoveRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return isEntriesSection(indexPath.section);
}

void SWCustomCleanupViewController::moveRowAtIndexPath(UITableView&, const NSIndexPath& source,
                                                       const NSIndexPath& destination) {
    // Both ends must lie in the entries section; targetIndexPathForMoveFromRowAtIndexPath keeps
    // drops there.
    if (!isEntriesSection(source.section) || !isEntriesSection(destination.section)) return;
    auto count = static_cast<long>(files_.size());
    if (source.row < 0 || source.row >= count || destination.row < 0 || destination.row >= count) return;
    // The entry is taken out before the erase, then inserted at the destination index, matching
    // the table's own move. For example, moving row 0 to row 2 of [a, b, c] gives [b, c, a].
    SWCustomFile moved = files_[static_cast<size_t>(source.row)];
    files_.erase(files_.begin() + source.row);
    files_.insert(files_.begin() + destination.row, std::move(moved));
    storeFiles();
}

NSIndexPath SWCustomCleanupViewController::targetIndexPathForMoveFromRowAtIndexPath(UITableView&,
                                                                                    const NSIndexPath& source,
                                                                                    const NSIndexPath& proposed) {
    // Entries stay among the entries: dropped on the add row, an entry
    // becomes the first.
    if (!isEntriesSection(proposed.section)) return NSIndexPath::indexPathForRow(0, source.section);
    // This is the last valid row, held at 0 for an empty list. A proposed row past the end is
    // pulled back to it: with 5 entries, a proposed row 7 gives row 4.
    long last = std::max(0L, static_cast<long>(files_.size()) - 1);
    return NSIndexPath::indexPathForRow(std::min(proposed.row, last), proposed.section);
}
