// The daemon table of each system and the reading of launchctl's listing.
#include <gtest/gtest.h>

#include <algorithm>

#include "Foundation/NSFoundationVersion.h"
#include "Model/Items/Togglable/SWDaemonList.h"
#include "Model/Items/Togglable/SWOverrideDaemon.h"

namespace {

// Returns a pointer into the table for the entry whose key matches exactly, or nullptr when no
// entry has that key; the pointer is good only while the table lives.
const SWDaemonGroupEntry* group(const std::vector<SWDaemonGroupEntry>& table, const std::string& key) {
    auto found = std::find_if(table.begin(), table.end(), [&](const auto& entry) { return entry.key == key; });
    return found == table.end() ? nullptr : &*found;
}

bool holds(const std::vector<SWDaemonGroupEntry>& table, const std::string& key, const std::string& daemon) {
    const auto* entry = group(table, key);
    // Requires the daemon to appear exactly once in the group, so an identifier listed twice fails
    // just as a missing one does.
    return entry && std::count(entry->daemonIdentifiers.begin(), entry->daemonIdentifiers.end(), daemon) == 1;
}

TEST(DaemonTable, GroupsKeysAndOrder) {
    // Builds the table as it stands for an iOS 13 Foundation version; the counts below hold for
    // that version only.
    auto table = SWDaemonList::groupTable(kSWFoundationVersion_iOS_13_0);
    ASSERT_EQ(table.size(), 25u);
    EXPECT_EQ(table.front().key, "safe");
    EXPECT_EQ(table.back().key, "home");
    size_t daemons = 0;
    for (const auto& entry : table) {
        SCOPED_TRACE(entry.key);
        std::string upper = entry.key;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        // "home" is the one group whose label keys do not follow its own key uppercased: its keys
        // are HOMEKITDAEMONLBL and HOMEKITDAEMONMSG.
        if (entry.key == "home") upper = "HOMEKIT";
        EXPECT_EQ(entry.titleKey, upper + "DAEMONLBL");
        EXPECT_EQ(entry.descriptionKey, upper + "DAEMONMSG");
        EXPECT_FALSE(entry.daemonIdentifiers.empty());
        daemons += entry.daemonIdentifiers.size();
    }
    // Summed over every group, so an identifier listed in two groups counts twice toward the 69.
    EXPECT_EQ(daemons, 69u);
    EXPECT_EQ(group(table, "log")->daemonIdentifiers.size(), 21u);
    EXPECT_EQ(group(table, "access")->daemonIdentifiers.back(), "com.apple.storage_mounter");
}

TEST(DaemonTable, DaemonsThatCameAndWentWithTheReleases) {
    const struct {
        double foundation;
        bool softwareupdated;  // in "ota"
        bool crashHousekeeping;  // in "log"
    } cases[] = {
        {kSWFoundationVersion_iOS_7_1, true, true},
        {kSWFoundationVersion_iOS_8_0, false, true},
        {kSWFoundationVersion_iOS_8_1, false, true},  // at exactly 8.1 it is still there
        {1142.14, false, false},                      // 8.2
        {kSWFoundationVersion_iOS_13_0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.foundation);
        // The table is rebuilt for each version, and softwareupdateservicesd is expected in "ota"
        // at every version listed here.
        auto table = SWDaemonList::groupTable(c.foundation);
        EXPECT_EQ(holds(table, "ota", "com.apple.mobile.softwareupdated"), c.softwareupdated);
        EXPECT_EQ(holds(table, "log", "com.apple.CrashHousekeeping"), c.crashHousekeeping);
        EXPECT_TRUE(holds(table, "ota", "com.apple.softwareupdateservicesd"));
    }
}

TEST(OverrideValues, BooleansAndWords) {
    const struct {
        const char* value;
        bool disabled;
    } cases[] = {
        {"true", true},    {"false", false}, {"disabled", true}, {"enabled", false}, {"1", true},
        {"0", false},      {"YES", true},    {"no", false},      {"", false},        {"  +007", true},
        {"Disabled", false},  // the words are the tool's own, in its case; anything else follows the boolean rule
    };
    // The cases pin down that only the exact lowercase words are special: "YES" and "  +007" count
    // as disabled, while "no", "", "0" and "Disabled" do not.
    for (const auto& c : cases) EXPECT_EQ(SWOverrideDaemon::valueMeansDisabled(c.value), c.disabled) << c.value;
}

TEST(OverrideValues, ListingLines) {
    const std::string listing =
        "disabled services = {\n"
        "\t\"com.apple.awdd\" => true\n"
        "\t\"com.apple.gamed\" => enabled\n"
        "\t\"odd\" => a => b\n"
        "\t\"com.apple.passd\" => disabled\r\n"
        "\n"
        "\t\"com.apple.awdd\" => false\n"
        "}\n"
        "\n"
        "login item associations = {\n"
        "}\n";
    // The later "awdd" line replaces the earlier true, so the last one wins. The trailing \r after
    // "disabled" is not kept, the "odd" line with two arrows yields nothing, and the empty second
    // section adds nothing.
    EXPECT_EQ(SWOverrideDaemon::overridesInOutput(listing),
              (std::map<std::string, std::string>{
                  {"com.apple.awdd", "false"}, {"com.apple.gamed", "enabled"}, {"com.apple.passd", "disabled"}}));
    // Empty output gives an empty map rather than failing.
    EXPECT_TRUE(SWOverrideDaemon::overridesInOutput("").empty());
}

}  // namespace
