/*
 * Tests `PlistTextForm::parse`, which reads the old text form of property lists into a
 * `PlistValue` or returns `nullopt` with an error message. Accepted inputs are compared with the
 * expected value tree, and rejected ones are checked for their exact message. Nesting depth and
 * input size are capped by `kMaximumDepth` and `kMaximumBytes`, and the tests pin down exactly
 * where each cap starts to refuse input.
 */
#include <gtest/gtest.h>

#include "Foundation/PlistTextForm.h"

namespace {

using Dictionary = PlistValue::Dictionary;
using Array = PlistValue::Array;
using Data = PlistValue::Data;

// Every scalar stays a string, and hex digits in data may be either case and spaced or broken
// across lines.
TEST(PlistTextForm, ReadsEveryKindOfValue) {
    struct Case {
        std::string text;
        PlistValue expected;
    };
    const std::vector<Case> cases = {
        {"word", "word"},
        {"\"quoted \\\"text\\\"\\n\\U00e9\"", "quoted \"text\"\né"},
        {"550.32", "550.32"},  // the form has no numbers
        {"{}", Dictionary{}},
        {"()", Array{}},
        {"<>", Data{}},
        {"<0fBD 77\n77>", Data{0x0f, 0xbd, 0x77, 0x77}},
        {"(a, \"b c\", <00>)", Array{"a", "b c", Data{0}}},
        {"(a, b,)", Array{"a", "b"}},
        {"{ a = b; \"c d\" = (1, 2); e; }", Dictionary{{"a", "b"}, {"c d", Array{"1", "2"}}, {"e", "e"}}},
        {"{ a = 1; a = 2; }", Dictionary{{"a", "2"}}},
        {"/* before */ { entry = { label = \"Tweak\"; // after\n pl_filter = { CoreFoundationVersion = (550.32, "
         "\"1000\"); }; }; } // end",
         Dictionary{{"entry", Dictionary{{"label", "Tweak"},
                                         {"pl_filter", Dictionary{{"CoreFoundationVersion", Array{"550.32", "1000"}}}}}}}},
        {"\xEF\xBB\xBF{a=b;}", Dictionary{{"a", "b"}}},
        {std::string("\xFF\xFE{\0a\0=\0b\0;\0}\0", 14), Dictionary{{"a", "b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        auto value = PlistTextForm::parse(c.text, error);
        ASSERT_TRUE(value.has_value()) << error;
        EXPECT_EQ(*value, c.expected);
    }
}

// Each message must match exactly, including the line number, which counts from where the fault
// was found.
TEST(PlistTextForm, RejectsADamagedListWhole) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "line 1: no value"},
        {"  // only a comment\n", "line 2: no value"},
        {"{ a = b; }\n}", "line 2: unexpected character '}'"},
        {"a b", "line 1: unexpected character 'b'"},
        {"{ a = b }", "line 1: missing ';'"},
        {"{ a = b;\n c = d;", "line 2: unterminated dictionary (opened on line 1)"},
        {"{ a = ", "line 1: unterminated dictionary (opened on line 1)"},
        {"{ a = ; }", "line 1: unexpected character ';'"},
        {"{ = b; }", "line 1: unexpected character '='"},
        {"{ (a) = b; }", "line 1: unexpected character '('"},
        {"(a b)", "line 1: missing ',' between the values of an array"},
        {"(a,\n b", "line 2: unterminated array (opened on line 1)"},
        {"(a, , b)", "line 1: unexpected character ','"},
        {"<0fb>", "line 1: odd number of hexadecimal digits in data"},
        {"<0g>", "line 1: unexpected character 'g'"},
        {"<00", "line 1: unterminated data (opened on line 1)"},
        {"{ a = \"open; }", "line 1: unterminated string (opened on line 1)"},
        {"{ a = b; } /* open", "line 1: unterminated comment"},
        {"\"\\U12\"", "line 1: \\U must be followed by four hexadecimal digits"},
        {"\"\\UD83D\"", "line 1: unpaired surrogate escape"},
        {"{ a = \xC3\xA9; }", "line 1: unexpected character U+00E9"},
        {std::string("{ a = b;\0 }", 11), "line 1: unexpected character U+0000"},
        {std::string("\"a\0b\"", 5), "line 1: NUL character in a string"},
        {"\"a\\000b\"", "line 1: NUL character in a string"},
        {std::string("\"a\\\0b\"", 6), "line 1: NUL character in a string"},
        {"\"a\\U0000b\"", "line 1: NUL character in a string"},
        {"{ a = \xC3; }", "text is not UTF-8"},
        {"\xFF\xFE{", "truncated UTF-16 text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(PlistTextForm::parse(c.text, error), std::nullopt);
        EXPECT_EQ(error, c.error);
    }
}

// Both caps are checked at their edges, so a change to either constant or to how it is compared
// shows up here.
TEST(PlistTextForm, RefusesDeepNestingAndLargeFiles) {
    const int limit = PlistTextForm::kMaximumDepth;
    // Builds the given number of levels around a single word; for example depth 2 with
    // dictionaries gives "{a={a=x;};}".
    auto nested = [](int depth, bool dictionaries) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += dictionaries ? "{a=" : "(";
        text += "x";
        for (int i = 0; i < depth; ++i) text += dictionaries ? ";}" : ")";
        return text;
    };
    std::string error;
    for (bool dictionaries : {false, true}) {
        // Exactly the limit is accepted and one more level is refused, for both arrays and
        // dictionaries.
        EXPECT_TRUE(PlistTextForm::parse(nested(limit, dictionaries), error)) << error;
        EXPECT_FALSE(PlistTextForm::parse(nested(limit + 1, dictionaries), error));
        EXPECT_EQ(error, "line 1: nested deeper than " + std::to_string(limit) + " levels");
    }
    // Deep enough to overflow the stack of a parser without a limit.
    EXPECT_FALSE(PlistTextForm::parse(std::string(200000, '('), error));

    // The two parentheses make this `kMaximumBytes` + 2 bytes, over the cap.
    std::string large = "(" + std::string(PlistTextForm::kMaximumBytes, ' ') + ")";
    EXPECT_FALSE(PlistTextForm::parse(large, error));
    EXPECT_EQ(error, "larger than " + std::to_string(PlistTextForm::kMaximumBytes) + " bytes");
    // Here the total is exactly `kMaximumBytes`, which is accepted, so the size cap includes its
    // own value.
    EXPECT_TRUE(PlistTextForm::parse("(" + std::string(PlistTextForm::kMaximumBytes - 2, ' ') + ")", error));
}

}  // namespace
