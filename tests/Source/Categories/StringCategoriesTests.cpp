// The string categories on the host (locale en_US: the host has no device
// global preferences).
#include <ctime>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "Categories/NSDictionary+SWDeserialize.h"
#include "Categories/NSString+Additions.h"
#include "Categories/NSString+ByteFormatter.h"
#include "Categories/NSString+SWCompatibility.h"
#include "Categories/NSString+SWUtils.h"
#include "Foundation/NSLocale.h"

namespace {

// Binary units, each 1024 times the last; kTiB is 2^40 bytes.
constexpr std::uint64_t kKiB = 1024;
constexpr std::uint64_t kMiB = kKiB * 1024;
constexpr std::uint64_t kGiB = kMiB * 1024;
constexpr std::uint64_t kTiB = kGiB * 1024;

TEST(NSStringByteFormatter, UnitsDigitsAndGroupingInEnglish) {
    // Commas between thousands and a point before the decimals hold only for this locale.
    ASSERT_EQ(NSLocale::currentLocaleIdentifier(), "en_US");
    using NSStringByteFormatter::humanReadableStringFromBytes;
    // Unit 0 picks the largest unit up to GiB that keeps the value at least 1, and units 1 to 4
    // fix B, KiB, MiB and GiB, as the cases show.
    struct Case {
        std::uint64_t bytes;
        NSUInteger digits;
        NSUInteger unit;
        bool printUnit;
        const char* expected;
    } cases[] = {
        {0, 2, 0, true, "0.00 B"},
        {1023, 2, 0, true, "1,023.00 B"},
        {1024, 2, 0, true, "1.00 KiB"},
        {1536, 2, 0, true, "1.50 KiB"},
        {kMiB, 2, 0, true, "1.00 MiB"},
        {5 * kGiB / 2, 2, 0, true, "2.50 GiB"},
        {kTiB, 2, 0, true, "1,024.00 GiB"},             // never a fifth unit
        {UINT64_MAX, 2, 0, true, "17,179,869,184.00 GiB"},
        {512, 2, 2, true, "0.50 KiB"},                  // a fixed unit may give less than 1
        {2048, 2, 1, true, "2,048.00 B"},
        {kGiB, 2, 3, true, "1,024.00 MiB"},
        {0, 2, 4, true, "0.00 GiB"},
        {1536, 2, 0, false, "1.50"},
        {1536, 0, 0, true, "2 KiB"},                    // half to even: 1.5 -> 2
        {2560, 0, 0, true, "2 KiB"},                    // 2.5 -> 2
        {1536, 4, 0, true, "1.5000 KiB"},
        {1536, 2, 9, true, "1.50 KiB"},                 // an unknown unit number chooses
    };
    // UINT64_MAX is 2^64 - 1; divided by 2^30 it is just under 2^34 = 17,179,869,184, and at two
    // digits it rounds up to that.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(humanReadableStringFromBytes(c.bytes, c.digits, c.unit, c.printUnit), c.expected);
    }
    // The defaults are two digits, a chosen unit and a printed unit, matching the 1536 case in the
    // table.
    EXPECT_EQ(humanReadableStringFromBytes(1536), "1.50 KiB");
    // Here digits is 1 and unit 2 fixes KiB, so 1536 / 1024 = 1.5 prints with one decimal.
    EXPECT_EQ(humanReadableStringFromBytes(1536, 1, 2), "1.5 KiB");
}

TEST(NSStringAdditions, TimestampIsTheLocalMinute) {
    // Two tries, in case the minute turns between the two readings.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The stamp must read month-day-year and hour:minute in local time, the same pattern
        // strftime builds below.
        std::string stamp = NSStringAdditions::timestampString();
        ASSERT_TRUE(std::regex_match(stamp, std::regex(R"(\d\d-\d\d-\d{4} \d\d:\d\d)"))) << stamp;
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char expected[32];
        std::strftime(expected, sizeof expected, "%m-%d-%Y %H:%M", &local);
        if (stamp == expected) return;
    }
    FAIL() << "the timestamp is not the local time";
}

