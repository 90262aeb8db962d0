// The table's model: sections and rows as the data source counts them,
// measured into content coordinates once per reload, and the updates that
// change them in place.
#include "UIKit/UITableView.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "Foundation/NSException.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWLook.h"

namespace {

// Grouped sections stand apart by these (the first one further from the
// top); a header with a title is taller.
constexpr CGFloat kGroupedGap = 17.5;
// The first section's header in a grouped table with no title, taller than the later gaps.
constexpr CGFloat kGroupedFirstHeader = 35;
constexpr CGFloat kGroupedTitledHeader = 38;
// A plain header with a title, and also the default plain header and footer heights.
constexpr CGFloat kPlainTitledHeader = 22;

// The older grouped ground: the table keeps it over its visible bounds.
class SWOlderGroundView : public UIView {
public:
    // Opaque and filled with pinstripes over its bounds; layoutSubviews frames it to the visible
    // bounds on each pass.
    SWOlderGroundView() : UIView(CGRectZero) { setOpaque(true); }
    void drawRect(CGRect) override { SWDrawOlderPinstripes(bounds()); }
};

std::shared_ptr<UIView> makeOlderGroundView() { return std::make_shared<SWOlderGroundView>(); }

}  // namespace

bool UITableView::Updates::any() const {
    return !insertedRows.empty() || !deletedRows.empty() || !reloadedRows.empty() || !insertedSections.empty() ||
           !deletedSections.empty() || !reloadedSections.empty();
}

UITableView::UITableView(CGRect frame, UITableViewStyle style)
    : UIScrollView(frame),
      style_(style),
      sectionHeaderHeight_(style == UITableViewStyleGrouped ? kGroupedGap : kPlainTitledHeader),
      sectionFooterHeight_(style == UITableViewStyleGrouped ? kGroupedGap : kPlainTitledHeader) {
    bool older = SWDrawsOlderLook();
    // Goes straight to the scroll view's setter; the table's own override is for callers and drops
    // the older ground.
    UIScrollView::setBackgroundColor(style == UITableViewStyleGrouped ? UIColor(0.937, 0.937, 0.957, 1) : UIColor::whiteColor());
    separatorColor_ = defaultSeparatorColor();
    if (older && style == UITableViewStyleGrouped) {
        olderGround_ = makeOlderGroundView();
        olderGround_->setUserInteractionEnabled(false);
        // Index 0 keeps the ground under everything the table adds later.
        insertSubview(olderGround_, 0);
    }
    setAlwaysBounceVertical(true);
    setShowsHorizontalScrollIndicator(false);
    tap_ = std::make_shared<UITapGestureRecognizer>();
    UIView* self = this;
    // Row taps are handled only when the recognizer ends; the lambda holds the table's raw
    // pointer.
    tapToken_ = tap_->addTarget([self](UIGestureRecognizer& recognizer) {
        if (recognizer.state() == UIGestureRecognizerStateEnded)
            static_cast<UITableView*>(self)->handleTap(static_cast<UITapGestureRecognizer&>(recognizer));
    });
    addGestureRecognizer(tap_);
}

UITableView::~UITableView() = default;

// The data source is not owned; setting a new one invalidates every measured section.
void UITableView::setDataSource(UITableViewDataSource* dataSource) {
    dataSource_ = dataSource;
    measured_ = false;
    setNeedsLayout();
}

void UITableView::setDelegate(UITableViewDelegate* delegate) {
    tableDelegate_ = delegate;
    UIScrollView::setDelegate(delegate);
    measured_ = false;
    setNeedsLayout();
}

void UITableView::setDelegate(UIScrollViewDelegate* delegate) {
    // A scroll delegate that is not a table delegate leaves tableDelegate_ null, so every table
    // callback falls back to its default while the scroll callbacks still reach it.
    setDelegate(dynamic_cast<UITableViewDelegate*>(delegate));
    UIScrollView::setDelegate(delegate);
}

void UITableView::setRowHeight(CGFloat height) {
    // Row heights are baked into rowTops, so each height setter forces a re-measure.
    rowHeight_ = height;
    measured_ = false;
    setNeedsLayout();
}

void UITableView::setSectionHeaderHeight(CGFloat height) {
    sectionHeaderHeight_ = height;
    measured_ = false;
    setNeedsLayout();
}

