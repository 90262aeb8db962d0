/*
 * Searches the view's text with a regular-expression cursor, scrolls the current match into view
 * at a chosen position, and draws rounded highlight views behind the text container: the primary
 * colour marks the current match and the secondary colour marks the other matches near the visible
 * text. The cursor is built over cachedRange_, a UTF-16 range of the text, so its match ranges are
 * relative to that range, and rangeOfFoundString adds cachedRange_.location back. The
 * scrollToString and scrollToMatch overloads store their options, range, animation and position in
 * the view and then run one shared search path. Content-offset changes mark a new scroll, refresh
 * the highlights on a repeating timer while the user tracks, and refresh them once more 0.1 s
 * after the last change. Setting the text, text-change notifications and becoming first responder
 * while editable all drop the cursor and its highlights.
 */
#include "View/SWTextView.h"

#include <algorithm>
#include <cmath>

#include <unicode/unistr.h>

#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSString.h"

namespace {

// Timers added in this run-loop mode fire while the user is dragging or tracking the scroll view,
// when default-mode timers are held back.
constexpr const char* kTrackingRunLoopMode = "UITrackingRunLoopMode";
// How long after the last scroll the highlights are refreshed, and after a
// frame change they are cleared.
constexpr double kScrollEndDelay = 0.1;
constexpr double kFrameChangeDelay = 0.1;

// Adds length to location but stops at the largest NSUInteger rather than wrapping, so open-ended
// ranges such as (5, max) end at max.
NSUInteger saturatedEnd(NSRange range) {
    const NSUInteger largest = std::numeric_limits<NSUInteger>::max();
    return range.length > largest - range.location ? largest : range.location + range.length;
}

// Overlap of two ranges, or (0,0) when they are apart or only touch; for example (10,20) and
// (25,10) give (25,5), while (10,5) and (15,5) give (0,0).
NSRange intersection(NSRange a, NSRange b) {
    const NSUInteger start = std::max(a.location, b.location);
    const NSUInteger end = std::min(saturatedEnd(a), saturatedEnd(b));
    return end > start ? NSMakeRange(start, end - start) : NSMakeRange(0, 0);
}

// The iOS 7 and 8 text views lose the caret's place after edits and after
// the caret is moved.
bool needsCaretScrolling() {
    const double version = NSFoundationVersionNumber();
    return version >= kSWFoundationVersion_iOS_7_0 && version < kSWFoundationVersion_iOS_9_0;
}

// Whether two patterns agree, ignoring case, over the shorter one's length
// (UTF-16 units), and differ in length: the user typed or deleted at the end.
bool extendsOrShortens(const std::string& a, const std::string& b) {
    // The inputs are escaped patterns, compared in UTF-16 units; for example "ca" against "CAt"
    // gives lengths 2 and 3, lower-case prefixes "ca" equal, so true, while equal lengths always
    // give false.
    icu::UnicodeString left = icu::UnicodeString::fromUTF8(a), right = icu::UnicodeString::fromUTF8(b);
    if (left.length() == right.length()) return false;
    const int32_t shorter = std::min(left.length(), right.length());
    left.toLower();
    right.toLower();
    return left.tempSubString(0, shorter) == right.tempSubString(0, shorter);
}

// Ranges are counted in UTF-16 units, as NSString::length counts them, so both ends are converted
// to byte offsets of the UTF-8 string before cutting.
std::string substringWithRange(const std::string& text, NSRange range) {
    const size_t from = NSString::byteOffsetOfPosition(text, range.location);
    const size_t to = NSString::byteOffsetOfPosition(text, saturatedEnd(range));
    return text.substr(from, to - from);
}

}  // namespace

// Any edit makes the cursor's copy of the text stale, so the handler drops the search; on iOS 7
// and 8 it also brings the caret back on screen.
SWTextView::SWTextView(CGRect frame) : UITextView(frame) {
    textChangeObservation_ = NSNotificationCenter::defaultCenter().addObserverForName(
        UITextViewTextDidChangeNotification, this, [this](const NSNotification&) {
            resetSearch();
            if (needsCaretScrolling()) scrollCaretToVisible();
        });
}

