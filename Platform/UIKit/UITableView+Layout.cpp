// The table's views: the cells of the rows on screen (and those waiting
// for reuse), the section headers and footers, the table's own header and
// footer, the background and the section index.
#include <algorithm>
#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/SWLook.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UITableView.h"

namespace {

// At least this many cells wait for reuse under one identifier; more when
// the table has shown more rows at once, so that a jump far down the table
// finds a whole screenful waiting.
constexpr size_t kReusableCellsPerIdentifier = 16;
// Ink for grouped section titles in the light look; the dark look and plain tables choose their
// own colours in drawRect.
const UIColor kSectionTextGrey(0.43, 0.43, 0.45, 1);

// A section's header or footer made from its title: grouped tables show
// it in small grey capitals (headers) or small grey text (footers) on the
// ground; plain tables in a light grey band. The older look: grouped titles
// in bold grey blue with a white shadow beside the inset sections, plain
// ones white on a grey-blue gradient band.
class SWTableSectionTitleView : public UIView {
public:
    // The view is see-through so the table's ground shows around the text, and it takes no touches
    // so taps reach the table beneath.
    SWTableSectionTitleView(std::string title, bool header, bool grouped, CGFloat inset)
        : raw_(std::move(title)), header_(header), grouped_(grouped), inset_(inset) {
        title_ = header && grouped ? upper(raw_) : raw_;
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    // Plain tables fill the whole band before drawing the title; grouped ones draw only the text
    // over the table's ground.
    void drawRect(CGRect) override {
        SWLook look = SWLookOfView(*this);
        if (look == SWLook::Older) {
            drawOlder();
            return;
        }
        // The dark appearance: a dark grey band, white or grey titles.
        const bool dark = look == SWLook::Dark;
        CGRect b = bounds();
        if (!grouped_) {
            (dark ? UIColor(0.11, 0.11, 0.12, 1) : UIColor(0.97, 0.97, 0.97, 1)).setFill();
            UIRectFillUsingBlendMode(b, kCGBlendModeNormal);
        }
        NSStringDrawing::SWTextStyle style;
        // Grouped footers use the same 13-point font that UITableView::measure uses to fit their
        // heights.
        style.font = grouped_ ? UIFont::systemFontOfSize(header_ ? 14 : 13) : UIFont::boldSystemFontOfSize(14);
        // Only grouped footers wrap to as many lines as needed; every other title is one line, cut
        // off at the tail.
        style.numberOfLines = grouped_ && !header_ ? 0 : 1;
        style.lineBreakMode = style.numberOfLines == 1 ? NSLineBreakByTruncatingTail : NSLineBreakByWordWrapping;
        const UIEdgeInsets safe = respondsToSafeAreaInsets() ? safeAreaInsets() : UIEdgeInsetsZero;
        // A 15-point margin each side plus the side safe insets: a 320-wide band without insets
        // leaves 290 for text, and a band narrower than the margins gives 0, not a negative width.
        CGFloat width = std::max(0.0, b.size.width - 30 - safe.left - safe.right);
        CGFloat h = NSStringDrawing::sizeOfText(title_, width, style).height;
        // Grouped: headers sit just above their section, footers just
        // below; plain: centred in the band.
        CGFloat y = !grouped_ ? (b.size.height - h) / 2 : header_ ? b.size.height - h - 7 : 7;
        // From iOS 11 the title keeps out of a turned phone's side safe area.
        NSStringDrawing::drawText(title_, CGRectMake(15 + safe.left, std::round(y), width, h), style,
                                  grouped_ ? (dark ? UIColor(0.56, 0.56, 0.58, 1) : kSectionTextGrey)
                                           : (dark ? UIColor::whiteColor() : UIColor::blackColor()));
    }
    // The older look always draws raw_, so its label is raw_; the newer looks read the shown,
    // possibly capitalised, title.
    std::string accessibilityLabel() const override { return SWDrawsOlderLook() ? raw_ : title_; }

private:
    // Each title is drawn twice, one point apart: in plain bands a dark copy lies below the white
    // text, in grouped ones a white copy lies below the ink.
    void drawOlder() {
        CGRect b = bounds();
        NSStringDrawing::SWTextStyle style;
        style.numberOfLines = grouped_ && !header_ ? 0 : 1;
        style.lineBreakMode = style.numberOfLines == 1 ? NSLineBreakByTruncatingTail : NSLineBreakByWordWrapping;
        if (!grouped_) {
            SWFillWithVerticalGradient(UIBezierPath::bezierPathWithRect(b), 0, b.size.height,
                                       {{0, UIColor(0.56, 0.62, 0.69, 1)}, {1, UIColor(0.71, 0.75, 0.79, 1)}});
            UIColor(0.45, 0.5, 0.56, 1).setFill();
            UIRectFillUsingBlendMode(CGRectMake(0, 0, b.size.width, 1), kCGBlendModeNormal);
            style.font = UIFont::boldSystemFontOfSize(18);
            CGFloat h = style.font.lineHeight();
            CGRect r = CGRectMake(12, std::round((b.size.height - h) / 2), b.size.width - 24, h);
            NSStringDrawing::drawText(raw_, CGRectOffset(r, 0, 1), style, UIColor(0.27, 0.33, 0.4, 1));
            NSStringDrawing::drawText(raw_, r, style, UIColor::whiteColor());
            return;
        }
        style.font = header_ ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(15);
        if (!header_) style.alignment = NSTextAlignmentCenter;
        // Nine points inside the section inset on both sides: an inset of 10 in a 320-wide view
        // gives x = 19 and a width of 282.
        CGFloat x = inset_ + 9, width = b.size.width - 2 * x;
        CGFloat h = NSStringDrawing::sizeOfText(raw_, width, style).height;
        CGFloat y = header_ ? b.size.height - h - 6 : 6;
        CGRect r = CGRectMake(x, std::round(y), width, h);
        const UIColor ink(0.3, 0.34, 0.42, 1);
        NSStringDrawing::drawText(raw_, CGRectOffset(r, 0, 1), style, UIColor::whiteColor());
        NSStringDrawing::drawText(raw_, r, style, ink);
    }
    // Capitalises ASCII letters only; every other byte, including those of multi-byte UTF-8
    // characters, passes through unchanged.
    static std::string upper(std::string text) {
        for (char& c : text)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return text;
    }
    std::string raw_;
    std::string title_;
    bool header_;
    bool grouped_;
    // Read only by the older grouped drawing, and set once, when the view is made.
    CGFloat inset_;
};

}  // namespace

// The section index: the titles down the right edge, in the index colour;
// a touch (or a drag along it) jumps to the title under the finger.
class SWTableIndexView : public UIView {
public:
    // Reads titles and colours from the table at each draw and stores none of its own; table_ is
    // the table that makes this view in layoutIndex.
    explicit SWTableIndexView(UITableView& table) : UIView(CGRectZero), table_(&table) { setOpaque(false); }
    void drawRect(CGRect) override {
        const auto& titles = table_->sectionIndexTitles();
        if (titles.empty()) return;
        CGRect b = bounds();
        // The tracking background applies while a finger is on the index; when no colour is set,
        // nothing is filled.
        if (auto colour = tracking_ ? table_->sectionIndexTrackingBackgroundColor() : table_->sectionIndexBackgroundColor()) {
            colour->setFill();
            UIRectFillUsingBlendMode(b, kCGBlendModeNormal);
        }
        NSStringDrawing::SWTextStyle style;
        bool older = SWDrawsOlderLook();
        style.font = UIFont::boldSystemFontOfSize(older ? 12 : 11);
        style.alignment = NSTextAlignmentCenter;
        style.numberOfLines = 1;
        CGFloat line = lineHeight();
        // The titles form one block centred vertically: 10 titles of 14 points in a 300-high index
        // start at (300 - 140) / 2 = 80.
        CGFloat top = (b.size.height - line * titles.size()) / 2;
        // The older index is a dark grey, with a grey rounded band while
        // a finger runs along it.
        if (older && tracking_ && !table_->sectionIndexTrackingBackgroundColor()) {
            UIColor(0, 0.2).setFill();
            UIBezierPath::bezierPathWithRoundedRect(CGRectInset(b, 1, 2), b.size.width / 2 - 1).fill();
        }
        // A colour set by the caller wins over the look's default.
        UIColor colour = table_->sectionIndexColor().value_or(older ? UIColor(0.38, 0.41, 0.45, 1) : tintColor());
        for (size_t i = 0; i < titles.size(); ++i)
            NSStringDrawing::drawText(titles[i], CGRectMake(0, top + line * i, b.size.width, line), style, colour);
    }
    // The title under a point of the view, or -1.
    long titleAt(CGPoint point) const {
        const auto& titles = table_->sectionIndexTitles();
        if (titles.empty()) return -1;
        CGFloat line = lineHeight();
        CGFloat top = (bounds().size.height - line * titles.size()) / 2;
        long i = static_cast<long>(std::floor((point.y - top) / line));
        return std::clamp(i, 0L, static_cast<long>(titles.size()) - 1);
    }
    CGFloat lineHeight() const {
        size_t n = std::max<size_t>(1, table_->sectionIndexTitles().size());
        // Each title gets at most 14 points, fewer when the titles would not fit in the height
        // less 8: 26 titles in 200 points get 192 / 26, about 7.4 each. n is at least 1, so an
        // empty index never divides by zero.
        return std::min(14.0, (bounds().size.height - 8) / n);
    }
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent*) override { track(touches, true); }
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent*) override { track(touches, true); }
    void touchesEnded(const std::set<UITouch*>&, UIEvent*) override { stop(); }
    void touchesCancelled(const std::set<UITouch*>&, UIEvent*) override { stop(); }

