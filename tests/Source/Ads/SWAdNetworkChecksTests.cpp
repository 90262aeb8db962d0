// The network checks: the hosts file's size and text, the reachability
// flags' decision, the European region by carrier and time zone, and the
// stand-ins' readings that feed them (the time zone's link).
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/stat.h>

#include <fstream>

#include "Ads/SWAdNetworkChecks.h"
#include "Foundation/NSTimeZone.h"
#include "TestSupport.h"

namespace {

// Files over 10240 bytes block without being read. At exactly 10240 bytes the text is read and
// searched without regard to case, so a name in the last nine bytes still counts. Text that is not
// valid UTF-8, an empty file, a missing path, a pipe and a folder all give false.
TEST(SWAdNetworkChecksTest, HostsFileBlocksBySizeAndByText) {
    SWTest::TemporaryDirectory folder;
    // Pads with '#' to an exact byte count; a size below the text's length cuts it instead. That
    // is how the blocking name is made to end on the 10240th byte: 10231 bytes plus its nine.
    auto padded = [](std::string text, size_t size) {
        text.resize(size, '#');
        return text;
    };
    struct Case {
        const char* what;
        std::string content;
        bool blocks;
    };
    const Case cases[] = {
        {"plain", "127.0.0.1\tlocalhost\n", false},
        {"exactly 10240 bytes without the name", padded("127.0.0.1 localhost\n", 10240), false},
        {"exactly 10240 bytes with the name at the end", padded("127.0.0.1 localhost\n", 10231) + "googleads", true},
        {"10241 bytes blocks unread", padded("127.0.0.1 localhost\n", 10241), true},
        {"mixed case", "0.0.0.0 pagead2.GoogleAds.g.doubleclick.net\n", true},
        {"capitals", "0.0.0.0 GOOGLEADS.example\n", true},
        {"broken name", "0.0.0.0 google-ads.example\n", false},
        {"not UTF-8", "0.0.0.0 googleads.example \xff\xfe\n", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        std::string path = folder / "hosts";
        SWTest::writeFile(path, c.content);
        EXPECT_EQ(hostsFileBlocksAds(path), c.blocks) << c.what;
    }
    EXPECT_FALSE(hostsFileBlocksAds(folder / "missing")) << "no hosts file blocks nothing";
    // The pipe has no writer, so opening it to read would wait; the check returning here at all is
    // part of what is tested.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    EXPECT_FALSE(hostsFileBlocksAds(folder / "fifo")) << "a pipe neither blocks nor holds the check";
    ASSERT_EQ(::mkdir((folder / "folder").c_str(), 0755), 0);
    EXPECT_FALSE(hostsFileBlocksAds(folder / "folder"));
}

// In these cases a required connection makes the network unreachable unless it starts on traffic
// or on demand without the user, or the link is cellular (IsWWAN). Reachable without a required
// connection is enough, and 0 or IsWWAN alone is not.
TEST(SWAdNetworkChecksTest, ReachabilityFlagsDecide) {
    const SCNetworkReachabilityFlags reachable = kSCNetworkReachabilityFlagsReachable;
    const SCNetworkReachabilityFlags required = kSCNetworkReachabilityFlagsConnectionRequired;
    struct Case {
        SCNetworkReachabilityFlags flags;
        bool reachable;
    };
    const Case cases[] = {
        {0, false},
        {kSCNetworkReachabilityFlagsIsWWAN, false},
        {reachable, true},
        {reachable | kSCNetworkReachabilityFlagsIsWWAN | kSCNetworkReachabilityFlagsTransientConnection, true},
        {reachable | required, false},
        {reachable | required | kSCNetworkReachabilityFlagsConnectionOnTraffic, true},
        {reachable | required | kSCNetworkReachabilityFlagsConnectionOnDemand, true},
        // Needs the user, and not cellular: not reachable.
        {reachable | required | kSCNetworkReachabilityFlagsConnectionOnDemand | kSCNetworkReachabilityFlagsInterventionRequired,
         false},
        {reachable | required | kSCNetworkReachabilityFlagsInterventionRequired | kSCNetworkReachabilityFlagsIsWWAN, true},
    };
    for (const auto& c : cases) EXPECT_EQ(isNetworkReachableWithFlags(c.flags), c.reachable) << c.flags;

    // The stand-in answers through the platform's calls.
    SWSetNetworkReachabilityForTesting(std::optional<SCNetworkReachabilityFlags>(reachable));
    EXPECT_TRUE(isNetworkReachable());
    // An outer value holding no flags makes the reading fail, while the bare nullopt on the next
    // line clears the override entirely.
    SWSetNetworkReachabilityForTesting(std::optional<SCNetworkReachabilityFlags>(std::nullopt));
    EXPECT_FALSE(isNetworkReachable()) << "flags that cannot be read";
    SWSetNetworkReachabilityForTesting(std::nullopt);

    // Only a full-length AF_INET address gives a reachability object; a length of 8, a null
    // pointer and an AF_UNIX family each give null.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    EXPECT_NE(SCNetworkReachabilityCreateWithAddress(reinterpret_cast<sockaddr*>(&address), sizeof address), nullptr);
    EXPECT_EQ(SCNetworkReachabilityCreateWithAddress(reinterpret_cast<sockaddr*>(&address), 8), nullptr);
    EXPECT_EQ(SCNetworkReachabilityCreateWithAddress(nullptr, 16), nullptr);
    address.sin_family = AF_UNIX;
    EXPECT_EQ(SCNetworkReachabilityCreateWithAddress(reinterpret_cast<sockaddr*>(&address), sizeof address), nullptr);
}

// A European network code settles the answer whatever the zone. Otherwise the two-letter ISO code
// is matched, with EL and UK counted as members. Failing both, the zone decides by a Europe prefix
// in any case or by the GMT names shown.
TEST(SWAdNetworkChecksTest, TheEuropeanRegionByCarrierThenTimeZone) {
    // Null leaves a code unset, unlike the empty strings in the last case; both give false under a
    // non-European zone.
    auto carrier = [](const char* mcc, const char* iso) {
        CTCarrier c;
        if (mcc) c.mobileCountryCode = mcc;
        if (iso) c.isoCountryCode = iso;
        return std::optional<CTCarrier>(c);
    };
    struct Case {
        const char* what;
        std::optional<CTCarrier> carrier;
        const char* zone;
        bool european;
    };
    const Case cases[] = {
        {"German network code, zone ignored", carrier("262", "de"), "America/New_York", true},
        {"US carrier in Berlin", carrier("310", "us"), "Europe/Berlin", true},
        {"US carrier in New York", carrier("310", "us"), "America/New_York", false},
        {"no SIM, GMT (3 characters)", std::nullopt, "GMT", true},
        {"no SIM, 8 characters", std::nullopt, "Etc/GMT0", true},
        {"no SIM, lower-case europe", std::nullopt, "europe/paris", true},
        {"no SIM, Asia", std::nullopt, "Asia/Tokyo", false},
        {"Finland by its ISO code", carrier("999", "fi"), "America/New_York", true},
        {"Greece as EL and as GR", carrier("999", "EL"), "America/New_York", true},
        {"the old UK code", carrier("999", "uk"), "America/New_York", true},
        {"a code of three letters", carrier("999", "deu"), "America/New_York", false},
        {"not a member", carrier("999", "ch"), "America/New_York", false},
        {"a carrier without codes", carrier(nullptr, nullptr), "Asia/Tokyo", false},
        {"an empty country code", carrier("", ""), "America/Chicago", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isEURegion(c.carrier, c.zone), c.european) << c.what;
}

// The name is what follows the zoneinfo folder in the link's target, however that folder is
// reached. An empty name, a .. or empty part, a space, or a target outside any zoneinfo folder
// gives the empty string.
TEST(SWAdNetworkChecksTest, TimeZoneNamesFromTheLink) {
    struct Case {
        const char* target;
        const char* name;
    };
    const Case cases[] = {
        {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
        {"../../../usr/share/zoneinfo/America/Argentina/Buenos_Aires", "America/Argentina/Buenos_Aires"},
        {"/var/db/timezone/zoneinfo/Etc/GMT+5", "Etc/GMT+5"},
        {"/usr/share/zoneinfo/", ""},
        {"/usr/share/zoneinfo/Europe/../../etc/passwd", ""},
        {"/usr/share/zoneinfo/Europe//Berlin", ""},
        {"/usr/share/zoneinfo/Europe/Berlin extra", ""},
        {"/etc/localtime", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(NSTimeZone::zoneNameFromLinkTarget(c.target), c.name) << c.target;
}

}  // namespace
