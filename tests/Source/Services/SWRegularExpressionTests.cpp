// The regular expressions on ICU and the match cursor over them: matches in
// UTF-16 units, the time limit, moving forwards, backwards and around, and
// the queries inside a range of the text.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSRegularExpression.h"
#include "Services/SWRegularExpression.h"

namespace {

// The range every query answers when there is nothing to find; its location is NSNotFound, which
// the range queries' checks rely on.
constexpr NSRange kNone = SWRegularExpression::kNoRange;
// Used for ranges whose end would overflow, and as an impossible range in matches.
constexpr NSUInteger kLargest = std::numeric_limits<NSUInteger>::max();

// A pattern that does not compile adds a failure and answers no ranges. A search that fails
// answers the single range {kLargest, kLargest}, which equals no expected list, so a failed search
// never passes for "no match".
std::vector<NSRange> matches(const std::string& text, const std::string& pattern, NSRegularExpressionOptions options = 0) {
    auto regex = NSRegularExpression::regularExpressionWithPattern(pattern, options, nullptr);
    if (!regex) {
        ADD_FAILURE() << "does not compile: " << pattern;
        return {};
    }
    return regex->matchRangesInString(text).value_or(std::vector<NSRange>{{kLargest, kLargest}});
}

// On failure the test records the error's description and gets null back, which each caller stops
// on with ASSERT_TRUE.
std::unique_ptr<SWRegularExpression> cursor(const std::string& text, const std::string& pattern) {
    std::optional<NSError> error;
    auto made = SWRegularExpression::initWithString(text, pattern, 0, &error);
    EXPECT_TRUE(made) << pattern << ": " << (error ? error->localizedDescription() : "");
    return made;
}

// Offsets and lengths are in UTF-16 units, with the face as two. In "a😀b😀c" the faces sit at 1 and
// 4. "x*" on "a😀b" (4 units) matches empty at 0, 1, 3 and 4 but never at 2, between the pair's
// units. The invalid byte 0xff counts as one unit, so the "a"s are at 1 and 4. "aaaaa" gives two
// "aa" and leaves the last "a" unmatched.
TEST(NSRegularExpression, MatchRangesCountUTF16Units) {
    const std::string face = "\U0001F600";  // outside the basic plane: two units
    struct Case {
        const char* name;
        std::string text, pattern;
        NSRegularExpressionOptions options;
        std::vector<NSRange> expected;
    } cases[] = {
        {"after pairs", "a" + face + "b" + face + "c", face, 0, {{1, 2}, {4, 2}}},
        {"a dot takes the whole pair", face + face, ".", 0, {{0, 2}, {2, 2}}},
        {"empty matches never split a pair", "a" + face + "b", "x*", 0, {{0, 0}, {1, 0}, {3, 0}, {4, 0}}},
        {"an invalid byte is one unit", "\xff" "a" + face + "a", "a", 0, {{1, 1}, {4, 1}}},
        {"non-overlapping", "aaaaa", "aa", 0, {{0, 2}, {2, 2}}},
        {"overlapping through a look-ahead", "aaaa", "a(?=a)", 0, {{0, 1}, {1, 1}, {2, 1}}},
        {"empty look-ahead matches", "aaa", "(?=a)", 0, {{0, 0}, {1, 0}, {2, 0}}},
        {"case-insensitive", "Log LOG log", "log", NSRegularExpressionCaseInsensitive, {{0, 3}, {4, 3}, {8, 3}}},
        {"anchors on lines", "ab\nab", "^a", NSRegularExpressionAnchorsMatchLines, {{0, 1}, {3, 1}}},
        {"anchors on the text", "ab\nab", "^a", 0, {{0, 1}}},
        {"metacharacters ignored", "a.b axb", "a.b", NSRegularExpressionIgnoreMetacharacters, {{0, 3}}},
        {"no match", "abc", "x", 0, {}},
        {"empty text", "", "x*", 0, {{0, 0}}},
        {"the empty pattern", "ab", "", 0, {{0, 0}, {1, 0}, {2, 0}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matches(c.text, c.pattern, c.options), c.expected) << c.name;
    }
}

// Each escaped needle must be found exactly once in the text, and the found units must equal the
// needle.
TEST(NSRegularExpression, EscapedPatternsMatchOnlyThemselves) {
    const std::string text = "1+1=2 [a] (b) {c} ^$|./\\*? 1x1=2";
    for (const std::string needle : {"1+1=2", "[a]", "(b)", "{c}", "^$|./\\*?"}) {
        const auto found = matches(text, NSRegularExpression::escapedPatternForString(needle));
        ASSERT_EQ(found.size(), 1u) << needle;
        EXPECT_EQ(text.substr(found[0].location, found[0].length), needle);
    }
}

// Each malformed pattern answers null, with the Cocoa domain, the formatting error code, and the
// pattern itself under NSInvalidValueKey; .at throws if that key is missing.
TEST(NSRegularExpression, PatternsThatDoNotCompileAnswerTheFormattingError) {
    for (const std::string pattern : {"(", "[a-", "a{2,1}", "*", "(?<name"}) {
        std::optional<NSError> error;
        EXPECT_FALSE(NSRegularExpression::regularExpressionWithPattern(pattern, 0, &error)) << pattern;
        ASSERT_TRUE(error) << pattern;
        EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
        EXPECT_EQ(error->code(), NSFormattingError);
        EXPECT_EQ(error->userInfo().at(NSInvalidValueKey), pattern);
        // Without an out-parameter the failure is only the answer.
        EXPECT_FALSE(NSRegularExpression::regularExpressionWithPattern(pattern, 0, nullptr));
    }
}

// "(a+)+$" against 40 'a' and a 'b' backtracks through an exponential number of splits. "y*"
// matches empty at each of 2,000,001 places. With a limit of 0.001 both searches give up and
// answer no ranges.
TEST(NSRegularExpression, ASearchStopsAtItsTimeLimit) {
    // Backtracking without end inside one match attempt, and a pattern that
    // matches at every one of two million places: both stop at the limit
    // with the formatting error instead of holding the caller.
    struct Case {
        const char* name;
        std::string text, pattern;
    } cases[] = {
        {"nested repetition", std::string(40, 'a') + "b", "(a+)+$"},
        {"a match everywhere", std::string(2'000'000, 'x'), "y*"},
    };
    for (const auto& c : cases) {
        auto regex = NSRegularExpression::regularExpressionWithPattern(c.pattern, 0, nullptr);
        ASSERT_TRUE(regex) << c.name;
        std::optional<NSError> error;
        EXPECT_FALSE(regex->matchRangesInString(c.text, 0.001, &error)) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), NSCocoaErrorDomain) << c.name;
        EXPECT_EQ(error->code(), NSFormattingError) << c.name;
    }
}