private:
    void track(const std::set<UITouch*>& touches, bool) {
        if (touches.empty()) return;
        // Holds what sharedView() returns until this method ends, across the call into the table
        // and its data source below.
        auto keep = table_->sharedView();
        tracking_ = true;
        setNeedsDisplay();
        long index = titleAt((*touches.begin())->locationInView(this));
        // A drag jumps only when the finger reaches a different title, not on each small move
        // within one title.
        if (index >= 0 && index != last_) {
            last_ = index;
            table_->selectSectionIndexTitle(index);
        }
    }
    void stop() {
        tracking_ = false;
        // Cleared so that the next touch can jump even to the title it last chose.
        last_ = -1;
        setNeedsDisplay();
    }
    UITableView* table_;
    bool tracking_ = false;
    // The title last jumped to during the current touch, or -1.
    long last_ = -1;
};

// Pops the most recently pooled cell for this identifier and calls prepareForReuse on it; an
// unknown identifier or an empty pool gives nullptr.
std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reusable_.find(identifier);
    if (it == reusable_.end() || it->second.empty()) return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

// Each recycled cell leaves the view tree, but only a cell with a non-empty identifier is pooled,
// up to max(16, mostRowsShown_) per identifier: once 20 rows have been shown together, a pool
// keeps 20 cells and drops the 21st.
void UITableView::recycle(const std::shared_ptr<UITableViewCell>& cell) {
    if (!cell) return;
    cell->removeFromSuperview();
    if (cell->reuseIdentifier().empty()) return;
    auto& pool = reusable_[cell->reuseIdentifier()];
    if (pool.size() < std::max(kReusableCellsPerIdentifier, mostRowsShown_)) pool.push_back(cell);
}