// Each timer's block holds only a weak reference to the view; invalidating them here removes them
// from the run loop so none fires after destruction.
SWTextView::~SWTextView() {
    for (auto* timer : {&autoRefreshTimer_, &scrollEndCall_, &clearHighlightsCall_})
        if (*timer) (*timer)->invalidate();
}

bool SWTextView::highlighting() const { return highlightSearchResults_; }

// ---- settings

void SWTextView::setCircularSearch(bool circular) {
    // Also applied to the live cursor, and to every cursor built later (see
    // initializeSearchWithPattern).
    circularSearch_ = circular;
    if (regex_) regex_->setCircular(circular);
}

void SWTextView::setScrollAutoRefreshDelay(double delay) {
    // Negative delays and positive ones below 0.1 s are ignored and the old value is kept; 0 is
    // accepted and turns off the scroll-time refresh, which needs a delay above 0.
    if (delay < 0 || (delay > 0 && delay < 0.1)) return;
    scrollAutoRefreshDelay_ = delay;
}

// ---- searching

bool SWTextView::initializeSearchWithPattern(const std::string& pattern) {
    // An empty pattern clears any search and reports failure.
    if (pattern.empty()) {
        resetSearch();
        return false;
    }
    const NSUInteger length = NSString::length(text());
    // The stored search range is clipped to the text; if nothing is left and the text has any
    // length, the whole text is searched, so length 50 with searchRange_ (60,10) searches (0,50).
    NSRange range = intersection(searchRange_, NSMakeRange(0, length));
    if (range.length == 0 && length > 0) range = NSMakeRange(0, length);

    bool rebuilt = false;
    // The cursor is kept when range, options and pattern are unchanged, so its current match
    // survives and next or previous carry on from it.
    if (!regex_ || range != cachedRange_ || regex_->options() != searchOptions_ || regex_->pattern() != pattern) {
        // With the same range the previous cursor's string is reused rather than cut from the text
        // again.
        const bool sameText = regex_ && range == cachedRange_;
        std::optional<NSError> error;
        auto regex = SWRegularExpression::initWithString(sameText ? regex_->string() : substringWithRange(text(), range),
                                                         pattern, searchOptions_, &error);
        // A pattern that fails to compile ends the search and reports failure; the error is not
        // passed on.
        if (!regex) {
            resetSearch();
            return false;
        }
        regex->setCircular(circularSearch_);
        regex_ = std::move(regex);
        cachedRange_ = range;
        rebuilt = true;
    }
    // The old primary becomes secondary; after a rebuild every highlight belongs to old matches
    // and is dropped, and the next highlight pass collects them again.
    if (highlighting()) {
        demotePrimaryHighlights();
        if (rebuilt) initializeSecondaryHighlights();
    }
    return true;
}

bool SWTextView::scrollToMatch(const std::string& pattern, SWTextViewSearchDirection direction) {
    if (!initializeSearchWithPattern(pattern)) return false;
    searching_ = true;

    const NSRange locations = regex_->matchLocationsRange();
    // A pending absolute searchIndex_ counts only if, relative to cachedRange_, it lies inside the
    // span of match locations, ends included.
    const bool pendingInside = searchIndex_ != kNoSearchIndex && searchIndex_ >= cachedRange_.location &&
                               locations.location != NSNotFound &&
                               searchIndex_ - cachedRange_.location >= locations.location &&
                               searchIndex_ - cachedRange_.location <= locations.location + locations.length;
    if (pendingInside) {
        // For example cachedRange_ (100,500) and searchIndex_ 250 give index 150: forward searches
        // (150,350), backward searches (0,150); the min keeps the length from wrapping.
        const NSUInteger index = searchIndex_ - cachedRange_.location;
        if (direction == SWTextViewSearchDirectionForward)
            regex_->rangeOfFirstMatchInRange(NSMakeRange(index, cachedRange_.length - std::min(index, cachedRange_.length)));
        else
            regex_->rangeOfLastMatchInRange(NSMakeRange(0, index));
        // The pending index is used once; later searches step from the current match.
        searchIndex_ = kNoSearchIndex;
    } else if (direction == SWTextViewSearchDirectionForward) {
        regex_->rangeOfNextMatch();
    } else {
        regex_->rangeOfPreviousMatch();
    }

    const NSRange found = rangeOfFoundString();
    // A search with no match clears searching_, which stops the highlight passes.
    if (found.location == NSNotFound) {
        searching_ = false;
        return false;
    }
    // A search-made scroll must not make the top of the visible text the next starting point; only
    // a user drag sets this flag again.
    searchVisibleRange_ = false;
    // Highlights are refreshed before scrolling; the scroll's own offset changes refresh them
    // again when it ends.
    if (highlighting()) highlightOccurrencesInMaskedVisibleRange();
    scrollRangeToVisible(found, true, animatedSearch_);
    return true;
}

