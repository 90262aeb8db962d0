// The platform's text layer: character sets, string operations, URLs and
// number formatting.
#include <gtest/gtest.h>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSNumberFormatter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"

namespace {

// Whitespace must hold tab and the space separators, among them no-break, em and ideographic
// spaces. Newline must hold LF through CR, NEL and the line and paragraph separators. Zero-width
// space and NUL must be in neither set.
TEST(NSCharacterSet, ThePlatformSets) {
    const auto& white = NSCharacterSet::whitespaceCharacterSet();
    const auto& newline = NSCharacterSet::newlineCharacterSet();
    const auto& both = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    for (char32_t c : {U' ', U'\t', U'\u00a0', U'\u2003', U'\u3000'}) {
        EXPECT_TRUE(white.characterIsMember(c)) << static_cast<int>(c);
        EXPECT_FALSE(newline.characterIsMember(c)) << static_cast<int>(c);
        EXPECT_TRUE(both.characterIsMember(c)) << static_cast<int>(c);
    }
    for (char32_t c : {U'\n', U'\r', U'\v', U'\f', U'\u0085', U'\u2028', U'\u2029'}) {
        EXPECT_FALSE(white.characterIsMember(c)) << static_cast<int>(c);
        EXPECT_TRUE(newline.characterIsMember(c)) << static_cast<int>(c);
        EXPECT_TRUE(both.characterIsMember(c)) << static_cast<int>(c);
    }
    for (char32_t c : {U'a', U'_', U'\u200b', U'\0'}) {
        EXPECT_FALSE(both.characterIsMember(c)) << static_cast<int>(c);
    }
    // Exactly what Unicode's properties name, of every plane.
    UErrorCode status = U_ZERO_ERROR;
    // Both sets are compared whole against ICU sets built from Unicode property patterns. status
    // is shared by both constructions and checked once afterwards.
    EXPECT_TRUE(white.unicodeSet() == icu::UnicodeSet(u"[\\p{Zs}\\u0009]", status));
    EXPECT_TRUE(both.unicodeSet() == icu::UnicodeSet(u"[\\p{Z}\\u0009-\\u000D\\u0085]", status));
    EXPECT_TRUE(U_SUCCESS(status));
    // The set is built from UTF-8 text. The invalid byte 0xFF adds no member, not even the
    // replacement character.
    auto custom = NSCharacterSet::characterSetWithCharactersInString("a\xff\U0001F600");
    EXPECT_TRUE(custom.characterIsMember(U'a'));
    EXPECT_TRUE(custom.characterIsMember(U'\U0001F600'));
    EXPECT_FALSE(custom.characterIsMember(U'\ufffd'));  // invalid bytes name nothing
    // The union is a new set, and custom is left without the newline.
    auto joined = custom.setByFormingUnionWithCharacterSet(newline);
    EXPECT_TRUE(joined.characterIsMember(U'\n'));
    EXPECT_TRUE(joined.characterIsMember(U'a'));
    EXPECT_FALSE(custom.characterIsMember(U'\n'));
}

// Lengths count UTF-16 units: a plane-1 emoji counts 2, and each invalid byte counts 1.
TEST(NSString, LengthsAndRangesInUtf16Units) {
    EXPECT_EQ(NSString::length(""), 0u);
    EXPECT_EQ(NSString::length("abc"), 3u);
    EXPECT_EQ(NSString::length("\u00e4\u65e5"), 2u);
    EXPECT_EQ(NSString::length("\U0001F600"), 2u);
    EXPECT_EQ(NSString::length("a\xff"), 2u);
    // Positions are in UTF-16 units. The emoji takes 0–1 and 'a' is at 2, so the space is at {3,
    // 1}.
    EXPECT_EQ(NSString::rangeOfCharacterFromSet("\U0001F600a b", NSCharacterSet::whitespaceCharacterSet()),
              NSMakeRange(3, 1));
    EXPECT_EQ(NSString::rangeOfCharacterFromSet("ab", NSCharacterSet::whitespaceCharacterSet()).location, NSNotFound);
    EXPECT_TRUE(NSString::isValidUTF8("\u00e4\U0001F600"));
    EXPECT_FALSE(NSString::isValidUTF8("a\xc3"));
    // A surrogate code point written in UTF-8 form is rejected as invalid.
    EXPECT_FALSE(NSString::isValidUTF8("\xed\xa0\x80"));  // an encoded surrogate
}

TEST(NSString, TrimmingAndSplitting) {
    const auto& both = NSCharacterSet::whitespaceAndNewlineCharacterSet();
    // Trimming removes set members from both ends only, so the inner space survives.
    EXPECT_EQ(NSString::stringByTrimmingCharactersInSet(" \u00a0a b\n\u2028", both), "a b");
    EXPECT_EQ(NSString::stringByTrimmingCharactersInSet(" \n ", both), "");
    // An invalid byte is no member of the set, so it stays.
    EXPECT_EQ(NSString::stringByTrimmingCharactersInSet(" \xff ", both), "\xff");

    using Pieces = std::vector<std::string>;
    // The separator is the whole text ", ". In "b,, c" only the second comma starts one, so "b,"
    // remains a piece.
    EXPECT_EQ(NSString::componentsSeparatedByString("a, b,, c", ", "), (Pieces{"a", "b,", "c"}));
    // An empty separator leaves the text whole. Splitting "" gives one empty piece, and a lone
    // separator gives two.
    EXPECT_EQ(NSString::componentsSeparatedByString("abc", ""), (Pieces{"abc"}));
    EXPECT_EQ(NSString::componentsSeparatedByString("", ","), (Pieces{""}));
    EXPECT_EQ(NSString::componentsSeparatedByString(",", ","), (Pieces{"", ""}));
    // CR and LF each count as a separator, which leaves an empty piece between them.
    EXPECT_EQ(NSString::componentsSeparatedByCharactersInSet("a\r\nb\u2028c", NSCharacterSet::newlineCharacterSet()),
              (Pieces{"a", "", "b", "c"}));
}

TEST(NSString, PercentEncoding) {
    // The slash is allowed and kept. The space, the ü (as its two UTF-8 bytes) and the "%" itself
    // are encoded with upper-case hex.
    EXPECT_EQ(NSString::stringByAddingPercentEncodingWithAllowedCharacters("/a b/\u00fc%",
                                                                           NSCharacterSet::URLPathAllowedCharacterSet()),
              "/a%20b/%C3%BC%25");
    EXPECT_EQ(NSString::stringByAddingPercentEncodingWithAllowedCharacters("a?b;c", NSCharacterSet::URLPathAllowedCharacterSet()),
              "a%3Fb%3Bc");
    // Decoding accepts lower-case hex. An incomplete escape, non-hex digits, or bytes that are not
    // valid UTF-8 give std::nullopt.
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("%2Fa%20b%c3%bc"), "/a b\u00fc");
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("100%"), std::nullopt);
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("%zz"), std::nullopt);
    EXPECT_EQ(NSString::stringByRemovingPercentEncoding("%ff"), std::nullopt);  // not UTF-8
}

