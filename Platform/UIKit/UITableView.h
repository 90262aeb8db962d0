#pragma once
// Table views: a scrolling list of rows in sections, plain (headers stick
// to the top while their section shows) or grouped (sections apart on a
// grey ground, their titles above and below them). The data source says
// how many sections and rows there are and makes each row's cell; the
// delegate sizes rows, headers and footers and hears about selection and
// editing. Only the cells on screen exist as views; cells that scroll away
// wait for reuse under their identifier.
//
// Rows change through reloadData, or inside beginUpdates/endUpdates by
// inserts, deletes and reloads, which the table checks against the data
// source's new counts (a mismatch is a programming error, raised as the
// platform raises it). Editing: swipe a row to the left for its delete
// button, or turn on edit mode for the editing controls; confirming asks
// the data source to commit the deletion. A section index down the right
// edge jumps to the section the data source names for a title.
//
// The data source and delegate are not owned: their owner clears them
// before going away. Main thread only. Concerns: UITableView.cpp (model,
// geometry, reloads and updates), UITableView+Layout.cpp (cells, headers,
// index, drawing), UITableView+Interaction.cpp (selection, scrolling to
// rows, swipes and editing).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UIKit/UIScrollView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITapGestureRecognizer.h"

class NSTimer;
class UITableView;

// A row's place: section and row.
struct NSIndexPath {
    long section = 0;
    long row = 0;
    static NSIndexPath indexPathForRow(long row, long section) { return {section, row}; }
    auto operator<=>(const NSIndexPath&) const = default;
};

enum UITableViewStyle : int {
    UITableViewStylePlain = 0,
    UITableViewStyleGrouped = 1,
};

enum UITableViewScrollPosition : int {
    UITableViewScrollPositionNone = 0,
    UITableViewScrollPositionTop = 1,
    UITableViewScrollPositionMiddle = 2,
    UITableViewScrollPositionBottom = 3,
};

enum UITableViewRowAnimation : int {
    UITableViewRowAnimationFade = 0,
    UITableViewRowAnimationRight = 1,
    UITableViewRowAnimationLeft = 2,
    UITableViewRowAnimationTop = 3,
    UITableViewRowAnimationBottom = 4,
    UITableViewRowAnimationNone = 5,
    UITableViewRowAnimationMiddle = 6,
    UITableViewRowAnimationAutomatic = 100,
};

enum UITableViewCellSeparatorStyle : int {
    UITableViewCellSeparatorStyleNone = 0,
    UITableViewCellSeparatorStyleSingleLine = 1,
};

// What the table answers when asked for a height it should work out.
inline constexpr CGFloat UITableViewAutomaticDimension = -1;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfRowsInSection(UITableView& tableView, long section) = 0;
    virtual std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) = 0;
    virtual long numberOfSectionsInTableView(UITableView& tableView) { return 1; }
    virtual std::optional<std::string> titleForHeaderInSection(UITableView& tableView, long section) { return std::nullopt; }
    virtual std::optional<std::string> titleForFooterInSection(UITableView& tableView, long section) { return std::nullopt; }
    virtual bool canEditRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) { return true; }
    virtual void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style, const NSIndexPath& indexPath) {}
    // No titles (the default): no section index.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(UITableView& tableView) { return {}; }
    // The section a title of the index jumps to; below 0: none (the data
    // source scrolled itself).
    virtual long sectionForSectionIndexTitle(UITableView& tableView, const std::string& title, long index) { return index; }
    // Whether the data source answers commitEditingStyle (swipes and edit
    // mode delete only then).
    virtual bool respondsToCommitEditingStyle() const { return true; }
    // Moving rows in edit mode: a row shows its reorder control while the
    // data source answers moveRowAtIndexPath and lets that row move. The
    // move is the data source's to make in its model; the table then shows
    // the rows again.
    virtual bool canMoveRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) { return true; }
    virtual void moveRowAtIndexPath(UITableView& tableView, const NSIndexPath& sourceIndexPath,
                                    const NSIndexPath& destinationIndexPath) {}
    virtual bool respondsToMoveRowAtIndexPath() const { return false; }
};

