/*
 * A table view controller whose rows and sections come from a lazily made SWTableViewDataSource,
 * filled by populateDataSource when the view loads. The controller is the table's data source and
 * delegate and answers from those rows. It also sets the table's insets itself, keeps a table near
 * its top pinned there across appearances and rotations, adds an initial-letter index for one
 * chosen section when that section is long enough, and gives the last section a version footer, or
 * a "nothing here" footer when the table has no rows. Unloading the view drops the table and
 * empties the data source, so the next load fills it afresh.
 */
#include "View/SWTableViewController.h"

#include <chrono>
#include <cmath>
#include <unordered_set>

#include <unicode/unistr.h>

#include "Categories/NSString+Additions.h"
#include "Dispatch/Dispatch.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSFoundationVersion.h"
#include "Services/SWLocalizationManager.h"
#include "UIKit/UIScreen.h"
#include "View/Table/SWTableViewCell.h"
#include "View/Table/SWTitleCommentHeaderView.h"

namespace {

constexpr const char* kCellIdentifier = "cell";
// Every row has this fixed height.
constexpr CGFloat kRowHeight = 44;
constexpr CGFloat kHeaderHeight = 20;
constexpr CGFloat kShortGap = 10;
// A height the table takes as "nothing" where 0 would mean its own default.
constexpr CGFloat kNoHeight = 0.001;
// How tall the indexed section must be, in screen heights, for an index.
constexpr CGFloat kIndexMinimumScreens = 1.2;
// How few distinct initials make an index worth showing.
constexpr size_t kIndexMinimumTitles = 5;
// A table whose offset is within this many points of its top is scrolled back to the top.
constexpr CGFloat kPinDistance = 100;
// How long, in seconds, animateTableReload_ stays set after an animated reload.
constexpr double kReloadAnimationWindow = 0.1;
constexpr double kEditingAnimationDuration = 0.3;

// Returns the main bundle's Info.plist string for the key, or the fallback when the key is missing
// or its value is not a string.
std::string infoString(const char* key, const char* fallback) {
    const PlistValue* value = NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    return value && value->isString() ? value->stringValue() : fallback;
}

std::shared_ptr<SWTableViewHeaderFooterLabel> centredFooter() {
    auto label = std::make_shared<SWTableViewHeaderFooterLabel>(SWTableViewHeaderFooterLabelStyleFooter);
    label->setTextAlignment(NSTextAlignmentCenter);
    return label;
}

}  // namespace

SWTableViewController::SWTableViewController() {
    // The insets are set by this class (updateViewInsetsAnimated).
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_7_0) setAutomaticallyAdjustsScrollViewInsets(false);
}

SWTableViewController::~SWTableViewController() { releaseTableView(); }

// The table's data source and delegate are cleared before it is dropped, so a table still held
// elsewhere no longer calls back into this controller.
void SWTableViewController::releaseTableView() {
    if (!tableView_) return;
    tableView_->setDataSource(nullptr);
    tableView_->setDelegate(static_cast<UITableViewDelegate*>(nullptr));
    tableView_.reset();
}

SWTableViewDataSource& SWTableViewController::dataSource() {
    // Made on first use, so the data-source calls work before the view has loaded.
    if (!dataSource_) dataSource_ = std::make_unique<SWTableViewDataSource>();
    return *dataSource_;
}

// ---- the platform's calls

void SWTableViewController::loadView() {
    // The table starts at the main screen's size and follows its superview's size from then on.
    tableView_ = std::make_shared<SWTableView>(UIScreen::mainScreen().bounds());
    tableView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    tableView_->setDelegate(static_cast<UITableViewDelegate*>(this));
    tableView_->setDataSource(this);
    setView(tableView_);
}

void SWTableViewController::viewDidLoad() {
    SWViewController::viewDidLoad();
    // The rows must exist before the insets and the scroll, and the insets before the scroll,
    // since the top offset is minus the top inset.
    populateDataSource();
    updateViewInsetsAnimated(false);
    scrollTableToTopAnimated(false);
}

void SWTableViewController::viewDidUnload() {
    releaseTableView();
    if (dataSource_) {
        dataSource_->removeAllRows();
        // The rows alone would leave the sections' names behind, and the
        // next populateDataSource would find its own sections refused: the
        // table would come back with empty sections.
        dataSource_->removeAllSections();
    }
    SWViewController::viewDidUnload();
}