void UITableView::setSectionFooterHeight(CGFloat height) {
    sectionFooterHeight_ = height;
    measured_ = false;
    setNeedsLayout();
}

// Every cell on screen waits for reuse, headers are made again, and the
// sections are counted and measured anew on the next layout (or query).
void UITableView::reloadData() {
    auto self = retainSelf();
    hideDeleteConfirmation();
    // A drag of a row's reorder control ends with the rows it was among.
    reordering_.reset();
    // Taking the map and then clearing it leaves visible_ empty before any cell is recycled.
    auto cells = std::move(visible_);
    visible_.clear();
    for (auto& [path, cell] : cells) recycle(cell);
    for (auto* list : {&headers_, &footers_}) {
        for (auto& [section, view] : *list) view->removeFromSuperview();
        list->clear();
    }
    measured_ = false;
    // Measured now rather than at layout, so the selection check below sees the new counts.
    ensureMeasured();
    // A selection beyond the new last section or row is dropped: with row 5 selected and 3 rows
    // left, the selection clears.
    if (selected_ && (selected_->section >= long(sections_.size()) ||
                      selected_->row >= long(sections_[selected_->section].rowTops.size()) - 1))
        selected_.reset();
    setNeedsLayout();
}

void UITableView::ensureMeasured() {
    if (!measured_) measure();
}

CGFloat UITableView::contentWidth() const { return bounds().size.width; }

CGFloat UITableView::groupedSectionInset() const {
    if (style_ != UITableViewStyleGrouped) return 0;
    // A table too narrow for the inset keeps its rows at least 44 wide.
    return std::max(0.0, std::min(SWOlderGroupedSectionInset(), (contentWidth() - 44) / 2));
}

CGFloat UITableView::groupedSectionRightInset() const {
    const CGFloat inset = groupedSectionInset();
    if (inset <= 0 || indexTitles_.empty()) return inset;
    // The rows keep at least 44 points.
    return std::max(inset, std::min(inset + kSectionIndexWidth, contentWidth() - inset - 44));
}

UIColor UITableView::defaultSeparatorColor() const {
    // The newer looks use one colour for both styles; the older look uses one colour per style.
    if (!SWDrawsOlderLook()) return UIColor(0.78, 0.78, 0.8, 1);
    return style_ == UITableViewStyleGrouped ? UIColor(0.67, 1) : UIColor(0.88, 1);
}

// Lays out every section from top to bottom in content coordinates: the table header, then for
// each section its header, rows and footer, then the table footer, which together set the content
// size.
void UITableView::measure() {
    // Set before the data source is asked, so a data source that queries the table from inside
    // these calls finds it measured and gets the sections counted so far, not a second measure.
    measured_ = true;
    sections_.clear();
    CGFloat width = contentWidth();
    headerViewHeight_ = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    CGFloat y = headerViewHeight_;
    // A negative section count is taken as none.
    long count = dataSource_ ? std::max(0L, dataSource_->numberOfSectionsInTableView(*this)) : 0;
    bool grouped = style_ == UITableViewStyleGrouped;
    for (long s = 0; s < count; ++s) {
        Section section;
        section.headerTitle = dataSource_->titleForHeaderInSection(*this, s);
        section.footerTitle = dataSource_->titleForFooterInSection(*this, s);
        CGFloat header = tableDelegate_ ? tableDelegate_->heightForHeaderInSection(*this, s) : UITableViewAutomaticDimension;
        // A negative height, such as the automatic dimension used without a delegate, takes the
        // defaults: a titled grouped header is 38, or 55.5 in section 0; an untitled grouped one
        // is 35 in section 0 and sectionHeaderHeight_ after that; a plain one is 22 with a title
        // and 0 without.
        if (header < 0) {
            if (section.headerTitle) header = grouped ? kGroupedTitledHeader + (s == 0 ? kGroupedGap : 0) : kPlainTitledHeader;
            else header = grouped ? (s == 0 ? kGroupedFirstHeader : sectionHeaderHeight_) : 0;
        }
        CGFloat footer = tableDelegate_ ? tableDelegate_->heightForFooterInSection(*this, s) : UITableViewAutomaticDimension;
        if (footer < 0) {
            if (section.footerTitle) {
                NSStringDrawing::SWTextStyle style;
                style.font = UIFont::systemFontOfSize(13);
                CGSize fitted = NSStringDrawing::sizeOfText(*section.footerTitle, width - 30, style);
                // A grouped footer whose text measures 15.5 high gets 16 + 16 + 8.75 = 40.75; a
                // plain one gets 16 + 8 = 24. The text width matches the 30 points of margin the
                // title view leaves.
                footer = std::ceil(fitted.height) + (grouped ? 2 * 8 + kGroupedGap / 2 : 8);
            } else {
                footer = grouped ? sectionFooterHeight_ : 0;
            }
        }
        section.top = y;
        section.headerHeight = std::max(0.0, header);
        section.footerHeight = std::max(0.0, footer);
        y += section.headerHeight;
        long rows = std::max(0L, dataSource_->numberOfRowsInSection(*this, s));
        section.rowTops.reserve(rows + 1);
        for (long r = 0; r < rows; ++r) {
            section.rowTops.push_back(y);
            CGFloat h = tableDelegate_ ? tableDelegate_->heightForRowAtIndexPath(*this, {s, r}) : UITableViewAutomaticDimension;
            // Row tops accumulate: rows of 44 and 60 after a header ending at 35 start at 35 and
            // 79, and the closing entry is 139.
            y += h < 0 ? rowHeight_ : h;
        }
        // The closing entry is where the footer starts, so rowTops always has one entry more than
        // there are rows, even for an empty section.
        section.rowTops.push_back(y);
        y += section.footerHeight;
        sections_.push_back(std::move(section));
    }
    CGFloat footerView = tableFooterView_ ? tableFooterView_->frame().size.height : 0;
    setContentSize({width, y + footerView});
    // The index titles are asked once per reload, as the platform asks.
    reloadSectionIndexTitles();
}

