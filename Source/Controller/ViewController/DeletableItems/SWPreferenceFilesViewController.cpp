/*
 * Shows the base deletable-items screen's preference files in subtitle cells, each with an icon
 * loaded through the image cache, and opens a tap menu with one action per installed file manager
 * plus a delete. The file list and its items are reached by casting the base class's item list, so
 * each lookup yields null for an object of another type. When the list asks for a daemon reload,
 * populateDataSource puts a one-row section before the base sections; that row's cell and refresh
 * button are made once and kept. The reload start and end callbacks swap the cell's accessory
 * between a spinner and that button.
 */
#include "Controller/ViewController/DeletableItems/SWPreferenceFilesViewController.h"

#include "Foundation/NSFileManager.h"
#include "Categories/NSURL+SWCompatibility.h"
#include "Model/Items/Deletable/SWPreferenceFile.h"
#include "Model/Items/Deletable/SWPreferenceFileList.h"
#include "Services/SWImageCache.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "View/Alerts/SWAlertController+SWPresets.h"
#include "View/SWBarButtonSystemItemView.h"
#include "View/Table/SWTableViewCell.h"

namespace {

// Lower-cases byte by byte through unsigned char, so bytes above 127 never reach std::tolower as
// negative values; it turns a file manager's name into its URL scheme.
std::string lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Where a file manager is asked to open when the screen checks for it.
constexpr const char* kFileManagerProbePath = "/var/mobile";
// Placeholder for a file row, shown when the file has no icon URL or no cache is set, and while
// its icon loads.
constexpr const char* kFileIconName = "FileIcon";
constexpr const char* kPrefDaemonIconName = "LaunchDaemonsIcon";
// Side, in points, of the square frame the refresh button is made with.
constexpr CGFloat kReloadButtonSide = 44;

}  // namespace

// Null when the base class's item list is missing or is not an SWPreferenceFileList.
std::shared_ptr<SWPreferenceFileList> SWPreferenceFilesViewController::preferenceFileList() const {
    return std::dynamic_pointer_cast<SWPreferenceFileList>(itemList());
}

// Needs the item list to be set; yields null for an item that is not an SWPreferenceFile.
std::shared_ptr<SWPreferenceFile> SWPreferenceFilesViewController::fileAtIndex(NSUInteger index) {
    return std::dynamic_pointer_cast<SWPreferenceFile>(itemList()->itemAtIndex(index));
}

// A function-local static built on the first call; its order is the order fileManagerApps keeps
// and the menu offers.
const std::vector<std::string>& SWPreferenceFilesViewController::knownFileManagerApps() {
    static const std::vector<std::string> apps{"iFile", "Filza"};
    return apps;
}

// Builds a URL with the lower-cased app name as its scheme and the path, e.g. app "Abc" gives
// scheme "abc"; it gives nothing when the URL can't be built.
std::optional<std::string> SWPreferenceFilesViewController::fileManagerURL(const std::string& app,
                                                                           const std::string& path) {
    // The path is escaped, so a "?" or "#" in a file's name is part of the
    // path the file manager opens, not a query or fragment.
    auto url = NSURLSWCompatibility::SWURLWithScheme(lowercase(app), "", path);
    // An empty path gives nothing even when a URL was built.
    if (!url || path.empty()) return std::nullopt;
    return url->absoluteString();
}

// Asks once whether the system can open each known app's URL for the probe path and keeps those
// that answer yes. Nothing here resets the result, so an app installed later is not found by this
// controller.
const std::vector<std::string>& SWPreferenceFilesViewController::fileManagerApps() {
    if (!fileManagerApps_) {
        // Set before probing, so a later call returns the stored list, empty if every probe
        // failed, instead of probing again.
        fileManagerApps_.emplace();
        for (const auto& app : knownFileManagerApps()) {
            auto url = fileManagerURL(app, kFileManagerProbePath);
            if (url && UIApplication::sharedApplication().canOpenURL(*url)) fileManagerApps_->push_back(app);
        }
    }
    return *fileManagerApps_;
}

// Made once. The action holds the file list only weakly, so the button does not keep the list
// alive, and a press after the list is gone does nothing. It keeps the list it was made with even
// if the item list changes later.
const std::shared_ptr<SWBarButtonSystemItemView>& SWPreferenceFilesViewController::reloadButton() {
    if (!reloadButton_) {
        std::weak_ptr<SWPreferenceFileList> list = preferenceFileList();
        reloadButton_ = std::make_shared<SWBarButtonSystemItemView>(
            CGRectMake(0, 0, kReloadButtonSide, kReloadButtonSide), UIBarButtonSystemItemRefresh,
            [list](UIBarButtonItem&) {
                if (auto files = list.lock()) files->reloadPrefDaemon();
            });
    }
    return reloadButton_;
}