bool SWTextView::scrollToString(const std::optional<std::string>& string, SWTextViewSearchDirection direction) {
    // No string means no search: everything is reset.
    if (!string) {
        resetSearch();
        return false;
    }
    // The string is escaped to match literally; the stored cursor pattern is escaped too, so the
    // comparison below compares like with like.
    const std::string pattern = NSRegularExpression::escapedPatternForString(*string);
    // Typing or deleting at the end of the word being searched goes on from
    // the match on screen instead of jumping to the next one.
    if (searching_ && regex_ && extendsOrShortens(pattern, regex_->pattern())) {
        const NSRange current = rangeOfFoundString();
        if (current.location != NSNotFound) searchIndex_ = current.location;
    }
    return scrollToMatch(pattern, direction);
}

// These overloads store options, and where given the range, animation and position, in the view;
// the stored values apply to every later search until set again.
bool SWTextView::scrollToMatch(const std::string& pattern, NSRegularExpressionOptions options) {
    searchOptions_ = options;
    return scrollToMatch(pattern);
}

bool SWTextView::scrollToMatch(const std::string& pattern, NSRegularExpressionOptions options, NSRange range) {
    searchOptions_ = options;
    searchRange_ = range;
    return scrollToMatch(pattern);
}

bool SWTextView::scrollToMatch(const std::string& pattern, NSRegularExpressionOptions options, bool animated,
                               SWTextViewScrollPosition position) {
    animatedSearch_ = animated;
    scrollPosition_ = position;
    searchOptions_ = options;
    return scrollToMatch(pattern);
}

bool SWTextView::scrollToMatch(const std::string& pattern, NSRegularExpressionOptions options, NSRange range,
                               bool animated, SWTextViewScrollPosition position) {
    animatedSearch_ = animated;
    scrollPosition_ = position;
    searchOptions_ = options;
    searchRange_ = range;
    return scrollToMatch(pattern);
}

bool SWTextView::scrollToString(const std::optional<std::string>& string, NSRegularExpressionOptions options) {
    searchOptions_ = options;
    return scrollToString(string);
}

bool SWTextView::scrollToString(const std::optional<std::string>& string, NSRegularExpressionOptions options,
                                NSRange range) {
    searchOptions_ = options;
    searchRange_ = range;
    return scrollToString(string);
}

bool SWTextView::scrollToString(const std::optional<std::string>& string, NSRegularExpressionOptions options,
                                bool animated, SWTextViewScrollPosition position) {
    animatedSearch_ = animated;
    scrollPosition_ = position;
    searchOptions_ = options;
    return scrollToString(string);
}

bool SWTextView::scrollToString(const std::optional<std::string>& string, NSRegularExpressionOptions options,
                                NSRange range, bool animated, SWTextViewScrollPosition position) {
    animatedSearch_ = animated;
    scrollPosition_ = position;
    searchOptions_ = options;
    searchRange_ = range;
    return scrollToString(string);
}

// Highlights are cleared while the cursor still exists; search options, range, animation and
// position are left as they are.
void SWTextView::resetSearch() {
    initializeHighlights();
    stopAutoRefresh();
    cachedRange_ = NSMakeRange(0, 0);
    regex_.reset();
    searchIndex_ = kNoSearchIndex;
    searching_ = false;
    searchVisibleRange_ = false;
}

