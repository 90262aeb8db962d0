// The alert centre's decisions on their own: which server version is an
// update, which system is too new, and what of a news text an alert shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Controller/Other/SWAlertCenter.h"

namespace {

TEST(SWAlertCenter, WhichServerVersionIsAnUpdate) {
    struct Case {
        std::string server, application;
        bool update;
    };
    const std::string huge(60, '9');
    for (const Case& c : std::vector<Case>{
             {"2.10", "2.9", true},  // numeric per component, not textual
             {"2.9", "2.10", false},
             {"3.0", "3.0~beta2", true},
             {"2.9", "3.0~beta2", false},
             {"3.0", "3.0", false},
             {"3.0.1", "3.0", true},
             {"3.0", "3.0.0", false},
             {"3.0.0", "3.0", true},  // equal pairs: more components is newer
             // A line break or spaces around the server's text change nothing.
             {"3.0\n", "3.0", false},
             {"\r\n 3.0 \t\r\n", "3.0", false},
             {"3.1\n", "3.0", true},
             {"3.0\n", "3.0~beta1", true},
             // Components far past 64 bits are compared as digit strings.
             {"1." + huge, "1.5", true},
             {"1.5", "1." + huge, false},
             {"18446744073709551616", "18446744073709551615", true},
             {"0018446744073709551616", "18446744073709551616", false},
             // Other separators split too; empty components read 0.
             {"3-1", "3.0", true},
             {"3..1", "3.0.1", false},
             {"", "1.0.0", false},
             {"garbage", "1.0.0", false},
         }) {
        EXPECT_EQ(SWAlertCenter::versionIsUpdate(c.server, c.application), c.update)
            << "server \"" << c.server << "\" against " << c.application;
    }
}

TEST(SWAlertCenter, OnlySystemsAbove13AreWarnedAbout) {
    for (const char* version : {"14.2", "14", "15.0.1", "100.1"})
        EXPECT_TRUE(SWAlertCenter::systemVersionIsUnsupported(version)) << version;
    // 9 is not above 13: the major number is compared as a number.
    for (const char* version : {"13.7", "13", "9.3", "5.1.1", "013.0", ""})
        EXPECT_FALSE(SWAlertCenter::systemVersionIsUnsupported(version)) << version;
}

TEST(SWAlertCenter, NewsIsCappedAndShownWithoutControlCharacters) {
    EXPECT_EQ(SWAlertCenter::newsMessage("NEWS: A new tool\nis out."), "NEWS: A new tool\nis out.");
    EXPECT_EQ(SWAlertCenter::newsMessage("news: lower case"), std::nullopt);
    EXPECT_EQ(SWAlertCenter::newsMessage(" NEWS: late"), std::nullopt);
    EXPECT_EQ(SWAlertCenter::newsMessage(""), std::nullopt);
    const char raw[] = "NEWS:\x1b[2J\r\n\tbell\x07\x7f\0end";
    EXPECT_EQ(SWAlertCenter::newsMessage(std::string(raw, sizeof raw - 1)), "NEWS:[2J\nbellend");
    std::string longNews = "NEWS:" + std::string(100 * 1024, 'x');
    auto shown = SWAlertCenter::newsMessage(longNews);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->size(), kSWMaximumNewsBytes);
    EXPECT_TRUE(shown->starts_with("NEWS:xxx"));
}

}  // namespace
