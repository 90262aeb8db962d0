#pragma once
// One compiled regular expression bound to one text, with a cursor on the
// current match. All matches are found once, when the object is made, and
// kept in order; every move answers the range of the match it moved to, or
// no range ({NSNotFound, 0}) and no current match when there is none. The
// cursor never steps past either end by arithmetic: before the first or past
// the last match there is simply no match, unless the cursor is circular.
// Ranges count UTF-16 units of the text. Used on the main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSRegularExpression.h"

class SWRegularExpression {
public:
    static constexpr NSRange kNoRange{NSNotFound, 0};

    // nullptr, with the platform's error, when the pattern does not compile
    // or when finding its matches takes longer than timeLimit seconds (a
    // pattern that backtracks without end is refused like an invalid one).
    // No string searches the empty string.
    static std::unique_ptr<SWRegularExpression> initWithString(
        const std::optional<std::string>& string, const std::string& pattern, NSRegularExpressionOptions options,
        std::optional<NSError>* error, double timeLimit = NSRegularExpression::kDefaultSearchTimeLimit);

    bool circular() const { return circular_; }
    void setCircular(bool circular) { circular_ = circular; }

    const std::vector<NSRange>& cachedMatchRanges() const { return matches_; }
    NSUInteger numberOfMatches() const { return matches_.size(); }
    const NSRegularExpression& regex() const { return *regex_; }
    const std::string& string() const { return string_; }
    const std::string& pattern() const { return regex_->pattern(); }
    NSRegularExpressionOptions options() const { return regex_->options(); }
    // From the first match's location to the last match's location (a single
    // match gives length 0); no range without matches.
    NSRange matchLocationsRange() const { return matchLocationsRange_; }

    // The cursor: NSNotFound when there is no current match.
    NSUInteger indexOfCurrentMatch() const { return current_; }
    // Takes the index when it names a match, otherwise clears the cursor.
    void setIndexOfCurrentMatch(NSUInteger index);

    // ---- cursor moves
    NSRange rangeOfMatchAtIndex(NSUInteger index);
    NSRange rangeOfFirstMatch() { return rangeOfMatchAtIndex(0); }
    NSRange rangeOfLastMatch();
    NSRange rangeOfNextMatch();
    NSRange rangeOfPreviousMatch();
    NSRange rangeOfFirstMatchInRange(NSRange range) { return rangeOfMatchAtIndex(indexOfFirstMatchInRange(range)); }
    NSRange rangeOfLastMatchInRange(NSRange range) { return rangeOfMatchAtIndex(indexOfLastMatchInRange(range)); }
    // The current match again (no range without one); the cursor stays.
    NSRange rangeOfCurrentMatch() const;

    // ---- queries inside a range of the text (the cursor stays). A match
    // counts when it starts at or after the range's start and ends at or
    // before its end; the matches counted are consecutive, from the first
    // one starting in the range up to the first that sticks out.
    NSUInteger indexOfFirstMatchInRange(NSRange range) const;
    NSUInteger indexOfLastMatchInRange(NSRange range) const;
    NSRange indexRangeOfMatchesInRange(NSRange range) const;
    std::vector<NSRange> rangesOfMatchesInRange(NSRange range) const;

private:
    SWRegularExpression(std::string string, std::unique_ptr<NSRegularExpression> regex, std::vector<NSRange> matches);

    std::string string_;
    std::unique_ptr<NSRegularExpression> regex_;
    std::vector<NSRange> matches_;
    NSRange matchLocationsRange_ = kNoRange;
    NSUInteger current_ = NSNotFound;
    bool circular_ = false;
};