// Only rows with a cell on screen are found; a row that exists but lies off screen gives nullptr.
UITableViewCell* UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) const {
    auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second.get();
}

std::vector<UITableViewCell*> UITableView::visibleCells() const {
    std::vector<UITableViewCell*> cells;
    for (const auto& [path, cell] : visible_) cells.push_back(cell.get());
    return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() const {
    std::vector<NSIndexPath> paths;
    for (const auto& [path, cell] : visible_) paths.push_back(path);
    return paths;
}

// Only views placed by the last layout pass are kept; an off-screen section gives nullptr.
UIView* UITableView::headerViewForSection(long section) const {
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second.get();
}

UIView* UITableView::footerViewForSection(long section) const {
    auto it = footers_.find(section);
    return it == footers_.end() ? nullptr : it->second.get();
}

// The header's height moves every section, hence the re-measure; layoutSubviews sets its width,
// and its height comes from its own frame.
void UITableView::setTableHeaderView(std::shared_ptr<UIView> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    measured_ = false;
    setNeedsLayout();
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    measured_ = false;
    setNeedsLayout();
}

// Any call, even with no colour, drops the older ground for good; only the constructor creates it.
void UITableView::setBackgroundColor(std::optional<UIColor> color) {
    // A colour of the caller's replaces the older striped ground.
    if (olderGround_) {
        olderGround_->removeFromSuperview();
        olderGround_.reset();
    }
    UIScrollView::setBackgroundColor(color);
}

// Index 0 puts it below the cells and section views; it takes no touches, so taps reach the table.
void UITableView::setBackgroundView(std::shared_ptr<UIView> view) {
    if (olderGround_) {
        olderGround_->removeFromSuperview();
        olderGround_.reset();
    }
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setUserInteractionEnabled(false);
        insertSubview(backgroundView_, 0);
    }
    setNeedsLayout();
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // Cells pick up separator settings in configureCell on the next layout pass.
    setNeedsLayout();
}

