#pragma once
// A text view that searches its own text with a regular expression, scrolls
// each match it steps to into a chosen place of the visible area and marks
// matches with coloured views behind the glyphs: the current match in the
// primary colour, the other matches on screen in the secondary colour. Only
// what is visible gets highlight views; they are refreshed while the user
// scrolls and the far ones are dropped. Matches are kept and stepped through
// by an SWRegularExpression over the searched part of the text; its ranges
// are relative to that part (cachedRange), every range the view answers is
// in text positions (UTF-16 units). Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Services/SWRegularExpression.h"
#include "UIKit/UITextView.h"

enum SWTextViewSearchDirection : int {
    SWTextViewSearchDirectionForward = 0,
    SWTextViewSearchDirectionBackward = 1,
};

// Where a match is placed when the view scrolls to it.
enum SWTextViewScrollPosition : int32_t {
    SWTextViewScrollPositionNearest = 0,  // as little scrolling as possible
    SWTextViewScrollPositionTop = 1,
    SWTextViewScrollPositionMiddle = 2,
    SWTextViewScrollPositionBottom = 3,
};

class SWTextView : public UITextView {
public:
    static constexpr NSUInteger kNoSearchIndex = std::numeric_limits<NSUInteger>::max();

    explicit SWTextView(CGRect frame = CGRectZero);
    ~SWTextView() override;

    // ---- settings
    bool circularSearch() const { return circularSearch_; }
    // Also sets the current cursor's flag.
    void setCircularSearch(bool circular);
    bool animatedSearch() const { return animatedSearch_; }
    void setAnimatedSearch(bool animated) { animatedSearch_ = animated; }
    bool highlightSearchResults() const { return highlightSearchResults_; }
    void setHighlightSearchResults(bool highlight) { highlightSearchResults_ = highlight; }
    NSUInteger maxHighlightedMatches() const { return maxHighlightedMatches_; }
    void setMaxHighlightedMatches(NSUInteger count) { maxHighlightedMatches_ = count; }
    // Negative: 0.2 x the highlight's height.
    double highlightCornerRadius() const { return highlightCornerRadius_; }
    void setHighlightCornerRadius(double radius) { highlightCornerRadius_ = radius; }
    const UIColor& primaryHighlightColor() const { return primaryHighlightColor_; }
    void setPrimaryHighlightColor(const UIColor& color) { primaryHighlightColor_ = color; }
    const UIColor& secondaryHighlightColor() const { return secondaryHighlightColor_; }
    void setSecondaryHighlightColor(const UIColor& color) { secondaryHighlightColor_ = color; }
    SWTextViewScrollPosition scrollPosition() const { return scrollPosition_; }
    void setScrollPosition(SWTextViewScrollPosition position) { scrollPosition_ = position; }
    NSRegularExpressionOptions searchOptions() const { return searchOptions_; }
    void setSearchOptions(NSRegularExpressionOptions options) { searchOptions_ = options; }
    // The part of the text that is searched; the whole text by default.
    NSRange searchRange() const { return searchRange_; }
    void setSearchRange(NSRange range) { searchRange_ = range; }
    // Seconds between highlight refreshes while the user scrolls; 0 turns
    // them off. Negative values and values below 0.1 (but above 0) are
    // ignored.
    double scrollAutoRefreshDelay() const { return scrollAutoRefreshDelay_; }
    void setScrollAutoRefreshDelay(double delay);

    // ---- searching. Each answers whether a match was found and scrolled to.
    // A literal text; none resets the search.
    bool scrollToString(const std::optional<std::string>& string,
                        SWTextViewSearchDirection direction = SWTextViewSearchDirectionForward);
    bool scrollToMatch(const std::string& pattern, SWTextViewSearchDirection direction = SWTextViewSearchDirectionForward);
    // The same after storing settings.
    bool scrollToMatch(const std::string& pattern, NSRegularExpressionOptions searchOptions);
    bool scrollToMatch(const std::string& pattern, NSRegularExpressionOptions searchOptions, NSRange range);
    bool scrollToMatch(const std::string& pattern, NSRegularExpressionOptions searchOptions, bool animated,
                       SWTextViewScrollPosition scrollPosition);
    bool scrollToMatch(const std::string& pattern, NSRegularExpressionOptions searchOptions, NSRange range,
                       bool animated, SWTextViewScrollPosition scrollPosition);
    bool scrollToString(const std::optional<std::string>& string, NSRegularExpressionOptions searchOptions);
    bool scrollToString(const std::optional<std::string>& string, NSRegularExpressionOptions searchOptions, NSRange range);
    bool scrollToString(const std::optional<std::string>& string, NSRegularExpressionOptions searchOptions,
                        bool animated, SWTextViewScrollPosition scrollPosition);
    bool scrollToString(const std::optional<std::string>& string, NSRegularExpressionOptions searchOptions,
                        NSRange range, bool animated, SWTextViewScrollPosition scrollPosition);
    // Ends the search: no cursor, no highlights.
    void resetSearch();

    // The current match: its text (none when its range no longer fits the
    // text), its range (no range without one), its index in the match list.
    std::optional<std::string> foundString() const;
    NSRange rangeOfFoundString() const;
    NSUInteger indexOfFoundString() const;
    NSUInteger numberOfMatches() const;