// Built once, and only while the list exists and asks for a daemon reload; after that the same
// cell is returned even when the list no longer asks. Its title may take two lines, and the row
// cannot be selected.
std::shared_ptr<SWTableViewCell> SWPreferenceFilesViewController::prefDaemonCell() {
    auto list = preferenceFileList();
    if (!prefDaemonCell_ && list && list->shouldReloadPrefDaemon()) {
        prefDaemonCell_ = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, "");
        prefDaemonCell_->setAccessoryView(reloadButton());
        prefDaemonCell_->setSelectable(false);
        prefDaemonCell_->textLabel()->setText(SWLocalizedString("PREFDAEMONLBL"));
        prefDaemonCell_->textLabel()->setNumberOfLines(2);
        prefDaemonCell_->imageView()->setImage(UIImage::imageNamed(kPrefDaemonIconName));
    }
    return prefDaemonCell_;
}

// The base population runs first, then the daemon section goes in at index 0, above the items. Its
// row is given the prebuilt cell.
void SWPreferenceFilesViewController::populateDataSource() {
    SWDeletableItemsViewController::populateDataSource();
    auto cell = prefDaemonCell();
    if (!cell) return;
    auto section = std::make_shared<SWTableViewSection>(kSectionPrefDaemon);
    auto row = std::make_shared<SWTableViewRow>(kSectionPrefDaemon);
    row->cell = cell;
    section->addRow(row);
    dataSource().insertSection(section, 0);
}

// The header and the daemon row's text are set again from the localized strings, so a language
// change also reaches a cell that was made earlier.
void SWPreferenceFilesViewController::localize() {
    SWDeletableItemsViewController::localize();
    if (tableView()) tableView()->setHeaderTitle(SWLocalizedString("PREFLBL"), SWLocalizedString("PREFMSG"));
    if (prefDaemonCell_) prefDaemonCell_->textLabel()->setText(SWLocalizedString("PREFDAEMONLBL"));
}

void SWPreferenceFilesViewController::prefDaemonReloadStarted() { prefDaemonReloadChangedState(true); }

void SWPreferenceFilesViewController::prefDaemonReloadEnded() { prefDaemonReloadChangedState(false); }

// Does nothing before the daemon cell exists. While a restart runs, a new spinner takes over the
// current accessory's frame; when it ends, the kept refresh button comes back.
void SWPreferenceFilesViewController::prefDaemonReloadChangedState(bool running) {
    if (!prefDaemonCell_) return;
    if (running) {
        auto spinner = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleGray);
        if (auto current = prefDaemonCell_->accessoryView()) spinner->setFrame(current->frame());
        spinner->startAnimating();
        prefDaemonCell_->setAccessoryView(spinner);
    } else {
        prefDaemonCell_->setAccessoryView(reloadButton());
    }
}

// Rows outside the item section, such as the daemon row, come from the base class. Item rows get a
// subtitle cell that is made selectable, then filled only when the row maps to a preference file.
std::shared_ptr<UITableViewCell> SWPreferenceFilesViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                      const NSIndexPath& indexPath) {
    if (!isItemSection(indexPath.section)) {
        auto cell = SWDeletableItemsViewController::cellForRowAtIndexPath(tableView, indexPath);
        // A cell that left the screen while the restart ran stopped its
        // spinner; it spins again when it comes back.
        if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(cell->accessoryView()))
            spinner->startAnimating();
        return cell;
    }
    auto cell = itemCellForRowAtIndexPath(tableView, indexPath, UITableViewCellStyleSubtitle);
    cell->setSelectable(true);
    if (auto file = fileAtIndex(static_cast<NSUInteger>(indexPath.row))) configureCell(*cell, *file, indexPath);
    return cell;
}