void SWTableViewController::viewWillAppear(bool animated) {
    SWViewController::viewWillAppear(animated);
    updateViewInsetsAnimated(false);
    pinTableToTopAnimated(true);
    if (tableView_ && tableView_->tableHeaderView() && !didUpdateOnFirstAppear_) {
        // Once the screen is laid out the header may need another height:
        // an empty round of updates measures it again.
        std::weak_ptr<UIResponder> weak = weak_from_this();
        // Dispatched about a millisecond later on the main queue; the weak pointer lets a
        // controller that is gone by then skip the update.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_MSEC), dispatch_get_main_queue(), [weak] {
            auto self = std::static_pointer_cast<SWTableViewController>(weak.lock());
            if (!self || !self->tableView_) return;
            UIView::performWithoutAnimation([&] {
                self->tableView_->beginUpdates();
                self->tableView_->endUpdates();
            });
            self->didUpdateOnFirstAppear_ = true;
        });
    }
}

void SWTableViewController::viewDidAppear(bool animated) {
    SWViewController::viewDidAppear(animated);
    updateViewInsetsAnimated(true);
    pinTableToTopAnimated(true);
}

void SWTableViewController::setEditing(bool editing, bool animated) {
    SWViewController::setEditing(editing, animated);
    if (!tableView_) return;
    double foundation = NSFoundationVersionNumber();
    // Only iOS 5 and 6 take the single-animation path below.
    bool olderTables = foundation >= kSWFoundationVersion_iOS_5_0 && foundation < kSWFoundationVersion_iOS_7_0;
    if (olderTables && !editing && animated) {
        bool imageShown = false;
        for (UITableViewCell* cell : tableView_->visibleCells())
            if (cell->imageView() && cell->imageView()->image()) imageShown = true;
        if (imageShown) {
            // iOS 5 and 6 slide the images of cells leaving edit mode
            // badly: the whole change goes in one view animation instead.
            auto table = tableView_;
            // The whole change runs in one view animation of 0.3 seconds.
            UIView::animateWithDuration(kEditingAnimationDuration, [table] { table->setEditing(false, false); });
            return;
        }
    }
    tableView_->setEditing(editing, animated);
}

// ---- hooks

std::string SWTableViewController::tableIndexStringForRow(NSUInteger row) {
    long section = indexedTableSection();
    // With no indexed section (a negative index) or a row beyond the section's rows, the string is
    // empty.
    if (section < 0) return {};
    auto rows = dataSource().sectionAtIndex(static_cast<NSUInteger>(section));
    return rows && row < rows->numberOfRows() ? rows->rowAtIndex(row)->text : std::string();
}

bool SWTableViewController::shouldShowTableIndexTitles() {
    long section = indexedTableSection();
    if (!tableView_ || section < 0 || section >= numberOfSectionsInTableView(*tableView_)) return false;
    CGFloat height = tableView_->rectForSection(section).size.height;
    // For example, on a screen 568 points high, the section needs at least 681.6 points of rows.
    return height >= kIndexMinimumScreens * UIScreen::mainScreen().bounds().size.height;
}

void SWTableViewController::handleRotation() {
    SWViewController::handleRotation();
    pinTableToTopAnimated(true);
}

void SWTableViewController::handleAnimatedRotationWithDuration(double duration) {
    SWViewController::handleAnimatedRotationWithDuration(duration);
    updateViewInsetsAnimated(false);
    // The bars may have changed height with the turn (a phone's are lower in
    // landscape): a table at its top stays there, moving with the turn.
    pinTableToTopAnimated(false);
}

// ---- the table

void SWTableViewController::reloadTableAnimated(bool animated) {
    if (!tableView_) return;
    if (animated) {
        // Stays set for 0.1 seconds, cleared by the delayed block unless the controller is gone by
        // then.
        animateTableReload_ = true;
        std::weak_ptr<UIResponder> weak = weak_from_this();
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(kReloadAnimationWindow * NSEC_PER_SEC)),
                       dispatch_get_main_queue(), [weak] {
                           if (auto self = std::static_pointer_cast<SWTableViewController>(weak.lock()))
                               self->animateTableReload_ = false;
                       });
        // A scroll still running is stopped before the reload.
        stopTableScrollAnimation();
    }
    tableView_->reloadData();
    // The index titles are reloaded only when they are shown.
    if (shouldShowTableIndexTitles()) tableView_->reloadSectionIndexTitles();
}

void SWTableViewController::stopTableScrollAnimation() {
    // Setting the current offset without animation ends any scroll animation in progress.
    if (tableView_) tableView_->setContentOffset(tableView_->contentOffset(), false);
}

void SWTableViewController::scrollTableToTopAnimated(bool animated) {
    if (tableView_) tableView_->setContentOffset(CGPointMake(0, -tableView_->contentInset().top), animated);
}