void UITableView::setSeparatorColor(std::optional<UIColor> color) {
    // No colour restores the default for the current look and style.
    separatorColor_ = color.value_or(defaultSeparatorColor());
    setNeedsLayout();
}

void UITableView::setSeparatorInset(UIEdgeInsets insets) {
    separatorInset_ = insets;
    setNeedsLayout();
}

void UITableView::setSectionIndexColor(std::optional<UIColor> color) {
    indexColor_ = color;
    if (indexView_) indexView_->setNeedsDisplay();
}

void UITableView::setSectionIndexBackgroundColor(std::optional<UIColor> color) {
    indexBackgroundColor_ = color;
    if (indexView_) indexView_->setNeedsDisplay();
}

void UITableView::setSectionIndexTrackingBackgroundColor(std::optional<UIColor> color) {
    indexTrackingColor_ = color;
    if (indexView_) indexView_->setNeedsDisplay();
}

UIView* UITableView::sectionIndexView() const { return indexTitles_.empty() ? nullptr : indexView_.get(); }

// The data source maps the title to a section, and an out-of-range answer is ignored; that
// section's top is scrolled to just under the top inset, clamped: a section at 500 under a
// 64-point inset gives an offset of 436.
void UITableView::selectSectionIndexTitle(long index) {
    if (!dataSource_ || index < 0 || index >= long(indexTitles_.size())) return;
    auto self = retainSelf();
    long section = dataSource_->sectionForSectionIndexTitle(*this, indexTitles_[index], index);
    if (section < 0 || section >= numberOfSections()) return;
    CGRect rect = rectForSection(section);
    CGPoint offset{contentOffset().x, rect.origin.y - contentInset().top};
    offset.y = std::clamp(offset.y, minimumContentOffset().y, maximumContentOffset().y);
    setContentOffset(offset);
}

void UITableView::setFrame(CGRect frame) {
    // Only a change of width re-measures, since footer heights are fitted to the text width; a
    // change of height only shows more or fewer rows.
    bool widthChanged = frame.size.width != this->frame().size.width;
    UIScrollView::setFrame(frame);
    if (widthChanged) {
        measured_ = false;
        setNeedsLayout();
    }
}

void UITableView::setContentOffset(CGPoint offset) {
    CGPoint old = contentOffset();
    UIScrollView::setContentOffset(offset);
    // Scrolling lays out again so that rows coming into view get cells and rows leaving are
    // recycled.
    if (contentOffset() != old) setNeedsLayout();
}

