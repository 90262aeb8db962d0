/*
 * Wraps a compiled pattern and the complete, ordered list of its match ranges in one text, taken
 * once by initWithString. Cursor moves and range queries are then answered from that list without
 * searching again. Every cursor move goes through setIndexOfCurrentMatch, which turns any index
 * outside the list into no current match, so rangeOfCurrentMatch gives no range. Range queries
 * binary-search the list and rely on the matches being sorted and not overlapping.
 */
#include "Services/SWRegularExpression.h"

#include <algorithm>
#include <limits>

namespace {

// The end of a range, held at the largest position instead of wrapping: a
// range "from here to the end" is often written with the largest length.
NSUInteger saturatedEnd(NSRange range) {
    const NSUInteger largest = std::numeric_limits<NSUInteger>::max();
    // For location 10 and the largest length, largest - 10 is smaller than the length, so the end
    // is the largest value.
    return range.length > largest - range.location ? largest : range.location + range.length;
}

}  // namespace

std::unique_ptr<SWRegularExpression> SWRegularExpression::initWithString(const std::optional<std::string>& string,
                                                                         const std::string& pattern,
                                                                         NSRegularExpressionOptions options,
                                                                         std::optional<NSError>* error,
                                                                         double timeLimit) {
    auto regex = NSRegularExpression::regularExpressionWithPattern(pattern, options, error);
    // A compile failure or a search failure leaves its detail in *error and builds no object.
    if (!regex) return nullptr;
    std::string text = string.value_or(std::string());
    auto matches = regex->matchRangesInString(text, timeLimit, error);
    if (!matches) return nullptr;
    return std::unique_ptr<SWRegularExpression>(
        new SWRegularExpression(std::move(text), std::move(regex), std::move(*matches)));
}

SWRegularExpression::SWRegularExpression(std::string string, std::unique_ptr<NSRegularExpression> regex,
                                         std::vector<NSRange> matches)
    : string_(std::move(string)), regex_(std::move(regex)), matches_(std::move(matches)) {
    if (!matches_.empty()) {
        const NSUInteger first = matches_.front().location;
        // Matches at 3, 9 and 20 give {3, 17}: the length runs to the last match's start, not to
        // its end.
        matchLocationsRange_ = NSMakeRange(first, matches_.back().location - first);
    }
}

void SWRegularExpression::setIndexOfCurrentMatch(NSUInteger index) {
    // Any index past the end, NSNotFound included, clears the cursor instead of being clamped.
    current_ = index < matches_.size() ? index : NSNotFound;
}

NSRange SWRegularExpression::rangeOfMatchAtIndex(NSUInteger index) {
    setIndexOfCurrentMatch(index);
    return rangeOfCurrentMatch();
}

NSRange SWRegularExpression::rangeOfCurrentMatch() const {
    return current_ < matches_.size() ? matches_[current_] : kNoRange;
}

NSRange SWRegularExpression::rangeOfLastMatch() {
    return rangeOfMatchAtIndex(matches_.empty() ? NSNotFound : matches_.size() - 1);
}

NSRange SWRegularExpression::rangeOfNextMatch() {
    // Without a current match, next starts over at the first match; on an empty list that yields
    // no range.
    if (current_ >= matches_.size()) return rangeOfFirstMatch();
    if (current_ + 1 < matches_.size()) return rangeOfMatchAtIndex(current_ + 1);
    // From the last match the cursor wraps to the first only when circular; otherwise it is
    // cleared.
    return circular_ ? rangeOfFirstMatch() : rangeOfMatchAtIndex(NSNotFound);
}

NSRange SWRegularExpression::rangeOfPreviousMatch() {
    if (current_ >= matches_.size()) return rangeOfLastMatch();
    if (current_ > 0) return rangeOfMatchAtIndex(current_ - 1);
    return circular_ ? rangeOfLastMatch() : rangeOfMatchAtIndex(NSNotFound);
}

NSUInteger SWRegularExpression::indexOfFirstMatchInRange(NSRange range) const {
    // Ordered by location, then length: the insertion place of an empty
    // range at the start is the first match starting at or after it.
    const auto first = std::lower_bound(matches_.begin(), matches_.end(), NSMakeRange(range.location, 0),
                                        [](const NSRange& a, const NSRange& b) {
                                            return a.location != b.location ? a.location < b.location
                                                                             : a.length < b.length;
                                        });
    // Take matches {2,3}, {7,2}, {12,4} and range {5,6}, which ends at 11. The search lands on
    // {7,2}, which ends at 9, so index 1 is answered. With range {5,3} (end 8) that match sticks
    // out and nothing is found.
    if (first == matches_.end() || saturatedEnd(*first) > saturatedEnd(range)) return NSNotFound;
    return static_cast<NSUInteger>(first - matches_.begin());
}

NSRange SWRegularExpression::indexRangeOfMatchesInRange(NSRange range) const {
    const NSUInteger first = indexOfFirstMatchInRange(range);
    if (first == NSNotFound) return kNoRange;
    const NSUInteger end = saturatedEnd(range);
    // Matches never overlap, so their ends rise with their locations: the
    // run of matches inside the range ends where the first one sticks out.
    const auto begin = matches_.begin() + static_cast<std::ptrdiff_t>(first);
    // Continuing that example from index 1: {7,2} ends within 11 but {12,4} ends at 16, so the run
    // is {1, 1}.
    const auto past = std::partition_point(begin, matches_.end(),
                                           [&](const NSRange& match) { return saturatedEnd(match) <= end; });
    return NSMakeRange(first, static_cast<NSUInteger>(past - begin));
}

NSUInteger SWRegularExpression::indexOfLastMatchInRange(NSRange range) const {
    const NSRange indexes = indexRangeOfMatchesInRange(range);
    // The run always holds at least its first match, so location + length - 1 is its last index.
    return indexes.location == NSNotFound ? NSNotFound : indexes.location + indexes.length - 1;
}

std::vector<NSRange> SWRegularExpression::rangesOfMatchesInRange(NSRange range) const {
    const NSRange indexes = indexRangeOfMatchesInRange(range);
    // A range holding no match gives an empty vector.
    if (indexes.location == NSNotFound) return {};
    return std::vector<NSRange>(matches_.begin() + static_cast<std::ptrdiff_t>(indexes.location),
                                matches_.begin() + static_cast<std::ptrdiff_t>(indexes.location + indexes.length));
}