// Every case without a visible character counts as empty, including Unicode spaces, the line and
// next-line separators, vertical tab and form feed.
TEST(NSStringAdditions, WhitespaceTests) {
    struct Case {
        const char* text;
        bool notEmpty;
    } cases[] = {
        {"", false},
        {" \t\r\n", false},
        {"\u00a0\u2028\u3000\u0085\v\f", false},
        {" a ", true},
        {"\n.\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSStringAdditions::isNotEmptyOrWhitespace(c.text), c.notEmpty);
    }
}

TEST(NSStringAdditions, CharactersFromASet) {
    // The set holds two ASCII marks, a two-byte UTF-8 letter and a four-byte character; matching
    // works on whole characters.
    auto set = NSCharacterSet::characterSetWithCharactersInString("*?\u00e9\U0001F600");
    EXPECT_FALSE(NSStringAdditions::containsCharactersFromSet("plain.txt", set));
    EXPECT_TRUE(NSStringAdditions::containsCharactersFromSet("*.log", set));
    EXPECT_TRUE(NSStringAdditions::containsCharactersFromSet("caf\u00e9", set));
    EXPECT_TRUE(NSStringAdditions::containsCharactersFromSet("x\U0001F600", set));
    EXPECT_FALSE(NSStringAdditions::containsCharactersFromSet("", set));

    // Whitespace and line breaks are removed as well as the set's members: the space and newline
    // go, and a string of only whitespace becomes empty.
    EXPECT_EQ(NSStringAdditions::stringByDeletingCharactersInSet("a*b? c\n*d\u00e9e", set), "abcde");
    EXPECT_EQ(NSStringAdditions::stringByDeletingCharactersInSet(" \t", set), "");
}

TEST(NSStringSWUtils, Repeated) {
    // A count of zero or an empty piece gives an empty string; multi-byte pieces are copied whole.
    EXPECT_EQ(NSStringSWUtils::repeated("#", 0), "");
    EXPECT_EQ(NSStringSWUtils::repeated("#", 1), "#");
    EXPECT_EQ(NSStringSWUtils::repeated("#", 3), "###");
    EXPECT_EQ(NSStringSWUtils::repeated("-\u00e4", 2), "-\u00e4-\u00e4");
    EXPECT_EQ(NSStringSWUtils::repeated("", 5), "");
}

TEST(NSStringSWUtils, NumericComparisonReadsDigitRunsOfAnyLength) {
    struct Case {
        std::string left, right;
        int expected;
    };
    // A hundred nines is far past 64 bits, so digit runs must be compared as digit strings by
    // value, not converted to integers.
    const std::string huge(100, '9');
    // Leading zeros do not count, a longer run without leading zeros is larger, and text outside
    // digit runs compares by character, so b1 follows a9.
    for (const Case& c : std::vector<Case>{
             {"9", "13", -1},
             {"14", "13", 1},
             {"13", "13", 0},
             {"013", "13", 0},
             {"10", "9", 1},
             {"", "", 0},
             {"", "0", -1},  // a text that runs out first is the smaller
             {huge, huge + "0", -1},
             {"1" + huge, huge, 1},
             {huge + "8", huge + "9", -1},
             {"a2", "a10", -1},
             {"b1", "a9", 1},
         }) {
        EXPECT_EQ(NSStringSWUtils::compareNumerically(c.left, c.right), c.expected) << c.left << " vs " << c.right;
        // Swapping the arguments must negate the result, so each case checks both orders.
        EXPECT_EQ(NSStringSWUtils::compareNumerically(c.right, c.left), -c.expected) << c.right << " vs " << c.left;
    }
    EXPECT_EQ(NSStringSWUtils::compareDigitStrings("", "000"), 0) << "empty reads 0";
    // 2^64 against 2^64 - 1: the first is one past the largest unsigned 64-bit value and still
    // compares larger.
    EXPECT_EQ(NSStringSWUtils::compareDigitStrings("18446744073709551616", "18446744073709551615"), 1)
        << "past 64 bits";
}

// The index counts line breaks: 0 inserts at the start, n inserts after the nth break, and an
// index past the last break appends at the very end with no break added before it.
TEST(NSMutableStringSWUtils, InsertLineCountsEveryNewlineCharacter) {
    struct Case {
        std::string text;
        NSUInteger index;
        std::string expected;
    } cases[] = {
        {"", 0, "L\n"},
        {"", 3, "L\n"},
        {"a\nb\nc\n", 0, "L\na\nb\nc\n"},
        {"a\nb\nc\n", 1, "a\nL\nb\nc\n"},
        {"a\nb\nc\n", 3, "a\nb\nc\nL\n"},
        {"a\nb\nc\n", 4, "a\nb\nc\nL\n"},       // fewer breaks: at the end
        {"a\nb\nc", 3, "a\nb\ncL\n"},           // ... even without a final break
        {"a\r\nb\r\n", 1, "a\rL\n\nb\r\n"},     // CR LF is two breaks
        {"a\r\nb\r\n", 2, "a\r\nL\nb\r\n"},
        {"a\rb\rc", 2, "a\rb\rL\nc"},
        {"a\u2028b\u2029c\u0085d", 3, "a\u2028b\u2029c\u0085L\nd"},
        {"a\vb\fc", 2, "a\vb\fL\nc"},
        {"\xff\n\xfe\n", 1, "\xff\nL\n\xfe\n"},  // bytes that are not UTF-8 stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " at " + std::to_string(c.index));
        std::string text = c.text;
        // LF, CR, VT, FF, U+0085, U+2028 and U+2029 each count as one break, so CR LF is two and
        // index 1 lands between them.
        NSMutableStringSWUtils::insertLine(text, "L", c.index);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(NSDictionarySWDeserialize, LinesOfKeysAndValues) {
    using Map = std::map<std::string, std::string>;
    // Each line is split at the separator and trimmed of spaces, tabs and CR; a line with no
    // separator or with two (c=3=4) is dropped, and a repeated key keeps its last value (a=5).
    EXPECT_EQ(NSDictionarySWDeserialize::dictionaryWithString("a=1\n b = 2 \n\nc=3=4\nnothing\r\nd=\t4\r\na=5", "="),
              (Map{{"a", "5"}, {"b", "2"}, {"d", "4"}}));
    // The separator may be several characters long.
    EXPECT_EQ(NSDictionarySWDeserialize::dictionaryWithString("Package: x\nVersion: 1.0", ": "),
              (Map{{"Package", "x"}, {"Version", "1.0"}}));
    EXPECT_EQ(NSDictionarySWDeserialize::dictionaryWithString("", "="), Map{});
    EXPECT_EQ(NSDictionarySWDeserialize::dictionaryWithString("a=1", ""), Map{});
    // A lone separator yields an empty key with an empty value, so empty parts are kept; an empty
    // separator reads nothing.
    EXPECT_EQ(NSDictionarySWDeserialize::dictionaryWithString("=", "="), (Map{{"", ""}}));
}

TEST(NSDictionarySWDeserialize, EntrySeparatorAndTrimSet) {
    using Map = std::map<std::string, std::string>;
    auto quotes = NSCharacterSet::characterSetWithCharactersInString("\" ");
    // With quote and space as the trim set, the quotes around x and 1 go but the newline after w
    // stays as its value; z has no separator and the empty entry between semicolons adds nothing.
    EXPECT_EQ(NSDictionarySWDeserialize::dictionaryWithString("\"x\": \"1\"; y :2 ;z;; w:\n", ":", ";", quotes),
              (Map{{"x", "1"}, {"y", "2"}, {"w", "\n"}}));
    // An empty entry separator means line breaks.
    EXPECT_EQ(NSDictionarySWDeserialize::dictionaryWithString("k:v\nl:w", ":", "", quotes),
              (Map{{"k", "v"}, {"l", "w"}}));
}

TEST(NSStringSWCompatibility, OneLineSizesInThePinnedFont) {
    const UIFont font = UIFont::systemFontOfSize(15);
    CGSize counter = NSStringSWCompatibility::SWSizeWithFont("0/0", font);
    // Lines are 1.193 of the size high, as the device's faces make them.
    EXPECT_NEAR(counter.height, 15 * 1.193, 0.01);
    // The counter text is about 20.85 points wide at 15 points and scales linearly, so about 41.7
    // at 30.
    EXPECT_NEAR(counter.width, 20.85, 0.05);
    EXPECT_EQ(NSStringSWCompatibility::SWSizeWithFont("", font).width, 0);
    // The system's bold is the regular face drawn thicker, so only a named
    // bold face takes more room.
    EXPECT_GT(NSStringSWCompatibility::SWSizeWithFont("999 MiB", UIFont::fontWithName("Helvetica-Bold", 15)).width,
              NSStringSWCompatibility::SWSizeWithFont("999 MiB", font).width);
    EXPECT_GT(NSStringSWCompatibility::SWSizeWithFont("WWW", font).width,
              NSStringSWCompatibility::SWSizeWithFont("iii", font).width);
    EXPECT_NEAR(NSStringSWCompatibility::SWSizeWithFont("0/0", UIFont::systemFontOfSize(30)).width, 2 * counter.width,
                0.05);
}

TEST(NSStringSWCompatibility, ConstrainedSizesAreWholePointsWithinTheLimits) {
    const UIFont font = UIFont::systemFontOfSize(15);
    // One line at 15 points: 15 * 1.193 = 17.895.
    const double line = 15 * 1.193;
    const std::string text = "The quick brown fox jumps over the lazy dog and keeps running far away";
    struct Case {
        CGSize limit;
        NSLineBreakMode mode;
        int lines;
    } cases[] = {
        {{100, 320}, NSLineBreakByWordWrapping, 6},
        {{100, 40}, NSLineBreakByWordWrapping, 2},  // only whole lines that fit
        {{100, 320}, NSLineBreakByCharWrapping, 6},
        {{100, 320}, NSLineBreakByTruncatingMiddle, 1},
        {{100, 320}, NSLineBreakByTruncatingTail, 1},
        {{100, 320}, NSLineBreakByClipping, 1},
    };
    // Word and character wrapping fill six lines within 100 points; the truncating and clipping
    // modes keep one.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        CGSize size = NSStringSWCompatibility::SWSizeWithFont(text, font, c.limit, c.mode);
        EXPECT_LE(size.width, c.limit.width);
        // More than half the limit shows the wrapped text fills the width rather than measuring
        // one short word.
        EXPECT_GT(size.width, c.limit.width / 2);
        EXPECT_EQ(size.width, std::ceil(size.width));
        // Heights are whole lines rounded up: six lines are 107.37, giving 108, and two are 35.79,
        // giving 36, since a third line (53.685) would pass 40; the 0.001 keeps a product a hair
        // above a whole number from rounding a point too high.
        EXPECT_EQ(size.height, std::ceil(c.lines * line - 0.001));
    }
    CGSize shortText = NSStringSWCompatibility::SWSizeWithFont("short", font, {100, 320}, NSLineBreakByWordWrapping);
    // A text that fits on one line keeps its natural width rounded up, and its height rounds
    // 17.895 up to 18.
    EXPECT_EQ(shortText.width, std::ceil(NSStringSWCompatibility::SWSizeWithFont("short", font).width));
    EXPECT_EQ(shortText.height, std::ceil(line));
    // Line breaks in the text start lines; an unlimited size measures it all.
    EXPECT_EQ(NSStringSWCompatibility::SWSizeWithFont("a\nb", font, {0, 0}, NSLineBreakByWordWrapping).height,
              std::ceil(2 * line));
}

}  // namespace