// Brings a cell, whether new or already shown, up to date with the table's state on each layout
// pass: separators, the older group position, editing, selection, the delete confirmation and the
// callbacks of its controls.
void UITableView::configureCell(UITableViewCell& cell, const NSIndexPath& path) {
    const Section& section = sections_[path.section];
    long rows = long(section.rowTops.size()) - 1;
    bool grouped = style_ == UITableViewStyleGrouped;
    bool lines = separatorStyle_ != UITableViewCellSeparatorStyleNone;
    cell.setSeparatorInset(separatorInset_);
    cell.setSeparator(lines ? std::optional<UIColor>(separatorColor_) : std::nullopt, grouped && path.row == rows - 1,
                      grouped && path.row == 0 && lines);
    // The older grouped rows draw their section's rounded shape.
    cell.setOlderGroupedPosition(grouped && SWDrawsOlderLook(), path.row == 0, path.row == rows - 1);
    bool editable = dataSource_ && dataSource_->canEditRowAtIndexPath(*this, path);
    if (editing_ && editable) {
        cell.setEditingStyle(tableDelegate_ ? tableDelegate_->editingStyleForRowAtIndexPath(*this, path)
                                            : UITableViewCellEditingStyleDelete);
        cell.setShouldIndentWhileEditing(!tableDelegate_ || tableDelegate_->shouldIndentWhileEditingRowAtIndexPath(*this, path));
    }
    cell.setEditing(editing_ && editable, false);
    cell.setShowsReorderControl(editing_ && canReorderRow(path));
    cell.setSelected(selected_ && *selected_ == path, false);
    // A reused cell may still show a confirmation from its earlier row; only the swiped row keeps
    // one.
    if (!(swiped_ && *swiped_ == path)) cell.setShowingDeleteConfirmation(false);
    UIView* self = this;
    cell.setEditingActions([self](UITableViewCell& c) { static_cast<UITableView*>(self)->editingControlTapped(c); },
                           [self](UITableViewCell& c) { static_cast<UITableView*>(self)->confirmDeletion(c); });
    cell.setAccessoryAction([self](UITableViewCell& c) { static_cast<UITableView*>(self)->accessoryTapped(c); });
}

// A delegate's view wins; otherwise only a titled section gets a view, and an untitled one leaves
// its height as a gap.
std::shared_ptr<UIView> UITableView::makeSectionView(long section, bool header) {
    std::shared_ptr<UIView> view;
    if (tableDelegate_)
        view = header ? tableDelegate_->viewForHeaderInSection(*this, section)
                      : tableDelegate_->viewForFooterInSection(*this, section);
    if (view) return view;
    const auto& title = header ? sections_[section].headerTitle : sections_[section].footerTitle;
    if (!title) return nullptr;
    return std::make_shared<SWTableSectionTitleView>(*title, header, style_ == UITableViewStyleGrouped,
                                                     groupedSectionInset());
}

// The layout of one pass: the scroll view's own (indicators), then what is
// on screen.
void UITableView::layoutSubviews() {
    auto self = retainSelf();
    ensureMeasured();
    CGRect visible = bounds();
    CGFloat width = contentWidth();
    if (backgroundView_) backgroundView_->setFrame(visible);
    if (olderGround_) olderGround_->setFrame(visible);
    if (tableHeaderView_) {
        CGRect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame(CGRectMake(0, 0, width, f.size.height));
    }
    if (tableFooterView_) {
        CGRect f = tableFooterView_->frame();
        // The footer goes after the last section's footer: rows ending at 900 with a 17.5 footer
        // put it at 917.5; with no sections it follows the table header.
        CGFloat top = sections_.empty() ? headerViewHeight_ : sections_.back().rowTops.back() + sections_.back().footerHeight;
        tableFooterView_->setFrame(CGRectMake(0, top, width, f.size.height));
    }
    layoutCells();
    layoutSectionViews(visible);
    layoutIndex();
    UIScrollView::layoutSubviews();
}