void SWTableViewController::pinTableToTopAnimated(bool animated) {
    if (!tableView_) return;
    // The offset is measured from the inset top. With a top inset of 64, an offset of -64 gives 0
    // and is pinned; an offset of 200 gives 264, beyond 100, and is left where it is.
    if (std::abs(tableView_->contentOffset().y + tableView_->contentInset().top) <= kPinDistance)
        scrollTableToTopAnimated(animated);
}

long SWTableViewController::lastSectionInTable() {
    // This is -1 with no table or no sections.
    return tableView_ ? numberOfSectionsInTableView(*tableView_) - 1 : -1;
}

long SWTableViewController::numberOfRowsInTable() {
    if (!tableView_) return 0;
    long rows = 0;
    for (long section = 0, count = numberOfSectionsInTableView(*tableView_); section < count; ++section)
        rows += numberOfRowsInSection(*tableView_, section);
    return rows;
}

std::optional<std::string> SWTableViewController::indexTitleOf(const std::string& text) {
    // An empty or all-whitespace text has no title.
    if (!NSStringAdditions::isNotEmptyOrWhitespace(text)) return std::nullopt;
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    // The first character, a surrogate pair kept whole.
    icu::UnicodeString first = unicode.tempSubString(0, unicode.moveIndex32(0, 1));
    std::string title;
    first.toUpper().toUTF8String(title);
    return title;
}

std::vector<std::string> SWTableViewController::sectionIndexTitles() {
    // Cleared on each call, so the row list always matches the titles last returned.
    indexedRowIndexes_.clear();
    long section = indexedTableSection();
    if (section < 0 || !shouldShowTableIndexTitles()) return {};
    auto rows = dataSource().sectionAtIndex(static_cast<NSUInteger>(section));
    if (!rows) return {};
    std::vector<std::string> titles;
    // Row texts are often names others chose: a set keeps the walk linear
    // however many different initials they bring.
    std::unordered_set<std::string> seen;
    for (NSUInteger row = 0, count = rows->numberOfRows(); row < count; ++row) {
        auto title = indexTitleOf(tableIndexStringForRow(row));
        // Rows without a title, or whose initial is already taken, add nothing, so each title maps
        // to the first row with that initial. For example, "Alpha", "apple", "Beta" give A at row
        // 0 and B at row 2.
        if (!title || !seen.insert(*title).second) continue;
        titles.push_back(*title);
        indexedRowIndexes_.push_back(row);
    }
    // With fewer than five distinct initials there is no index, and the row list is emptied with
    // it.
    if (titles.size() < kIndexMinimumTitles) {
        indexedRowIndexes_.clear();
        return {};
    }
    return titles;
}

// ---- UITableViewDataSource

long SWTableViewController::numberOfSectionsInTableView(UITableView&) {
    return static_cast<long>(dataSource().numberOfSections());
}

long SWTableViewController::numberOfRowsInSection(UITableView&, long section) {
    if (section < 0) return 0;
    auto found = dataSource().sectionAtIndex(static_cast<NSUInteger>(section));
    return found ? static_cast<long>(found->numberOfRows()) : 0;
}

std::shared_ptr<UITableViewCell> SWTableViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                             const NSIndexPath& indexPath) {
    auto row = dataSource().rowAtIndexPath(indexPath);
    // A row that carries its own cell is used as it is; any other row gets a reused or new default
    // cell filled from the row.
    if (row->cell) return row->cell;
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<SWTableViewCell>(UITableViewCellStyleDefault, kCellIdentifier);
    cell->setAccessoryType(static_cast<UITableViewCellAccessoryType>(row->accessoryType));
    cell->setAccessoryView(row->accessoryView);
    cell->imageView()->setImage(row->image);
    cell->textLabel()->setText(row->text);
    return cell;
}

std::optional<std::string> SWTableViewController::titleForHeaderInSection(UITableView&, long section) {
    if (section < 0) return std::nullopt;
    auto found = dataSource().sectionAtIndex(static_cast<NSUInteger>(section));
    // An empty title counts as no title.
    if (!found || found->headerTitle.empty()) return std::nullopt;
    return found->headerTitle;
}

std::vector<std::string> SWTableViewController::sectionIndexTitlesForTableView(UITableView&) {
    return sectionIndexTitles();
}

long SWTableViewController::sectionForSectionIndexTitle(UITableView& tableView, const std::string&, long index) {
    long section = indexedTableSection();
    // The index is a position in the titles, which indexedRowIndexes_ turns into the first row
    // with that initial; an index outside that list scrolls nothing.
    if (index >= 0 && static_cast<size_t>(index) < indexedRowIndexes_.size() && section >= 0) {
        NSIndexPath path = NSIndexPath::indexPathForRow(static_cast<long>(indexedRowIndexes_[index]), section);
        tableView.scrollToRowAtIndexPath(path, UITableViewScrollPositionTop, false);
    }
    // The table has been scrolled: no jump of the table's own.
    return -1;
}