void UITableView::reloadSectionIndexTitles() {
    bool had = !indexTitles_.empty();
    indexTitles_ = dataSource_ ? dataSource_->sectionIndexTitlesForTableView(*this) : std::vector<std::string>{};
    if (indexView_) indexView_->setNeedsDisplay();
    // The index view comes and goes with its titles at the next layout.
    if (had != indexTitles_.empty()) setNeedsLayout();
}

long UITableView::numberOfSections() {
    ensureMeasured();
    return static_cast<long>(sections_.size());
}

long UITableView::numberOfRowsInSection(long section) {
    ensureMeasured();
    // Out-of-range sections count as empty rather than failing; the rect queries below return
    // CGRectZero in the same way.
    if (section < 0 || section >= long(sections_.size())) return 0;
    return static_cast<long>(sections_[section].rowTops.size()) - 1;
}

CGRect UITableView::rectForSection(long section) {
    ensureMeasured();
    if (section < 0 || section >= long(sections_.size())) return CGRectZero;
    const Section& s = sections_[section];
    return CGRectMake(0, s.top, contentWidth(), s.rowTops.back() + s.footerHeight - s.top);
}

CGRect UITableView::rectForHeaderInSection(long section) {
    ensureMeasured();
    if (section < 0 || section >= long(sections_.size())) return CGRectZero;
    return CGRectMake(0, sections_[section].top, contentWidth(), sections_[section].headerHeight);
}

CGRect UITableView::rectForFooterInSection(long section) {
    ensureMeasured();
    if (section < 0 || section >= long(sections_.size())) return CGRectZero;
    return CGRectMake(0, sections_[section].rowTops.back(), contentWidth(), sections_[section].footerHeight);
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& path) {
    ensureMeasured();
    if (path.section < 0 || path.section >= long(sections_.size())) return CGRectZero;
    const auto& tops = sections_[path.section].rowTops;
    if (path.row < 0 || path.row + 1 >= long(tops.size())) return CGRectZero;
    CGFloat inset = groupedSectionInset();
    // Rows are narrowed by both grouped insets: in a 320-wide grouped table with insets of 10, a
    // row is 300 wide at x = 10.
    return CGRectMake(inset, tops[path.row], contentWidth() - inset - groupedSectionRightInset(), tops[path.row + 1] - tops[path.row]);
}