// Making the cursor runs the search, so a pattern that outlasts the 0.02 limit is refused with the
// same code as one that does not compile; with a null out-parameter, refusal is only the null
// answer.
TEST(SWRegularExpression, APatternThatTimesOutIsRefusedLikeAnInvalidOne) {
    std::optional<NSError> error;
    EXPECT_FALSE(SWRegularExpression::initWithString(std::string(40, 'a') + "b", "(a+)+$", 0, &error, 0.02));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFormattingError);

    error.reset();
    EXPECT_FALSE(SWRegularExpression::initWithString("text", "(", 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFormattingError);
    EXPECT_FALSE(SWRegularExpression::initWithString("text", "(", 0, nullptr));
}

// With no matches, circular mode changes nothing: every move answers kNone, and the cursor stays
// unset.
TEST(SWRegularExpression, WithoutMatchesEveryMoveAnswersNoRange) {
    auto regex = cursor("nothing here", "x");
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->numberOfMatches(), 0u);
    EXPECT_EQ(regex->matchLocationsRange(), kNone);
    regex->setCircular(true);
    EXPECT_EQ(regex->rangeOfNextMatch(), kNone);
    EXPECT_EQ(regex->rangeOfPreviousMatch(), kNone);
    EXPECT_EQ(regex->rangeOfFirstMatch(), kNone);
    EXPECT_EQ(regex->rangeOfLastMatch(), kNone);
    EXPECT_EQ(regex->rangeOfCurrentMatch(), kNone);
    EXPECT_EQ(regex->rangeOfFirstMatchInRange({0, kLargest}), kNone);
    EXPECT_EQ(regex->indexOfCurrentMatch(), NSNotFound);
    EXPECT_TRUE(regex->rangesOfMatchesInRange({0, kLargest}).empty());
}