// ---- UITableViewDelegate

std::shared_ptr<UIView> SWTableViewController::viewForHeaderInSection(UITableView& tableView, long section) {
    if (section < 0) return nullptr;
    auto found = dataSource().sectionAtIndex(static_cast<NSUInteger>(section));
    if (!found) return nullptr;
    const std::string& title = found->headerTitle;
    // A section with a title but no view gets a header label, stored in the section and reused on
    // later calls.
    if (!title.empty() && !found->headerView)
        found->headerView = std::make_shared<SWTableViewHeaderFooterLabel>(SWTableViewHeaderFooterLabelStyleHeader);
    std::shared_ptr<UIView> view = found->headerView;
    if (!view) return nullptr;
    // Any label header shows the section's title, and then both header kinds are sized to the
    // table's width.
    if (auto* label = dynamic_cast<UILabel*>(view.get())) label->setText(title);
    CGFloat width = tableView.bounds().size.width;
    if (auto* label = dynamic_cast<SWTableViewHeaderFooterLabel*>(view.get()))
        label->sizeToFitWithWidth(width);
    else if (auto* header = dynamic_cast<SWTitleCommentHeaderView*>(view.get()))
        header->sizeToFitWithWidth(width);
    return view;
}

CGFloat SWTableViewController::heightForHeaderInSection(UITableView& tableView, long section) {
    // A header view sets its own height. With no view, an empty section takes 0.001, the first
    // section under a table header takes 10, and any other section takes 20.
    if (auto view = viewForHeaderInSection(tableView, section)) return view->frame().size.height;
    if (numberOfRowsInSection(tableView, section) == 0) return kNoHeight;
    return section == 0 && tableView.tableHeaderView() ? kShortGap : kHeaderHeight;
}

std::shared_ptr<UIView> SWTableViewController::footerForLastSection() {
    std::shared_ptr<SWTableViewHeaderFooterLabel> footer;
    if (numberOfRowsInTable() > 0) {
        // The version footer is made once and reused; the empty-table footer is new on each call.
        if (!versionFooter_) versionFooter_ = centredFooter();
        NSDateFormatter formatter;
        formatter.setDateFormat("yyyy");
        // The text is the version, from Info.plist or the built-in default, followed by the
        // current year.
        versionFooter_->setText("v" + infoString("CFBundleShortVersionString", kSWBundleShortVersion) + " \u00a9 " +
                                formatter.stringFromDate(std::chrono::system_clock::now()));
        footer = versionFooter_;
    } else {
        footer = centredFooter();
        footer->setText(SWLocalizedString("NOTHINGHERE"));
    }
    // Without a table the footer is sized to zero width.
    footer->sizeToFitWithWidth(tableView_ ? tableView_->bounds().size.width : 0);
    return footer;
}

std::shared_ptr<UIView> SWTableViewController::viewForFooterInSection(UITableView&, long section) {
    // Only the last section has a footer.
    if (section < 0 || section != lastSectionInTable()) return nullptr;
    return footerForLastSection();
}

CGFloat SWTableViewController::heightForFooterInSection(UITableView& tableView, long section) {
    if (auto view = viewForFooterInSection(tableView, section)) return view->frame().size.height;
    if (section == lastSectionInTable()) return kShortGap;
    // A gap of 10 is left before a section that has a header view, and 0.001 otherwise.
    return viewForHeaderInSection(tableView, section + 1) ? kShortGap : kNoHeight;
}

CGFloat SWTableViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return kRowHeight; }

void SWTableViewController::accessoryButtonTappedForRowWithIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) {
    // An accessory button does what a tap on its row does.
    tableView.reloadRowsAtIndexPaths({indexPath}, UITableViewRowAnimationNone);
    // The row is reloaded and selected first, then handed on to didSelectRowAtIndexPath as a row
    // tap would be.
    tableView.selectRowAtIndexPath(indexPath, false, UITableViewScrollPositionNone);
    didSelectRowAtIndexPath(tableView, indexPath);
}

// Rows never indent while editing.
bool SWTableViewController::shouldIndentWhileEditingRowAtIndexPath(UITableView&, const NSIndexPath&) { return false; }

std::string SWTableViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&,
                                                                                      const NSIndexPath&) {
    return SWLocalizedString("DELETE");
}