std::vector<NSIndexPath> UITableView::indexPathsForRowsInRect(CGRect rect) {
    ensureMeasured();
    std::vector<NSIndexPath> paths;
    CGFloat top = CGRectGetMinY(rect), bottom = CGRectGetMaxY(rect);
    // The first section that ends below the top, by binary search.
    auto first = std::partition_point(sections_.begin(), sections_.end(),
                                      [&](const Section& s) { return s.rowTops.back() <= top; });
    // Sections are in order of position because measure only ever adds to y, which the binary
    // search above needs; the loop stops at the first section whose top is at or past the rect's
    // bottom.
    for (auto it = first; it != sections_.end() && it->top < bottom; ++it) {
        const auto& tops = it->rowTops;
        long rows = long(tops.size()) - 1;
        // Finds the row holding the rect's top: with tops 100, 144, 188, 232 and a top of 150,
        // upper_bound lands on 188, and one step back is row 1 (144 to 188).
        long r = std::max(0L, long(std::upper_bound(tops.begin(), tops.end() - 1, top) - tops.begin()) - 1);
        // Rows continue until one starts at or past the bottom; a row ending exactly at the top is
        // left out.
        for (; r < rows && tops[r] < bottom; ++r)
            if (tops[r + 1] > top) paths.push_back({long(it - sections_.begin()), r});
    }
    return paths;
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
    // A tiny rect at the point finds the rows under it, and the first of them is the answer.
    auto paths = indexPathsForRowsInRect(CGRectMake(point.x, point.y, 1, 0.001));
    // The older grouped sections stand in from the sides: the margins
    // beside them hit no row.
    if (paths.empty() || point.x < groupedSectionInset() || point.x > contentWidth() - groupedSectionRightInset())
        return std::nullopt;
    return paths.front();
}

// Searches only the cells on screen; an off-screen or foreign cell gives nullopt.
std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) const {
    for (const auto& [path, visible] : visible_)
        if (visible.get() == cell) return path;
    return std::nullopt;
}

// Ignored without a table header; otherwise the new height re-measures every section below it.
void UITableView::tableHeaderHeightDidChangeToHeight(CGFloat height) {
    if (!tableHeaderView_) return;
    CGRect frame = tableHeaderView_->frame();
    frame.size.height = height;
    tableHeaderView_->setFrame(frame);
    measured_ = false;
    setNeedsLayout();
}

// ---- updates

void UITableView::beginUpdates() { ++updateDepth_; }

// An unmatched endUpdates is ignored; only the outermost one applies the batch.
void UITableView::endUpdates() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) applyUpdates();
}

// Outside beginUpdates/endUpdates each change is applied at once; inside, changes gather in
// updates_ until the outermost endUpdates, and duplicate paths collapse because each set holds a
// path once.
void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    updates_.insertedRows.insert(paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates();
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    updates_.deletedRows.insert(paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates();
}

void UITableView::reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
    updates_.reloadedRows.insert(paths.begin(), paths.end());
    if (updateDepth_ == 0) applyUpdates();
}

void UITableView::insertSections(const std::set<long>& sections, UITableViewRowAnimation) {
    updates_.insertedSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyUpdates();
}

void UITableView::deleteSections(const std::set<long>& sections, UITableViewRowAnimation) {
    updates_.deletedSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyUpdates();
}

void UITableView::reloadSections(const std::set<long>& sections, UITableViewRowAnimation) {
    updates_.reloadedSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyUpdates();
}