class UITableViewDelegate : public UIScrollViewDelegate {
public:
    // Heights: UITableViewAutomaticDimension (the default) takes the
    // table's own.
    virtual CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
        return UITableViewAutomaticDimension;
    }
    virtual CGFloat heightForHeaderInSection(UITableView& tableView, long section) { return UITableViewAutomaticDimension; }
    virtual CGFloat heightForFooterInSection(UITableView& tableView, long section) { return UITableViewAutomaticDimension; }
    virtual std::shared_ptr<UIView> viewForHeaderInSection(UITableView& tableView, long section) { return nullptr; }
    virtual std::shared_ptr<UIView> viewForFooterInSection(UITableView& tableView, long section) { return nullptr; }
    virtual void willDisplayCell(UITableView& tableView, UITableViewCell& cell, const NSIndexPath& indexPath) {}
    // Selection: the path to select instead (nullopt: none).
    virtual std::optional<NSIndexPath> willSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {}
    virtual void didDeselectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {}
    virtual bool shouldHighlightRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) { return true; }
    virtual void accessoryButtonTappedForRowWithIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {}
    // Editing.
    virtual UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
        return UITableViewCellEditingStyleDelete;
    }
    virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView& tableView,
                                                                          const NSIndexPath& indexPath) {
        return "Delete";
    }
    virtual bool shouldIndentWhileEditingRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
        return true;
    }
    virtual void willBeginEditingRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {}
    virtual void didEndEditingRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {}
    // Where a row being moved would land at the proposed place; the
    // proposed place itself by default.
    virtual NSIndexPath targetIndexPathForMoveFromRowAtIndexPath(UITableView& tableView, const NSIndexPath& sourceIndexPath,
                                                                 const NSIndexPath& proposedDestinationIndexPath) {
        return proposedDestinationIndexPath;
    }
};

class UITableView : public UIScrollView {
public:
    UITableView(CGRect frame, UITableViewStyle style);
    explicit UITableView(CGRect frame = CGRectZero) : UITableView(frame, UITableViewStylePlain) {}
    ~UITableView() override;

    UITableViewStyle style() const { return style_; }
    UITableViewDataSource* dataSource() const { return dataSource_; }
    void setDataSource(UITableViewDataSource* dataSource);
    UITableViewDelegate* tableDelegate() const { return tableDelegate_; }
    // Also the scroll view's delegate.
    void setDelegate(UITableViewDelegate* delegate);
    void setDelegate(UIScrollViewDelegate* delegate) override;

