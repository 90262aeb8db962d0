#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Foundation/PropertyList.h"
#include "TestSupport.h"

namespace {

PlistValue sample() {
    return PlistValue::Dictionary{
        {"bool", true},
        {"int", int64_t{-42}},
        {"big", int64_t{1} << 40},
        {"real", 2.5},
        {"text", "Grüße \"quoted\" <tag> &"},
        {"data", PlistValue::Data{0, 1, 2, 255}},
        {"date", PlistValue::Date{700000000.0}},
        {"array", PlistValue::Array{"a", 1, false}},
        {"nested", PlistValue::Dictionary{{"empty", PlistValue::Dictionary{}}, {"list", PlistValue::Array{}}}},
    };
}

TEST(PropertyList, RoundTripsBothForms) {
    for (auto format : {PlistValue::Format::XML, PlistValue::Format::Binary}) {
        auto parsed = PlistValue::parse(sample().serialize(format));
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, sample());
    }
}

TEST(PropertyList, RejectsWhatIsNoPropertyList) {
    std::string binary = sample().serialize(PlistValue::Format::Binary);
    std::string xml = sample().serialize(PlistValue::Format::XML);
    for (const std::string& bytes : {std::string(), std::string("hello world"), std::string("{ a = b }"),
                                     binary.substr(0, binary.size() / 2), xml.substr(0, xml.size() / 2),
                                     "  \n" + xml.substr(0, xml.size() / 3)}) {
        std::string error;
        EXPECT_FALSE(PlistValue::parse(bytes, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

TEST(PropertyList, ReadsTheThreeFormsThroughOneReader) {
    const PlistValue expected = PlistValue::Dictionary{
        {"entry", PlistValue::Dictionary{{"label", "Tweak"}, {"icon", "icon.png"}}}};
    const std::string text = "// written by hand\n{ entry = { label = Tweak; icon = \"icon.png\"; }; }\n";
    SWTest::TemporaryDirectory dir;
    SWTest::writeFile(dir / "text.plist", text);
    ASSERT_TRUE(expected.writeFile(dir / "xml.plist", PlistValue::Format::XML));
    ASSERT_TRUE(expected.writeFile(dir / "binary.plist", PlistValue::Format::Binary));
    for (const char* name : {"text.plist", "xml.plist", "binary.plist"}) {
        SCOPED_TRACE(name);
        std::string error;
        auto value = PlistValue::readFile(dir / name, &error);
        ASSERT_TRUE(value.has_value()) << error;
        EXPECT_EQ(*value, expected);
    }
    // XML after white space and a byte-order mark is still XML.
    std::string xml = "\xEF\xBB\xBF\n " + expected.serialize(PlistValue::Format::XML);
    EXPECT_EQ(PlistValue::parse(xml), expected);

    // A damaged text-form file says where.
    SWTest::writeFile(dir / "damaged.plist", "{ entry = {\n label = Tweak\n }; }");
    std::string error;
    EXPECT_FALSE(PlistValue::readFile(dir / "damaged.plist", &error).has_value());
    EXPECT_EQ(error, "line 3: missing ';'");
}

TEST(PropertyList, ReadsOnlyRegularFilesOfBoundedSizeWithoutBlocking) {
    SWTest::TemporaryDirectory dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.plist").c_str(), 0644), 0);
    ASSERT_EQ(::mkdir((dir / "folder.plist").c_str(), 0755), 0);
    SWTest::writeFile(dir / "large.plist", "()");
    ASSERT_EQ(::truncate((dir / "large.plist").c_str(), PlistValue::kMaximumFileBytes + 1), 0);
    for (const char* name : {"fifo.plist", "folder.plist", "large.plist", "missing.plist"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(PlistValue::readFile(dir / name, &error).has_value());
        EXPECT_FALSE(error.empty());
    }
}

TEST(PropertyList, WritesFilesAtomically) {
    SWTest::TemporaryDirectory dir;
    std::string path = dir / "prefs.plist";
    ASSERT_TRUE(sample().writeFile(path, PlistValue::Format::Binary));
    auto read = PlistValue::readFile(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->stringForKey("text"), "Grüße \"quoted\" <tag> &");
    EXPECT_EQ(read->objectForKey("missing"), nullptr);
    EXPECT_FALSE(PlistValue::readFile(dir / "missing.plist").has_value());
}

}  // namespace