std::optional<std::string> SWTextView::foundString() const {
    const NSRange range = rangeOfFoundString();
    // Nothing is returned when there is no match or when the match runs past the current text's
    // length.
    if (range.location == NSNotFound || saturatedEnd(range) > NSString::length(text())) return std::nullopt;
    return substringWithRange(text(), range);
}

// Cursor ranges are relative to cachedRange_: with cachedRange_ at 100 a match at (5,3) is
// reported as (105,3).
NSRange SWTextView::rangeOfFoundString() const {
    if (!regex_) return SWRegularExpression::kNoRange;
    const NSRange current = regex_->rangeOfCurrentMatch();
    if (current.location == NSNotFound) return SWRegularExpression::kNoRange;
    return NSMakeRange(current.location + cachedRange_.location, current.length);
}

// NSNotFound without a cursor, as numberOfMatches gives 0 then.
NSUInteger SWTextView::indexOfFoundString() const { return regex_ ? regex_->indexOfCurrentMatch() : NSNotFound; }

NSUInteger SWTextView::numberOfMatches() const { return regex_ ? regex_->numberOfMatches() : 0; }

// ---- highlights

void SWTextView::highlightOccurrencesInMaskedVisibleRange() {
    // New match views are collected only after a scroll; otherwise the pass just moves the primary
    // highlight to the current match.
    if (!searching_ || !regex_) return;
    if (performedNewScroll_) {
        const NSRange visible = visibleRangeConsideringInsets(true);
        const NSRange part = intersection(visible, cachedRange_);
        bool added = false;
        if (part.length > 0) {
            // The visible part is made relative to the cursor and each match absolute again:
            // cachedRange_ (100,500) and visible (300,200) query (200,200).
            for (NSRange match : regex_->rangesOfMatchesInRange(NSMakeRange(part.location - cachedRange_.location, part.length))) {
                match.location += cachedRange_.location;
                // Ranges already highlighted keep their views, so repeated passes while scrolling
                // add only newly visible matches.
                if (highlightsByRange_.count(match)) continue;
                highlightsByRange_[match] = makeHighlightViews(match);
                added = true;
            }
        }
        // Trimming runs only when this pass added views and the count is over
        // maxHighlightedMatches_.
        if (added && highlightsByRange_.size() > maxHighlightedMatches_) removeHighlightsTooFarFromRange(visible);
        // After a user drag, the next search starts from the top of the visible text.
        if (searchVisibleRange_) searchIndex_ = visible.location;
    }
    setPrimaryHighlightAtRange(rangeOfFoundString());
}

std::vector<std::shared_ptr<UIView>> SWTextView::makeHighlightViews(NSRange range) {
    std::vector<CGRect> frames;
    // From iOS 6 the selection rectangles are used, joining touching pieces on one line: pieces at
    // x 0–10 and 10–25 with equal y and height become one 25 wide.
    if (NSFoundationVersionNumber() >= kSWFoundationVersion_iOS_6_0) {
        // Rectangles on one line that touch become one.
        for (const CGRect& rect : selectionRectsForRange(range)) {
            if (!frames.empty()) {
                CGRect& last = frames.back();
                if (last.origin.y == rect.origin.y && last.size.height == rect.size.height &&
                    CGRectGetMaxX(last) == rect.origin.x) {
                    last.size.width += rect.size.width;
                    continue;
                }
            }
            frames.push_back(rect);
        }
    } else {
        // One part per line, from each part's first rectangle.
        NSUInteger start = range.location;
        const NSUInteger end = saturatedEnd(range);
        while (start < end) {
            // The max forces progress of at least one character, so the loop ends even where no
            // line end is found past start.
            const NSUInteger lineEnd = std::max<NSUInteger>(lineEndAfterPosition(start), start + 1);
            const NSUInteger partEnd = std::min(lineEnd, end);
            frames.push_back(firstRectForRange(NSMakeRange(start, partEnd - start)));
            start = partEnd;
        }
    }
    std::vector<std::shared_ptr<UIView>> views;
    for (const CGRect& frame : frames) {
        auto view = std::make_shared<UIView>(frame);
        view->setUserInteractionEnabled(false);
        // A negative radius means 20% of the part's height, so 4 points for a 20-point-high part.
        view->layer()->setCornerRadius(highlightCornerRadius_ < 0 ? 0.2 * frame.size.height : highlightCornerRadius_);
        view->setBackgroundColor(secondaryHighlightColor_);
        // Placed below the text container so the text draws over the highlight; every new view
        // starts secondary.
        insertSubviewBelow(view, textContainerView());
        secondaryHighlights_.push_back(view);
        views.push_back(std::move(view));
    }
    return views;
}