    // ---- data and geometry (UITableView.cpp)
    void reloadData();
    long numberOfSections();
    long numberOfRowsInSection(long section);
    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height);
    CGFloat sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(CGFloat height);
    CGFloat sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(CGFloat height);
    CGFloat estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(CGFloat height) { estimatedRowHeight_ = height; }
    CGRect rectForSection(long section);
    CGRect rectForHeaderInSection(long section);
    CGRect rectForFooterInSection(long section);
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    std::optional<NSIndexPath> indexPathForCell(const UITableViewCell* cell) const;
    std::vector<NSIndexPath> indexPathsForRowsInRect(CGRect rect);
    // Updates: inserts, deletes and reloads between the two calls are
    // checked and applied together at endUpdates; outside them, at once.
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
    void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
    void reloadRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
    void insertSections(const std::set<long>& sections, UITableViewRowAnimation animation);
    void deleteSections(const std::set<long>& sections, UITableViewRowAnimation animation);
    void reloadSections(const std::set<long>& sections, UITableViewRowAnimation animation);
    // The platform's private call that makes the table take a new height
    // of its header view.
    static bool respondsToTableHeaderHeightDidChange() { return true; }
    void tableHeaderHeightDidChangeToHeight(CGFloat height);

    // ---- cells, headers, index (UITableView+Layout.cpp)
    // A cell waiting for reuse under the identifier (prepared), or nullptr.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The cell on screen at the path, or nullptr.
    UITableViewCell* cellForRowAtIndexPath(const NSIndexPath& indexPath) const;
    std::vector<UITableViewCell*> visibleCells() const;
    // How many cells the table has asked its data source for since it was
    // made: a table's work, which tests read whatever the machine's load.
    size_t cellsRequested() const { return cellsRequested_; }
    std::vector<NSIndexPath> indexPathsForVisibleRows() const;
    // The header or footer view on screen for the section, or nullptr.
    UIView* headerViewForSection(long section) const;
    UIView* footerViewForSection(long section) const;
    const std::shared_ptr<UIView>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    void setBackgroundColor(std::optional<UIColor> color) override;
    // How far the older grouped sections stand in from each side (10 points,
    // 45 on a tablet; 0 for plain tables and from iOS 7): their rows, and
    // the points that hit them, lie inside.
    CGFloat groupedSectionInset() const;
    // How far they stand in from the right: as from the left, and further
    // by the section index's strip when the table shows one, so that the
    // index letters stand beside the sections, not on their border.
    CGFloat groupedSectionRightInset() const;
    // The width of the section index's strip along the right edge.
    static constexpr CGFloat kSectionIndexWidth = 15;
    UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style);
    const UIColor& separatorColor() const { return separatorColor_; }
    // Nothing restores the platform's own grey.
    void setSeparatorColor(std::optional<UIColor> color);
    UIEdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(UIEdgeInsets insets);
    bool cellLayoutMarginsFollowReadableWidth() const { return followReadableWidth_; }
    void setCellLayoutMarginsFollowReadableWidth(bool value) { followReadableWidth_ = value; }
    // The section index's colours (nullopt: the tint, and clear).
    const std::optional<UIColor>& sectionIndexColor() const { return indexColor_; }
    void setSectionIndexColor(std::optional<UIColor> color);
    const std::optional<UIColor>& sectionIndexBackgroundColor() const { return indexBackgroundColor_; }
    void setSectionIndexBackgroundColor(std::optional<UIColor> color);
    const std::optional<UIColor>& sectionIndexTrackingBackgroundColor() const { return indexTrackingColor_; }
    void setSectionIndexTrackingBackgroundColor(std::optional<UIColor> color);
    // The index's titles as shown (empty: no index) and its view.
    const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }
    UIView* sectionIndexView() const;
    // Asks the data source for the index's titles again and shows them,
    // without measuring the rows again.
    void reloadSectionIndexTitles();
    // A touch on the index at the title's position: asks the data source
    // and scrolls to the section it names.
    void selectSectionIndexTitle(long index);

    // ---- selection, scrolling, editing (UITableView+Interaction.cpp)
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
    std::optional<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
    // Selects without telling the delegate, then scrolls as asked.
    void selectRowAtIndexPath(std::optional<NSIndexPath> indexPath, bool animated, UITableViewScrollPosition position);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
    void scrollToRowAtIndexPath(const NSIndexPath& indexPath, UITableViewScrollPosition position, bool animated);
    // A tap on the row, as the user makes it: highlight, the delegate's
    // will-select, deselection of the previous row, selection, did-select.
    void tapRowAtIndexPath(const NSIndexPath& indexPath);
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditing(editing, false); }
    void setEditing(bool editing, bool animated);
    // Shows the row's delete button, as a swipe to the left does (nothing
    // when the row cannot be deleted); hides any other.
    bool swipeToDeleteRowAtIndexPath(const NSIndexPath& indexPath);
    // The row showing its delete button, if any.
    std::optional<NSIndexPath> indexPathForSwipedRow() const { return swiped_; }
    void hideDeleteConfirmation();
    // What letting go of a row's reorder control over the proposed place
    // does: the delegate names the target, the data source moves the row
    // there (nothing when it stays where it was) and the table shows the
    // rows again. False when the row cannot be moved (not in edit mode, no
    // mover, a row that does not move, a path out of range).
    bool moveRowByReordering(const NSIndexPath& sourceIndexPath, const NSIndexPath& proposedIndexPath);
    // The row whose reorder control is being dragged, if any.
    std::optional<NSIndexPath> indexPathForReorderingRow() const { return reordering_; }

    // Touches highlight the row a finger is on once the finger has stayed
    // a moment (kRowHighlightDelay); a drag that scrolls, or the finger
    // lifting, takes the highlight away (a tap selects the row meanwhile).
    static constexpr double kRowHighlightDelay = 0.1;
    void touchesBegan(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesMoved(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesEnded(const std::set<UITouch*>& touches, UIEvent* event) override;
    void touchesCancelled(const std::set<UITouch*>& touches, UIEvent* event) override;

    void setFrame(CGRect frame) override;
    // Scrolling shows other rows: the table lays out again.
    using UIScrollView::setContentOffset;
    void setContentOffset(CGPoint offset) override;
    void layoutSubviews() override;
    std::string accessibilityLabel() const override { return {}; }

protected:
    void handlePan(UIPanGestureRecognizer& pan) override;

private:
    friend struct SWTableLayout;
    // One section's measured geometry, in content coordinates.
    struct Section {
        CGFloat top = 0;            // the header's top
        CGFloat headerHeight = 0;
        CGFloat footerHeight = 0;
        std::vector<CGFloat> rowTops;  // each row's top; one more entry: the footer's top
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
    };
    void measure();
    void ensureMeasured();
    void applyUpdates();
    void recycle(const std::shared_ptr<UITableViewCell>& cell);
    void layoutCells();
    void layoutSectionViews(CGRect visible);
    void layoutIndex();
    void configureCell(UITableViewCell& cell, const NSIndexPath& indexPath);
    std::shared_ptr<UIView> makeSectionView(long section, bool header);
    void handleTap(UITapGestureRecognizer& tap);
    // The row a touch at the point would highlight, if any.
    std::optional<NSIndexPath> highlightableRowAtPoint(CGPoint point);
    void unhighlightTouchedRow();
    void confirmDeletion(UITableViewCell& cell);
    void editingControlTapped(UITableViewCell& cell);
    void accessoryTapped(UITableViewCell& cell);
    bool canReorderRow(const NSIndexPath& indexPath);
    // The place a row dragged to the point (in the table's coordinates)
    // is proposed for: the row under it, or the start or end of the
    // section it is over (the end of another section is one past its last
    // row, as dropping there adds to it).
    std::optional<NSIndexPath> proposedIndexPathForReorderAtPoint(CGPoint point, const NSIndexPath& source);
    CGFloat contentWidth() const;

    UITableViewStyle style_;
    UITableViewDataSource* dataSource_ = nullptr;
    UITableViewDelegate* tableDelegate_ = nullptr;
    CGFloat rowHeight_ = 44;
    CGFloat sectionHeaderHeight_;
    CGFloat sectionFooterHeight_;
    CGFloat estimatedRowHeight_ = 0;
    bool measured_ = false;
    std::vector<Section> sections_;
    CGFloat headerViewHeight_ = 0;
    // Pending updates between beginUpdates and endUpdates.
    int updateDepth_ = 0;
    struct Updates {
        std::set<NSIndexPath> insertedRows, deletedRows, reloadedRows;
        std::set<long> insertedSections, deletedSections, reloadedSections;
        bool any() const;
    } updates_;
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visible_;
    std::map<std::string, std::vector<std::shared_ptr<UITableViewCell>>> reusable_;
    // The most rows the table has shown at once: the cells kept for reuse.
    size_t mostRowsShown_ = 0;
    size_t cellsRequested_ = 0;
    std::map<long, std::shared_ptr<UIView>> headers_;
    std::map<long, std::shared_ptr<UIView>> footers_;
    std::shared_ptr<UIView> tableHeaderView_;
    std::shared_ptr<UIView> tableFooterView_;
    std::shared_ptr<UIView> backgroundView_;
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyleSingleLine;
    // The older systems drew their separators across the whole row, a
    // light grey on plain tables and a darker one between grouped rows.
    UIColor defaultSeparatorColor() const;
    UIColor separatorColor_{0.78, 0.78, 0.8, 1};
    UIEdgeInsets separatorInset_{0, 15, 0, 0};
    // The older grouped tables' striped ground, behind everything until a
    // background colour or view of the caller's replaces it.
    std::shared_ptr<UIView> olderGround_;
    bool followReadableWidth_ = false;
    std::optional<UIColor> indexColor_;
    std::optional<UIColor> indexBackgroundColor_;
    std::optional<UIColor> indexTrackingColor_;
    std::vector<std::string> indexTitles_;
    std::shared_ptr<UIView> indexView_;
    bool allowsSelection_ = true;
    bool allowsSelectionDuringEditing_ = false;
    std::optional<NSIndexPath> selected_;
    bool editing_ = false;
    std::optional<NSIndexPath> swiped_;
    bool swipeTracking_ = false;
    bool swipeDecided_ = false;
    CGPoint swipeStart_{};
    std::optional<NSIndexPath> reordering_;
    CGRect reorderingFrame_{};
    // The row a finger came down on, and whether it shows highlighted yet
    // (the timer waits to highlight it).
    std::optional<NSIndexPath> touchedRow_;
    bool rowHighlighted_ = false;
    std::shared_ptr<NSTimer> highlightTimer_;
    std::shared_ptr<UITapGestureRecognizer> tap_;
    UIActionToken tapToken_;
};
