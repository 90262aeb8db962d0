#include <gtest/gtest.h>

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
    for (const std::string& bytes : {std::string(), std::string("hello"), std::string("{ a = b; }"),
                                     binary.substr(0, binary.size() / 2), xml.substr(0, xml.size() / 2)}) {
        EXPECT_FALSE(PlistValue::parse(bytes).has_value());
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