// Demoted views stay on screen and in highlightsByRange_; only their colour and list change.
void SWTextView::demotePrimaryHighlights() {
    for (auto& view : primaryHighlights_) {
        view->setBackgroundColor(secondaryHighlightColor_);
        secondaryHighlights_.push_back(std::move(view));
    }
    primaryHighlights_.clear();
}

void SWTextView::setPrimaryHighlightAtRange(NSRange range) {
    demotePrimaryHighlights();
    // The range must equal a stored key exactly; if the current match has no views yet, no primary
    // highlight is shown.
    auto entry = highlightsByRange_.find(range);
    if (entry == highlightsByRange_.end()) return;
    for (const auto& view : entry->second) {
        view->setBackgroundColor(primaryHighlightColor_);
        std::erase(secondaryHighlights_, view);
        primaryHighlights_.push_back(view);
    }
}

void SWTextView::removeSecondaryView(const std::shared_ptr<UIView>& view) {
    view->removeFromSuperview();
    std::erase(secondaryHighlights_, view);
}

// Only secondary views leave the screen; when a primary exists its entry is kept so its views stay
// known. Setting performedNewScroll_ makes the next pass collect matches again without scrolling.
void SWTextView::initializeSecondaryHighlights() {
    for (const auto& view : secondaryHighlights_) view->removeFromSuperview();
    secondaryHighlights_.clear();
    if (!primaryHighlights_.empty()) {
        const NSRange current = rangeOfFoundString();
        std::erase_if(highlightsByRange_, [&](const auto& entry) { return entry.first != current; });
    } else {
        highlightsByRange_.clear();
    }
    performedNewScroll_ = true;
}

void SWTextView::initializeHighlights() {
    demotePrimaryHighlights();
    initializeSecondaryHighlights();
}

// Visible (1000,300) keeps matches starting from 700 through 1600; the current match is always
// kept, and the 3× length stops at the largest value.
void SWTextView::removeHighlightsTooFarFromRange(NSRange visibleRange) {
    // Keep one visible length before the visible text and one after it.
    const NSUInteger length = visibleRange.length;
    const NSUInteger start = visibleRange.location > length ? visibleRange.location - length : 0;
    const NSUInteger largest = std::numeric_limits<NSUInteger>::max();
    const NSUInteger end = saturatedEnd(NSMakeRange(start, length > largest / 3 ? largest : 3 * length));
    const NSUInteger current = rangeOfFoundString().location;
    for (auto entry = highlightsByRange_.begin(); entry != highlightsByRange_.end();) {
        const NSUInteger location = entry->first.location;
        if ((location < start || location > end) && location != current) {
            for (const auto& view : entry->second) removeSecondaryView(view);
            entry = highlightsByRange_.erase(entry);
        } else {
            ++entry;
        }
    }
}

// ---- scrolling

UIEdgeInsets SWTextView::totalContentInset() const {
    // The distance from the bounds to the text: scroll-view inset plus text container inset, side
    // by side.
    UIEdgeInsets insets = contentInset();
    const UIEdgeInsets text = textContainerInset();
    return {insets.top + text.top, insets.left + text.left, insets.bottom + text.bottom, insets.right + text.right};
}

CGRect SWTextView::visibleRectConsideringInsets(bool consideringInsets) const {
    return consideringInsets ? UIEdgeInsetsInsetRect(bounds(), totalContentInset()) : bounds();
}