// The title (empty when absent) goes on the main label. The last path component goes on the detail
// label when the cell has one, e.g. "a.plist" from "/x/a.plist". With both an icon URL and a
// cache, the cache's current image is shown now and the callback may replace it later.
void SWPreferenceFilesViewController::configureCell(UITableViewCell& cell, const SWPreferenceFile& file,
                                                    const NSIndexPath& indexPath) {
    cell.textLabel()->setText(file.title().value_or(""));
    if (cell.detailTextLabel()) cell.detailTextLabel()->setText(NSStringPathAdditions::lastPathComponent(file.path()));
    auto placeholder = UIImage::imageNamed(kFileIconName);
    auto icon = file.iconURL();
    const auto& cache = imageCache();
    if (!icon || !cache) {
        cell.imageView()->setImage(placeholder);
        return;
    }
    // The cell must be owned by a shared_ptr, since shared_from_this is called. The callback holds
    // cell and table only weakly, so a pending load keeps neither alive.
    std::weak_ptr<UITableViewCell> weakCell = std::static_pointer_cast<UITableViewCell>(cell.shared_from_this());
    std::weak_ptr<SWTableView> weakTable = tableView();
    cell.imageView()->setImage(cache->imageWithURL(*icon, placeholder, [weakCell, weakTable, indexPath](std::shared_ptr<UIImage> loaded) {
        auto shown = weakCell.lock();
        auto table = weakTable.lock();
        // The image is dropped when the cell or table is gone, or when the table now shows another
        // cell at that path, as happens once the cell was reused for another row.
        if (!loaded || !shown || !table || table->cellForRowAtIndexPath(indexPath) != shown.get()) return;
        shown->imageView()->setImage(loaded);
        shown->setNeedsLayout();
    }));
}

// Only item rows can be deleted by swipe; the daemon row cannot.
bool SWPreferenceFilesViewController::canEditRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return isItemSection(indexPath.section);
}

// -1 when the item section is absent; otherwise its index, which moves down by one when the daemon
// section is inserted before it.
long SWPreferenceFilesViewController::indexedTableSection() {
    if (!dataSource().containsSectionWithName(kSectionDeletableItems)) return -1;
    return static_cast<long>(dataSource().indexOfSectionWithName(kSectionDeletableItems));
}

// Text for the table's index at that row: the file's title, empty when the item is missing or
// untitled.
std::string SWPreferenceFilesViewController::tableIndexStringForRow(NSUInteger row) {
    auto file = fileAtIndex(row);
    return file ? file->title().value_or("") : std::string();
}

// Every tapped row is deselected afterwards, the daemon row included; only item rows open the
// menu.
void SWPreferenceFilesViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (isItemSection(indexPath.section)) showFileMenuForFileAtIndex(static_cast<NSUInteger>(indexPath.row));
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// The sheet is titled with the full path. It keeps the probe's order of file managers, skipping
// any whose URL can't be built for this path, and ends with the destructive delete. It is kept
// through keepShownAlert.
void SWPreferenceFilesViewController::showFileMenuForFileAtIndex(NSUInteger index) {
    auto file = fileAtIndex(index);
    auto table = tableView();
    if (!file || !table) return;
    auto sheet = SWAlertControllerSWPresets::defaultActionSheet();
    sheet->setTitle(file->path());
    for (const auto& app : fileManagerApps()) {
        auto url = fileManagerURL(app, file->path());
        if (!url) continue;
        // The URL string is copied into the action by value, so it stays valid after this method
        // returns.
        sheet->addAction(SWAlertAction::actionWithTitle(app, UIAlertActionStyleDefault, [url = *url](SWAlertAction&) {
            UIApplication::sharedApplication().openURL(url);
        }));
    }
    // The delete action holds controller and file only weakly, so the pending sheet keeps neither
    // alive; sharedController must return the shared_ptr that owns this controller.
    std::weak_ptr<SWPreferenceFilesViewController> weakSelf =
        std::static_pointer_cast<SWPreferenceFilesViewController>(sharedController());
    std::weak_ptr<SWPreferenceFile> weakFile = file;
    sheet->addAction(SWAlertAction::actionWithTitle(SWLocalizedString("DELETE"), UIAlertActionStyleDestructive,
                                                    [weakSelf, weakFile](SWAlertAction&) {
        auto self = weakSelf.lock();
        auto chosen = weakFile.lock();
        auto table = self ? self->tableView() : nullptr;
        if (!self || !chosen || !table) return;
        // The list may have changed while the menu showed: the file's row
        // now, exactly as a swipe would delete it.
        auto items = self->itemList()->allItems();
        // Items are matched by pointer identity; when the chosen file is no longer in the list,
        // nothing is deleted.
        for (NSUInteger row = 0; row < items.size(); ++row) {
            if (items[row] != chosen) continue;
            long section = self->indexedTableSection();
            self->commitEditingStyle(*table, UITableViewCellEditingStyleDelete,
                                     NSIndexPath::indexPathForRow(static_cast<long>(row), section));
            return;
        }
    }));
    // The sheet is anchored on the row's cell when it is visible; when the table returns no cell,
    // as for an off-screen row, it shows without an anchor.
    auto path = NSIndexPath::indexPathForRow(static_cast<long>(index), indexedTableSection());
    UIView* cell = table->cellForRowAtIndexPath(path);
    keepShownAlert(sheet);
    if (cell) {
        sheet->showInViewController(this, cell);
    } else {
        sheet->showInViewController(this);
    }
}