    // ---- scrolling and the visible text
    using UITextView::scrollRangeToVisible;
    using UIScrollView::scrollRectToVisible;
    void scrollRangeToVisible(NSRange range, bool consideringInsets) { scrollRangeToVisible(range, consideringInsets, true); }
    void scrollRangeToVisible(NSRange range, bool consideringInsets, bool animated);
    void scrollRangeToVisible(NSRange range, bool consideringInsets, bool animated, SWTextViewScrollPosition scrollPosition);
    // Places the rectangle (content coordinates) by scrollPosition; nothing
    // scrolls when it already lies in its place.
    void scrollRectToVisible(CGRect rect, bool animated, bool consideringInsets);
    void scrollRectToVisible(CGRect rect, bool animated, bool consideringInsets, SWTextViewScrollPosition scrollPosition);
    // Scrolls vertically to the offset, held within the content and insets.
    void scrollToY(CGFloat y, bool animated, bool consideringInsets);
    NSRange visibleRangeConsideringInsets(bool consideringInsets) const {
        return visibleRangeConsideringInsets(consideringInsets, nullptr, nullptr);
    }
    NSRange visibleRangeConsideringInsets(bool consideringInsets, size_t* startPosition, size_t* endPosition) const;
    CGRect visibleRectConsideringInsets(bool consideringInsets) const;
    // The scroll view's insets plus the text container's.
    UIEdgeInsets totalContentInset() const;

    // ---- state, for the search bar and for tests
    bool isSearching() const { return searching_; }
    const SWRegularExpression* regex() const { return regex_.get(); }
    NSRange cachedRange() const { return cachedRange_; }
    NSUInteger searchIndex() const { return searchIndex_; }
    bool searchVisibleRange() const { return searchVisibleRange_; }
    bool performedNewScroll() const { return performedNewScroll_; }
    bool autoRefreshRunning() const { return autoRefreshTimer_ && autoRefreshTimer_->isValid(); }
    // Highlight views by the text range they mark (ordered by location).
    struct RangeOrder {
        bool operator()(const NSRange& a, const NSRange& b) const {
            return a.location != b.location ? a.location < b.location : a.length < b.length;
        }
    };
    using HighlightMap = std::map<NSRange, std::vector<std::shared_ptr<UIView>>, RangeOrder>;
    const HighlightMap& highlightsByRange() const { return highlightsByRange_; }
    const std::vector<std::shared_ptr<UIView>>& primaryHighlights() const { return primaryHighlights_; }
    const std::vector<std::shared_ptr<UIView>>& secondaryHighlights() const { return secondaryHighlights_; }
    // Computes the highlights of the visible matches now (the scroll refresh).
    void highlightOccurrencesInMaskedVisibleRange();

    // ---- the platform text view's
    void setText(const std::string& text) override;
    void setSelectedRange(NSRange range) override;
    void setContentOffset(CGPoint offset) override;
    using UIScrollView::setContentOffset;
    void setFrame(CGRect frame) override;
    bool becomeFirstResponder() override;

private:
    bool initializeSearchWithPattern(const std::string& pattern);
    void setPrimaryHighlightAtRange(NSRange range);
    void demotePrimaryHighlights();
    void initializeSecondaryHighlights();
    void initializeHighlights();
    void removeHighlightsTooFarFromRange(NSRange visibleRange);
    std::vector<std::shared_ptr<UIView>> makeHighlightViews(NSRange range);
    void removeSecondaryView(const std::shared_ptr<UIView>& view);
    void stopAutoRefresh();
    void scrollingEnded();
    void scrollCaretToVisible();
    bool highlighting() const;
    // A one-shot call on the main run loop after the delay, replacing the
    // pending one in the slot.
    void performAfterDelay(std::shared_ptr<NSTimer>& slot, double delay, void (SWTextView::*method)());

    // settings
    bool circularSearch_ = false;
    bool animatedSearch_ = true;
    bool highlightSearchResults_ = true;
    NSUInteger maxHighlightedMatches_ = 100;
    double highlightCornerRadius_ = -1;
    UIColor primaryHighlightColor_ = UIColor::colorWithRed(150 / 255.0, 200 / 255.0, 1, 1);
    UIColor secondaryHighlightColor_ = UIColor::colorWithRed(215 / 255.0, 240 / 255.0, 1, 1);
    SWTextViewScrollPosition scrollPosition_ = SWTextViewScrollPositionNearest;
    NSRegularExpressionOptions searchOptions_ = 0;
    NSRange searchRange_{0, std::numeric_limits<NSUInteger>::max()};
    double scrollAutoRefreshDelay_ = 0.2;

    // state
    std::unique_ptr<SWRegularExpression> regex_;
    NSRange cachedRange_{0, 0};
    NSUInteger searchIndex_ = kNoSearchIndex;
    bool searching_ = false;
    bool searchVisibleRange_ = false;
    bool performedNewScroll_ = false;
    HighlightMap highlightsByRange_;
    std::vector<std::shared_ptr<UIView>> primaryHighlights_;
    std::vector<std::shared_ptr<UIView>> secondaryHighlights_;
    std::shared_ptr<NSTimer> autoRefreshTimer_;
    std::shared_ptr<NSTimer> scrollEndCall_;
    std::shared_ptr<NSTimer> clearHighlightsCall_;
    NSObserverToken textChangeObservation_;
};