TEST(NSURL, PartsOfValidURLs) {
    // path() comes back percent-decoded, while the query and fragment come back as written.
    auto url = NSURL::URLWithString("https://user@host.example:8443/a%20b/c?x=1&y#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme(), "https");
    EXPECT_EQ(url->host(), "host.example");
    EXPECT_EQ(url->path(), "/a b/c");
    EXPECT_EQ(url->query(), "x=1&y");
    EXPECT_EQ(url->fragment(), "frag");

    // With no "//" there is no host at all, and the path is an empty string.
    auto mail = NSURL::URLWithString("mailto:?to=a@b.c");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->scheme(), "mailto");
    EXPECT_FALSE(mail->host());
    EXPECT_EQ(mail->path(), "");
    EXPECT_EQ(mail->query(), "to=a@b.c");

    auto file = NSURL::URLWithString("file:///var/mobile");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->host(), "");
    EXPECT_EQ(file->path(), "/var/mobile");
    EXPECT_FALSE(file->query());

    // The brackets around an IPv6 host are dropped. A relative text parses, but with no scheme.
    EXPECT_EQ(NSURL::URLWithString("http://[::1]:80/")->host(), "::1");
    EXPECT_FALSE(NSURL::URLWithString("relative/path")->scheme());
}

TEST(NSURL, FileURLsOfPaths) {
    // Space, "#", "%" and "?" in the path are encoded so they cannot read as syntax, and path()
    // returns the original text. The second argument, when true, adds a trailing slash. A relative
    // path gives no URL.
    auto icon = NSURL::fileURLWithPath("/Library/Prefs/My Tweak#1/ic%on?.png", false);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->absoluteString(), "file:///Library/Prefs/My%20Tweak%231/ic%25on%3F.png");
    EXPECT_EQ(icon->scheme(), "file");
    EXPECT_EQ(icon->path(), "/Library/Prefs/My Tweak#1/ic%on?.png");
    EXPECT_FALSE(icon->query());
    EXPECT_EQ(NSURL::fileURLWithPath("/var/Grüße", true)->absoluteString(), "file:///var/Gr%C3%BC%C3%9Fe/");
    EXPECT_EQ(NSURL::fileURLWithPath("/", true)->absoluteString(), "file:///");
    EXPECT_FALSE(NSURL::fileURLWithPath("relative/icon.png", false));
}