NSRange SWTextView::visibleRangeConsideringInsets(bool consideringInsets, size_t* startPosition,
                                                  size_t* endPosition) const {
    const CGRect rect = visibleRectConsideringInsets(consideringInsets);
    // The range runs from the character at the rect's top-left to the end of the one at its
    // bottom-right; the max keeps its length from going negative.
    const NSRange first = characterRangeAtPoint(rect.origin);
    const NSRange last = characterRangeAtPoint({CGRectGetMaxX(rect), CGRectGetMaxY(rect)});
    const NSUInteger end = std::max(first.location, saturatedEnd(last));
    if (startPosition) *startPosition = first.location;
    if (endPosition) *endPosition = end;
    return NSMakeRange(first.location, end - first.location);
}

void SWTextView::scrollRangeToVisible(NSRange range, bool consideringInsets, bool animated) {
    // Before iOS 5 the platform's own scrolling is used, ignoring insets, animation and position.
    if (NSFoundationVersionNumber() < kSWFoundationVersion_iOS_5_0) return UITextView::scrollRangeToVisible(range);
    // Layout comes first so the rectangle reflects the current text; only the range's first
    // rectangle is used, so a match over several lines scrolls to its first line.
    layoutIfNeeded();
    scrollRectToVisible(firstRectForRange(range), animated, consideringInsets);
}

void SWTextView::scrollRangeToVisible(NSRange range, bool consideringInsets, bool animated,
                                      SWTextViewScrollPosition position) {
    // The position is stored and used by later scrolls too.
    scrollPosition_ = position;
    scrollRangeToVisible(range, consideringInsets, animated);
}

void SWTextView::scrollRectToVisible(CGRect rect, bool animated, bool consideringInsets,
                                     SWTextViewScrollPosition position) {
    scrollPosition_ = position;
    scrollRectToVisible(rect, animated, consideringInsets);
}

// Bounds are in content coordinates, so the band is too; if the rect already lies inside the band,
// nothing scrolls.
void SWTextView::scrollRectToVisible(CGRect rect, bool animated, bool consideringInsets) {
    const CGRect visible = visibleRectConsideringInsets(consideringInsets);
    const CGFloat top = consideringInsets ? totalContentInset().top : 0;
    const CGFloat y = rect.origin.y, h = rect.size.height;
    const CGFloat vy = visible.origin.y, H = visible.size.height;
    CGFloat target = 0, bandY = 0, bandHeight = 1.5 * h;
    switch (scrollPosition_) {
        case SWTextViewScrollPositionTop:
            target = y - top;
            bandY = vy;
            break;
        case SWTextViewScrollPositionMiddle:
            // Visible height 400 and a 20-point rect at y 1000 with no inset give target 810; the
            // band is 30 high starting at 185, so a rect outside it is centred.
            target = y - top - (H - h) / 2;
            bandY = vy + (H - bandHeight) / 2;
            break;
        case SWTextViewScrollPositionBottom:
            target = y - top - (H - h);
            bandY = vy + H - bandHeight;
            break;
        default:
            // Nearest: a rect above the visible text goes to the top, one below it to the bottom,
            // and the whole visible rect is the band.
            target = y < vy ? y - top : y - top - (H - h);
            bandY = vy;
            bandHeight = H;
            break;
    }
    if (y >= bandY && y + h <= bandY + bandHeight) return;
    scrollToY(target, animated, consideringInsets);
}

void SWTextView::scrollToY(CGFloat y, bool animated, bool consideringInsets) {
    const UIEdgeInsets insets = contentInset();
    const CGFloat lowest = consideringInsets ? -insets.top : 0;
    const CGFloat highest = std::max<CGFloat>(contentSize().height - bounds().size.height, 0) +
                            (consideringInsets ? insets.bottom : 0);
    // The offset is clamped between minus the top inset and the scrollable height plus the bottom
    // inset; the max keeps the bounds ordered when the content is shorter than the view.
    setContentOffset({contentOffset().x, std::clamp(y, lowest, std::max(lowest, highest))}, animated);
}

// ---- the platform text view's