// Match i spans {4·i, 2}. Without circular mode a move past either end clears the cursor, and the
// next move starts again from the far end; with it, moves wrap around. Current never moves. For
// example, the non-circular "first, then before it": First gives 0, Previous clears the cursor,
// and the next Previous starts at the last match, 2.
TEST(SWRegularExpression, StepsForwardsBackwardsAndAround) {
    // "ab" at 0, 4 and 8.
    enum Move { Next, Previous, First, Last, Current };
    struct Step {
        Move move;
        NSUInteger expectedIndex;  // NSNotFound: no range and no cursor
    };
    struct Case {
        const char* name;
        bool circular;
        std::vector<Step> steps;
    } cases[] = {
        {"forward off the end", false, {{Next, 0}, {Next, 1}, {Next, 2}, {Next, NSNotFound}, {Next, 0}}},
        {"backward from nothing", false, {{Previous, 2}, {Previous, 1}, {Previous, 0}, {Previous, NSNotFound}}},
        {"forward around", true, {{Next, 0}, {Next, 1}, {Next, 2}, {Next, 0}, {Current, 0}}},
        {"backward around", true, {{First, 0}, {Previous, 2}, {Previous, 1}, {Next, 2}, {Next, 0}}},
        {"last, then past it", false, {{Last, 2}, {Current, 2}, {Next, NSNotFound}, {Current, NSNotFound}}},
        {"first, then before it", false, {{First, 0}, {Previous, NSNotFound}, {Previous, 2}}},
    };
    for (const auto& c : cases) {
        auto regex = cursor("ab  ab  ab", "ab");
        ASSERT_TRUE(regex);
        regex->setCircular(c.circular);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            NSRange range{};
            switch (c.steps[i].move) {
                case Next: range = regex->rangeOfNextMatch(); break;
                case Previous: range = regex->rangeOfPreviousMatch(); break;
                case First: range = regex->rangeOfFirstMatch(); break;
                case Last: range = regex->rangeOfLastMatch(); break;
                case Current: range = regex->rangeOfCurrentMatch(); break;
            }
            const NSUInteger index = c.steps[i].expectedIndex;
            EXPECT_EQ(regex->indexOfCurrentMatch(), index) << c.name << " step " << i;
            EXPECT_EQ(range, index == NSNotFound ? kNone : NSMakeRange(index * 4, 2)) << c.name << " step " << i;
        }
    }
}

// The cursor is set to 1 before each try, so an out-of-list index (2 equals the count, NSNotFound,
// the largest) is shown to clear it rather than be ignored.
TEST(SWRegularExpression, SettingTheCursorOutsideTheListClearsIt) {
    auto regex = cursor("ab  ab", "ab");
    ASSERT_TRUE(regex);
    for (NSUInteger index : {NSUInteger{1}, NSUInteger{2}, NSNotFound, kLargest}) {
        regex->setIndexOfCurrentMatch(1);
        regex->setIndexOfCurrentMatch(index);
        EXPECT_EQ(regex->indexOfCurrentMatch(), index == 1 ? 1 : NSNotFound) << index;
        EXPECT_EQ(regex->rangeOfMatchAtIndex(index), index == 1 ? NSMakeRange(4, 2) : kNone) << index;
    }
}

// The range runs from the first match's location to the last match's location, not to the last
// match's end: 10 to 50 gives length 40, and a single match gives length 0 at 3.
TEST(SWRegularExpression, MatchLocationsRangeRunsFromFirstToLastLocation) {
    auto two = cursor(std::string(10, '.') + "ab" + std::string(38, '.') + "ab", "ab");
    ASSERT_TRUE(two);
    EXPECT_EQ(two->matchLocationsRange(), NSMakeRange(10, 40));
    auto one = cursor("...ab", "ab");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->matchLocationsRange(), NSMakeRange(3, 0));
}