void UITableView::layoutCells() {
    CGRect visible = bounds();
    std::set<NSIndexPath> wanted;
    if (dataSource_)
        for (auto& path : indexPathsForRowsInRect(visible)) wanted.insert(path);
    // This value only ever grows, and it sets the pool cap in recycle.
    mostRowsShown_ = std::max(mostRowsShown_, wanted.size());
    // Cells that scrolled away wait for reuse first, so that the new rows
    // can take them.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        recycle(it->second);
        it = visible_.erase(it);
    }
    for (const auto& path : wanted) {
        auto it = visible_.find(path);
        std::shared_ptr<UITableViewCell> cell;
        bool fresh = it == visible_.end();
        if (fresh) {
            // dataSource_ is set here, because without one the wanted set is empty.
            cell = dataSource_->cellForRowAtIndexPath(*this, path);
            ++cellsRequested_;
            // A null cell is not stored, so the row is asked for again on the next pass.
            if (!cell) continue;
            visible_[path] = cell;
            // Its texts and image may have changed since its last layout.
            cell->setNeedsLayout();
        } else {
            cell = it->second;
        }
        CGRect rect = rectForRowAtIndexPath(path);
        // A row being dragged by its reorder control stays where the
        // finger holds it.
        if (!(reordering_ && *reordering_ == path)) cell->setFrame(rect);
        configureCell(*cell, path);
        // New cells, and cells taken out of the table meanwhile, are inserted and announced; cells
        // that stayed are only reframed and reconfigured.
        if (fresh || cell->superview() != this) {
            // Cells lie below the section views and the index.
            insertSubview(cell, (backgroundView_ ? 1 : 0) + (olderGround_ ? 1 : 0));
            if (tableDelegate_) tableDelegate_->willDisplayCell(*this, *cell, path);
        }
    }
}

void UITableView::layoutSectionViews(CGRect visible) {
    CGFloat width = contentWidth();
    bool plain = style_ == UITableViewStylePlain;
    auto place = [&](std::map<long, std::shared_ptr<UIView>>& views, bool header) {
        std::set<long> shown;
        for (long s = 0; s < long(sections_.size()); ++s) {
            const Section& section = sections_[s];
            CGFloat height = header ? section.headerHeight : section.footerHeight;
            if (height <= 0) continue;
            CGFloat top = header ? section.top : section.rowTops.back();
            // The footer's bottom bounds a floating header: in a section from 100 to 400, a
            // 22-high header scrolled to 250 sits at 250, and scrolled to 390 it sits at 378,
            // pushed up by the next section.
            CGFloat sectionBottom = section.rowTops.back() + section.footerHeight;
            // Plain headers stay at the top while their section shows.
            if (plain && header) top = std::min(std::max(top, visible.origin.y + contentInset().top), sectionBottom - height);
            // Views entirely outside the visible bounds are skipped, so the sweep below removes
            // them and they are made again when they return.
            if (top >= CGRectGetMaxY(visible) || top + height <= visible.origin.y) continue;
            auto it = views.find(s);
            if (it == views.end()) {
                auto view = makeSectionView(s, header);
                if (!view) continue;
                it = views.emplace(s, view).first;
            }
            it->second->setFrame(CGRectMake(0, top, width, height));
            if (it->second->superview() != this) addSubview(it->second);
            shown.insert(s);
        }
        for (auto it = views.begin(); it != views.end();) {
            if (shown.count(it->first)) {
                ++it;
                continue;
            }
            it->second->removeFromSuperview();
            it = views.erase(it);
        }
    };
    // Headers are placed after footers, so a header added in the same pass lies above a footer.
    place(footers_, false);
    place(headers_, true);
    // Plain headers float above the rows that pass under them.
    if (plain)
        for (auto& [section, view] : headers_)
            if (view->superview() == this) bringSubviewToFront(view.get());
}

void UITableView::layoutIndex() {
    if (indexTitles_.empty()) {
        if (indexView_) indexView_->removeFromSuperview();
        return;
    }
    if (!indexView_) indexView_ = std::make_shared<SWTableIndexView>(*this);
    CGRect b = bounds();
    UIEdgeInsets insets = contentInset();
    // Pinned to the right edge of the visible bounds, between the content insets, so it stays
    // still as rows scroll; its height is clamped at zero.
    indexView_->setFrame(CGRectMake(b.size.width - kSectionIndexWidth, b.origin.y + insets.top, kSectionIndexWidth,
                                    std::max(0.0, b.size.height - insets.top - insets.bottom)));
    // When another view is frontmost, such as a cell or header added in this pass, the index is
    // added again so that it comes last.
    if (subviews().back() != indexView_) addSubview(indexView_);
}