TEST(NSURL, TextsThatAreNoURL) {
    // Rejected are empty text, spaces, a non-ASCII scheme, a scheme starting with a digit or
    // holding a space, broken percent escapes, a second "#" and a quote in the path.
    for (const char* text : {"", "has space", "caf\u00e9://x", "a://x/%zz", "a://x/%2", "a://x#b#c", "1a://x",
                             "a b://x", "x://h/\"q\""}) {
        EXPECT_FALSE(NSURL::URLWithString(text)) << text;
    }
}

TEST(NSNumberFormatter, StylesAndDigits) {
    NSNumberFormatter formatter;
    formatter.setLocaleIdentifier("en_US");
    // 1234.5 is halfway between 1234 and 1235, and rounds to the even 1234.
    EXPECT_EQ(formatter.stringFromNumber(1234.5), "1234");  // no style: whole, half to even
    formatter.setNumberStyle(NSNumberFormatterDecimalStyle);
    // The expected text shows digit grouping and three fraction digits, rounded up from 5678.
    EXPECT_EQ(formatter.stringFromNumber(1234.5678), "1,234.568");
    formatter.setMinimumFractionDigits(2);
    formatter.setMaximumFractionDigits(2);
    // With exactly two digits, 0.125 is halfway and rounds to the even 0.12.
    EXPECT_EQ(formatter.stringFromNumber(0.125), "0.12");
    formatter.setLocaleIdentifier("de_CH");
    // The fraction-digit settings survive the locale change, padding .5 to .50. Swiss German
    // groups thousands with U+2019.
    EXPECT_EQ(formatter.stringFromNumber(1234.5), "1\u2019234.50");
}

}  // namespace

// Positions are UTF-16 units. byteOffsetOfPosition gives the byte where that unit's character
// starts, or the text's end past it. positionOfCharacterBefore gives the UTF-16 start of the
// character before a position, or of the character that position falls inside.
TEST(NSStringPositions, ByteOffsetsAndCharactersBeforeCountUTF16Units) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z";  // a, é, an emoji (two units), z
    struct Case {
        NSUInteger position;
        size_t byteOffset;
        NSUInteger before;
    };
    // The text's units are a 0, é 1, emoji 2–3 and z 4, at bytes 0, 1, 3 and 7, and the text ends
    // at byte 8. Position 3, inside the emoji, gives byte 3 and the emoji's start 2. Position 4
    // gives byte 7 and 2. Position 9, past the end, clamps to byte 8 and 4.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 3, 1}, {3, 3, 2}, {4, 7, 2}, {5, 8, 4}, {9, 8, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(NSString::byteOffsetOfPosition(text, c.position), c.byteOffset);
        EXPECT_EQ(NSString::positionOfCharacterBefore(text, c.position), c.before);
    }
}