void SWTextView::setContentOffset(CGPoint offset) {
    UITextView::setContentOffset(offset);
    // Without highlighting, an offset change starts no timers.
    if (!highlighting()) return;
    performedNewScroll_ = true;
    if (!searchVisibleRange_) {
        const UIPanGestureRecognizer* pan = panGestureRecognizer();
        // Once set by a drag, the flag stays until a search or reset clears it.
        searchVisibleRange_ = isDragging() || (pan && pan->velocityInView(this).y != 0);
    }
    if (scrollAutoRefreshDelay_ > 0 && searching_ && !autoRefreshRunning()) {
        std::weak_ptr<UIResponder> weak = weak_from_this();
        // Only one repeating refresh timer runs; it holds a weak reference, so it neither keeps
        // the view alive nor calls into a destroyed one.
        autoRefreshTimer_ = NSTimer::timerWithTimeInterval(scrollAutoRefreshDelay_, true, [weak](NSTimer&) {
            if (auto view = std::static_pointer_cast<SWTextView>(weak.lock()))
                view->highlightOccurrencesInMaskedVisibleRange();
        });
        NSRunLoop::mainRunLoop().addTimer(autoRefreshTimer_, kTrackingRunLoopMode);
    }
    // Restarted on every offset change, so it fires 0.1 s after the last one.
    performAfterDelay(scrollEndCall_, kScrollEndDelay, &SWTextView::scrollingEnded);
}

void SWTextView::scrollingEnded() {
    // The final pass runs before performedNewScroll_ is cleared, or it would collect nothing.
    highlightOccurrencesInMaskedVisibleRange();
    stopAutoRefresh();
    performedNewScroll_ = false;
}

void SWTextView::stopAutoRefresh() {
    if (autoRefreshTimer_) autoRefreshTimer_->invalidate();
    autoRefreshTimer_.reset();
}

// Invalidating the timer already in the slot turns repeated calls into one call after the last.
void SWTextView::performAfterDelay(std::shared_ptr<NSTimer>& slot, double delay, void (SWTextView::*method)()) {
    if (slot) slot->invalidate();
    std::weak_ptr<UIResponder> weak = weak_from_this();
    slot = NSTimer::timerWithTimeInterval(delay, false, [weak, method](NSTimer&) {
        if (auto view = std::static_pointer_cast<SWTextView>(weak.lock())) ((*view).*method)();
    });
    NSRunLoop::mainRunLoop().addTimer(slot, NSDefaultRunLoopMode);
}

void SWTextView::setFrame(CGRect frame) {
    // Highlight frames were computed for the old layout, so they are cleared 0.1 s after the last
    // frame change, and only when any exist.
    if (!highlightsByRange_.empty() || !primaryHighlights_.empty() || !secondaryHighlights_.empty())
        performAfterDelay(clearHighlightsCall_, kFrameChangeDelay, &SWTextView::initializeHighlights);
    UITextView::setFrame(frame);
}

void SWTextView::setText(const std::string& text) {
    // The cursor holds the old text: its matches would point into the new
    // one at the wrong places.
    resetSearch();
    UITextView::setText(text);
}

void SWTextView::setSelectedRange(NSRange range) {
    UITextView::setSelectedRange(range);
    // Only a bare caret is scrolled into view, and only on iOS 7 and 8.
    if (range.length == 0 && needsCaretScrolling()) scrollCaretToVisible();
}

void SWTextView::scrollCaretToVisible() {
    // The caret scrolls by the nearest edge, without animation; the saved position is restored
    // afterwards so later searches keep their setting.
    const SWTextViewScrollPosition saved = scrollPosition_;
    scrollPosition_ = SWTextViewScrollPositionNearest;
    scrollRectToVisible(caretRectForPosition(saturatedEnd(selectedRange())), false, true);
    scrollPosition_ = saved;
}

bool SWTextView::becomeFirstResponder() {
    // Starting to edit drops the search and its highlights; a view that cannot be edited keeps
    // them.
    if (isEditable()) resetSearch();
    return UITextView::becomeFirstResponder();
}