// Deletions and reloads name rows and sections as they were; insertions as
// they will be. The data source must already count the result, as on the
// platform; otherwise the update is refused with its reason and the table
// keeps what it had.
void UITableView::applyUpdates() {
    // The batch is taken out before checking, so a batch that throws is discarded rather than
    // retried by the next update.
    Updates u = std::move(updates_);
    updates_ = {};
    if (!u.any()) return;
    auto self = retainSelf();
    ensureMeasured();
    long oldSections = long(sections_.size());
    std::vector<long> oldRows;
    for (auto& s : sections_) oldRows.push_back(long(s.rowTops.size()) - 1);
    long newSections = dataSource_ ? std::max(0L, dataSource_->numberOfSectionsInTableView(*this)) : 0;
    long insertedS = long(u.insertedSections.size()), deletedS = long(u.deletedSections.size());
    // Checked before any state changes, so a throw leaves the cells, the selection and the
    // sections as they were.
    if (newSections != oldSections + insertedS - deletedS)
        throw NSException(NSInternalInconsistencyException,
                          fmt::format("Invalid update: invalid number of sections. The number of sections contained in "
                                      "the table view after the update ({}) must be equal to the number of sections "
                                      "contained in the table view before the update ({}), plus or minus the number "
                                      "of sections inserted or deleted ({} inserted, {} deleted).",
                                      newSections, oldSections, insertedS, deletedS));
    // Old section -> new section (-1: deleted or reloaded away).
    std::vector<long> sectionMap(oldSections, -1);
    {
        // Each surviving old section takes the next new index that is not inserted: with 3 old
        // sections, section 1 deleted and section 0 inserted, the map is {1, -1, 2}.
        long n = 0;
        for (long o = 0; o < oldSections; ++o) {
            if (u.deletedSections.count(o)) continue;
            while (u.insertedSections.count(n)) ++n;
            sectionMap[o] = n++;
        }
    }
    // Per surviving section: old row -> new row, checked against the count.
    std::vector<std::vector<long>> rowMaps(oldSections);
    for (long o = 0; o < oldSections; ++o) {
        long s = sectionMap[o];
        if (s < 0) continue;
        // The new count is asked at the new index s; insertions are counted at new paths and
        // deletions at old ones.
        long newCount = std::max(0L, dataSource_->numberOfRowsInSection(*this, s));
        long inserted = 0, deleted = 0;
        for (auto& p : u.insertedRows) inserted += p.section == s;
        for (auto& p : u.deletedRows) deleted += p.section == o;
        // A reloaded section skips the check by taking its old count, and all its rows map to -1
        // below, so their cells are recycled.
        if (u.reloadedSections.count(o)) inserted = deleted = 0, newCount = oldRows[o];
        if (newCount != oldRows[o] + inserted - deleted)
            throw NSException(NSInternalInconsistencyException,
                              fmt::format("Invalid update: invalid number of rows in section {}. The number of rows "
                                          "contained in an existing section after the update ({}) must be equal to the "
                                          "number of rows contained in that section before the update ({}), plus or "
                                          "minus the number of rows inserted or deleted from that section ({} "
                                          "inserted, {} deleted).",
                                          s, newCount, oldRows[o], inserted, deleted));
        auto& map = rowMaps[o];
        map.assign(oldRows[o], -1);
        if (u.reloadedSections.count(o)) continue;
        long n = 0;
        // With 4 old rows, row 1 deleted, new row 0 inserted and old row 3 reloaded, the map is
        // {1, -1, 2, -1}.
        for (long r = 0; r < oldRows[o]; ++r) {
            if (u.deletedRows.count({o, r})) continue;
            while (u.insertedRows.count({s, n})) ++n;
            map[r] = u.reloadedRows.count({o, r}) ? -1 : n;
            ++n;
        }
    }
    auto remap = [&](const NSIndexPath& p) -> std::optional<NSIndexPath> {
        // Paths outside the old model, in deleted sections, or in rows that were deleted or
        // reloaded have no new path.
        if (p.section >= oldSections || sectionMap[p.section] < 0) return std::nullopt;
        const auto& map = rowMaps[p.section];
        if (p.row >= long(map.size()) || map[p.row] < 0) return std::nullopt;
        return NSIndexPath{sectionMap[p.section], map[p.row]};
    };
    // Cells of rows that stay move to their new paths; the others wait.
    auto cells = std::move(visible_);
    visible_.clear();
    for (auto& [path, cell] : cells) {
        if (auto moved = remap(path)) visible_[*moved] = cell;
        else recycle(cell);
    }
    // The selection follows its row, or clears when the row has gone; the swipe does the same and
    // ends its tracking.
    if (selected_) selected_ = remap(*selected_);
    if (swiped_) {
        swiped_ = remap(*swiped_);
        if (!swiped_) swipeTracking_ = false;
    }
    // Every section view is made again, since titles and indices may have moved.
    for (auto* list : {&headers_, &footers_}) {
        for (auto& [section, view] : *list) view->removeFromSuperview();
        list->clear();
    }
    measured_ = false;
    // Measured at once so that queries made right after the update see the new layout.
    ensureMeasured();
    setNeedsLayout();
}