// A match counts only if it lies wholly inside the range. With matches at 0, 6 and 12 (each 3
// long): {5, 3} ends at 8 before the match at 6 ends at 9, so none; {0, 14} ends at 14, short of
// 15, leaving matches 0 and 1; {1, 14} skips the match at 0; {5, kLargest} would overflow if its
// end were computed plainly, yet still finds 1 and 2.
TEST(SWRegularExpression, QueriesInsideARange) {
    // "abc" at 0, 6 and 12 (text length 15).
    const std::string text = "abc   abc   abc";
    struct Case {
        const char* name;
        NSRange range;
        NSRange expectedIndexes;  // kNone when none
    } cases[] = {
        {"the whole text", {0, 15}, {0, 3}},
        {"to the largest end, which must not wrap", {5, kLargest}, {1, 2}},
        {"from the largest start", {kLargest, kLargest}, kNone},
        {"start inside a match skips it", {1, 14}, {1, 2}},
        {"first candidate sticks out", {5, 3}, kNone},
        {"the last sticks out", {0, 14}, {0, 2}},
        {"exactly one match", {6, 3}, {1, 1}},
        {"between matches", {3, 3}, kNone},
        {"empty range at a match", {6, 0}, kNone},
        {"past the text", {20, 5}, kNone},
    };
    for (const auto& c : cases) {
        auto regex = cursor(text, "abc");
        ASSERT_TRUE(regex);
        EXPECT_EQ(regex->indexRangeOfMatchesInRange(c.range), c.expectedIndexes) << c.name;
        // expectedIndexes holds the first index and the count, so the last index is first + count
        // - 1.
        const bool none = c.expectedIndexes.location == NSNotFound;
        const NSUInteger first = none ? NSNotFound : c.expectedIndexes.location;
        const NSUInteger last = none ? NSNotFound : first + c.expectedIndexes.length - 1;
        EXPECT_EQ(regex->indexOfFirstMatchInRange(c.range), first) << c.name;
        EXPECT_EQ(regex->indexOfLastMatchInRange(c.range), last) << c.name;
        std::vector<NSRange> ranges;
        for (NSUInteger i = first; !none && i <= last; ++i) ranges.push_back(NSMakeRange(i * 6, 3));
        EXPECT_EQ(regex->rangesOfMatchesInRange(c.range), ranges) << c.name;
        // The queries leave the cursor; the moves take it.
        regex->setIndexOfCurrentMatch(0);
        EXPECT_EQ(regex->indexOfCurrentMatch(), 0u);
        regex->rangeOfLastMatchInRange(c.range);
        EXPECT_EQ(regex->indexOfCurrentMatch(), last) << c.name;
        regex->rangeOfFirstMatchInRange(c.range);
        EXPECT_EQ(regex->indexOfCurrentMatch(), first) << c.name;
    }
}

// An empty match fits even an empty range: {1, 0} holds the match at 1. {1, 5} runs past the
// 3-unit text and still gives matches 1 and 2, and the empty match at the end of {0, 2} counts as
// its last.
TEST(SWRegularExpression, EmptyMatchesInRanges) {
    // Empty matches before each "a": at 0, 1 and 2.
    auto regex = cursor("aaa", "(?=a)");
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->indexRangeOfMatchesInRange({1, 0}), NSMakeRange(1, 1));
    EXPECT_EQ(regex->indexRangeOfMatchesInRange({1, 5}), NSMakeRange(1, 2));
    EXPECT_EQ(regex->rangeOfLastMatchInRange({0, 2}), NSMakeRange(2, 0));
    EXPECT_EQ(regex->matchLocationsRange(), NSMakeRange(0, 2));
}

// Each face is 2 units, so the "x"s sit at 2, 5 and 8. A range starting at 4, the second unit of
// the second face, still finds the "x" at 5, and that query sets the cursor, so the next move
// answers 8.
TEST(SWRegularExpression, OffsetsOutsideTheBasicPlane) {
    // "😀x" three times: each "x" one unit after a pair.
    const std::string face = "\U0001F600";
    auto regex = cursor(face + "x" + face + "x" + face + "x", "x");
    ASSERT_TRUE(regex);
    EXPECT_EQ(regex->cachedMatchRanges(), (std::vector<NSRange>{{2, 1}, {5, 1}, {8, 1}}));
    // A range starting inside the second pair's units finds the second "x".
    EXPECT_EQ(regex->rangeOfFirstMatchInRange({4, 5}), NSMakeRange(5, 1));
    EXPECT_EQ(regex->rangeOfNextMatch(), NSMakeRange(8, 1));
}

// A missing string is searched as "", giving one empty match at 0 with no error. Circular starts
// off, and the cursor starts unset even though a match exists.
TEST(SWRegularExpression, NoStringSearchesTheEmptyString) {
    std::optional<NSError> error;
    auto regex = SWRegularExpression::initWithString(std::nullopt, "x*", NSRegularExpressionCaseInsensitive, &error);
    ASSERT_TRUE(regex);
    EXPECT_FALSE(error);
    EXPECT_EQ(regex->string(), "");
    EXPECT_EQ(regex->pattern(), "x*");
    EXPECT_EQ(regex->options(), NSRegularExpressionCaseInsensitive);
    EXPECT_EQ(regex->cachedMatchRanges(), (std::vector<NSRange>{{0, 0}}));
    EXPECT_FALSE(regex->circular());
    EXPECT_EQ(regex->indexOfCurrentMatch(), NSNotFound);
}

}  // namespace
