/*
 * Tests the strings-table reader: `NSStringsFile::parse` turns text into an `NSStringsTable` or
 * fails with a message, and `NSBundle::stringsTableWithContentsOfFile` applies it to files on
 * disk. The file reader also accepts binary property lists and reports rejected files on standard
 * error. A local helper builds UTF-16 inputs so that the same text can be fed in each accepted
 * encoding. Every failure case checks both the empty result and the exact message, so a change in
 * the wording of a message must be made here too.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "Foundation/NSStringsFile.h"
#include "TestSupport.h"

namespace {

// Encodes each UTF-16 unit as two bytes in the chosen order, after the byte order mark for that
// order, so the parser sees the same bytes a file saved as UTF-16 would hold.
std::string utf16(const std::u16string& text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t unit : text) {
        // A character outside the basic plane is already two surrogate units in the `u16string`,
        // so splitting unit by unit is enough; for example unit 0x00E9 gives the byte pair E9 00
        // in little-endian order.
        char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += little ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
}

// Covers both comment forms, every escape kind, unquoted words, a key with no value, and a
// repeated key in one input.
TEST(NSStringsFile, ParsesTheTextForm) {
    const std::string text =
        "/* A table\n   with a block comment */\n"
        "\"LANGNAME\" = \"English\";   // a line comment\n"
        "\"QUOTES\" = \"say \\\"hi\\\" \\\\ back\";\n"
        "\"CONTROL\"=\"a\\nb\\tc\\r\";\n"
        "\"UNICODE\" = \"caf\\U00e9 \\u00FC \\UD83D\\UDE00 \\101\";\n"
        "\"MULTI\" = \"one\ntwo\";\n"
        "WORD = plain.word-1/x:y$+;\n"
        "\"SELF\";\n"
        "\"OTHER\" = \"\\%\\'\";\n"
        "\"DUP\" = \"first\"; \"DUP\" = \"second\";\n"
        "\"EMPTY\" = \"\";";
    std::string error;
    auto table = NSStringsFile::parse(text, error);
    ASSERT_TRUE(table) << error;
    // A key given alone maps to itself, a repeated key keeps its last value, and a raw newline
    // inside quotes is kept as is.
    EXPECT_EQ(*table, (NSStringsTable{{"LANGNAME", "English"},
                                      {"QUOTES", "say \"hi\" \\ back"},
                                      {"CONTROL", "a\nb\tc\r"},
                                      {"UNICODE", "café ü 😀 A"},
                                      {"MULTI", "one\ntwo"},
                                      {"WORD", "plain.word-1/x:y$+"},
                                      {"SELF", "SELF"},
                                      {"OTHER", "%'"},
                                      {"DUP", "second"},
                                      {"EMPTY", ""}}));
    // Input that is empty, or holds only whitespace and comments, is a valid empty table rather
    // than an error.
    EXPECT_EQ(NSStringsFile::parse("", error), NSStringsTable{});
    EXPECT_EQ(NSStringsFile::parse("  /* only a comment */ \n// and another", error), NSStringsTable{});
}

// The same entry arrives as plain UTF-8, UTF-8 with a byte order mark, and UTF-16 in both byte
// orders; all four must give one identical table.
TEST(NSStringsFile, ReadsEveryAcceptedEncoding) {
    const NSStringsTable expected{{"KEY", "Grüße 日本"}};
    for (const std::string& bytes : {std::string("\"KEY\" = \"Grüße 日本\";"),
                                     std::string("\xEF\xBB\xBF\"KEY\" = \"Grüße 日本\";"),
                                     utf16(u"\"KEY\" = \"Grüße 日本\";", true),
                                     utf16(u"\"KEY\" = \"Grüße 日本\";", false)}) {
        std::string error;
        auto table = NSStringsFile::parse(bytes, error);
        ASSERT_TRUE(table) << error;
        EXPECT_EQ(*table, expected);
    }
}

// Any error rejects the whole input, not just the entry that holds it. Messages name the line
// where the fault was found, and an unterminated string also names the line where it opened.
TEST(NSStringsFile, RejectsAMalformedTableWhole) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"\"A\" = \"1\";\n\"B\" = \"2\"\n\"C\" = \"3\";", "line 3: missing ';'"},
        {"\"A\" = \"1\";\n\"B\" = \"2\"", "line 2: missing ';' at the end"},
        {"\"A\" = \"1\";\n\"B\" = \"never closed;\n", "line 3: unterminated string (opened on line 2)"},
        {"\"A\" = \"1\";\n/* never closed", "line 2: unterminated comment"},
        {"\"A\" = ;", "line 1: unexpected character ';'"},
        {"\"A\" = ", "line 1: unexpected end of the table"},
        {"= \"1\";", "line 1: unexpected character '='"},
        {"{ \"A\" = \"1\"; }", "line 1: unexpected character '{'"},
        {"\"A\" = (\"1\");", "line 1: unexpected character '('"},
        {"\"A\" = \"1\" \"2\";", "line 1: missing ';'"},
        {"\"A\" = \"\\U00g1\";", "line 1: \\U must be followed by four hexadecimal digits"},
        {"\"A\" = \"\\UD83D\";", "line 1: unpaired surrogate escape"},
        {"\"A\" = \"\\UDE00\";", "line 1: unpaired surrogate escape"},
        {"\"A\" = \"\\351\";", "line 1: octal escape outside ASCII"},
        {"\"A\" = \"\xC3\";", "text is not UTF-8"},
        {"\"A\" = \"\xFF\xFF\";", "text is not UTF-8"},
        {utf16(u"\"A\";", true) + "x", "truncated UTF-16 text"},
        {utf16(std::u16string(u"\"A\" = \"") + char16_t(0xD800) + u"\";", true), "unpaired surrogate in UTF-16 text"},
    };
    // The trace shows which input failed, because the messages alone repeat across cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(NSStringsFile::parse(c.text, error), std::nullopt);
        EXPECT_EQ(error, c.error);
    }
}

// A binary property list is read as a table too, but a dictionary holding a number is rejected
// like broken text.
TEST(NSStringsFile, TheBundleReadsTextAndCompiledTablesAndReportsDamagedOnes) {
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "Text.strings", "\"HELLO\" = \"Hello\";");
    ASSERT_TRUE(PlistValue(PlistValue::Dictionary{{"HELLO", "Hallo"}}).writeFile(dir / "Binary.strings", PlistValue::Format::Binary));
    ASSERT_TRUE(PlistValue(PlistValue::Dictionary{{"HELLO", 1}}).writeFile(dir / "Number.strings", PlistValue::Format::XML));
    SWTest::writeFile(dir / "Broken.strings", "\"HELLO\" = \"Hello\"");

    EXPECT_EQ(NSBundle::stringsTableWithContentsOfFile(dir / "Text.strings"), (NSStringsTable{{"HELLO", "Hello"}}));
    EXPECT_EQ(NSBundle::stringsTableWithContentsOfFile(dir / "Binary.strings"), (NSStringsTable{{"HELLO", "Hallo"}}));
    EXPECT_EQ(NSBundle::stringsTableWithContentsOfFile(dir / "Missing.strings"), std::nullopt);
    // Standard error is captured for each rejected file, and the report must contain that file's
    // path.
    for (const std::string name : {"Number.strings", "Broken.strings"}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(NSBundle::stringsTableWithContentsOfFile(dir / name), std::nullopt);
        std::string report = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(report.find(dir / name), std::string::npos) << report;
    }
}

}  // namespace
