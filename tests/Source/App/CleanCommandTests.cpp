// "-clean" run as the executable inside a populated device: with the stored
// settings it deletes, and "-printresults" reports exactly what went.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <set>

#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PropertyList.h"
#include "StepTestSupport.h"
#include "TestSupport.h"

using namespace StepTest;

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// Every step switched off in the stored settings.
void storeAllStepsOff() {
    std::string path = NSUserDefaults::standardUserDefaultsPath();
    auto settings = PlistValue::readFile(path);
    ASSERT_TRUE(settings && settings->isDictionary());
    PlistValue::Dictionary steps;
    for (const char* key : {"SAFARI", "APPLICATIONS", "OTAUPDATES", "BATTERYDATA", "DEPENDENCIES", "LOGFILES",
                            "CACHEFILES", "TEMPFILES", "FILETYPECLEANUP", "CUSTOMFILES"})
        steps[key] = false;
    steps["ATTACHMENTS"] = 0;
    settings->dictionaryValue()["cleanupSettings"] = steps;
    ASSERT_TRUE(settings->writeFile(path, PlistValue::Format::Binary));
}

// Test mode switched on in the stored settings.
void storeTestMode() {
    std::string path = NSUserDefaults::standardUserDefaultsPath();
    auto settings = PlistValue::readFile(path);
    ASSERT_TRUE(settings && settings->isDictionary());
    settings->dictionaryValue()["testMode"] = true;
    ASSERT_TRUE(settings->writeFile(path, PlistValue::Format::Binary));
}

// The entries a test run has moved into backups: the backups and what lies
// below them.
// Whether the path is a backup or lies inside one.
bool inBackup(const std::string& path) {
    size_t end = 0;
    bool found = false;
    while (!found && end != std::string::npos) {
        end = path.find('/', end + 1);
        found = isBackupName(path.substr(0, end));
    }
    return found;
}

size_t entriesInBackups(const Snapshot& items) {
    size_t count = 0;
    for (const auto& [path, state] : items) count += inBackup(path) ? 1 : 0;
    return count;
}

// "-clean -printresults" run between two snapshots of the device, with the
// last four lines it printed ("success=", "freed=", "deleted=",
// "shouldrespring=").
struct PrintedClean {
    Snapshot before;
    SWTest::ProcessResult result;
    Snapshot after;
    std::vector<std::string> last;
};

PrintedClean runPrintedClean() {
    PrintedClean clean;
    clean.before = snapshot();
    clean.result = SWTest::runProcess({kExecutable, "-clean", "-printresults"});
    clean.after = snapshot();
    auto out = lines(clean.result.out);
    if (out.size() >= 4) clean.last.assign(out.end() - 4, out.end());
    return clean;
}

class CleanCommand : public ::testing::Test {
protected:
    void SetUp() override {
        auto differences = PopulatedDevice::shared().reset();
        ASSERT_TRUE(differences.empty()) << differences.front();
        clearDeviceToolCalls(DeviceImage("/"));
    }
};

TEST_F(CleanCommand, PrintResultsCountsExactlyWhatDisappeared) {
    PopulatedDevice& device = PopulatedDevice::shared();
    const auto [before, result, after, last] = runPrintedClean();
    ASSERT_EQ(result.status, 0) << result.err;
    ASSERT_EQ(last.size(), 4u) << result.out;
    EXPECT_EQ(last[0], "success=true");
    // The freed space is the growth of the file systems' free space, which
    // the host's other work moves as well; only its form is certain.
    EXPECT_TRUE(std::regex_match(last[1], std::regex("freed=[0-9.,]+ [A-Za-z]+"))) << last[1];
    ASSERT_EQ(last[2].rfind("deleted=", 0), 0u);
    EXPECT_EQ(last[3], "shouldrespring=true");
    uint64_t deleted = std::stoull(last[2].substr(8));

    // What went without being counted: the crash reports' links and the
    // package manager's own files.
    std::set<std::string> uncounted = device.tagged(DevicePlantTag::LogLink);
    for (const auto& path : device.tagged(DevicePlantTag::Purged)) uncounted.insert(path);
    std::set<std::string> disappeared, counted;
    for (const auto& [path, state] : before) {
        if (after.count(path)) continue;
        disappeared.insert(path);
        if (!uncounted.count(path)) counted.insert(path);
    }
    for (const auto& path : uncounted) EXPECT_TRUE(disappeared.count(path)) << path;
    EXPECT_GT(disappeared.size(), 100u);

    // The run's log names each counted item once, and every one of them is
    // gone (the device tools' own call log, written during the run, among
    // them).
    std::vector<std::string> logged = loggedPaths(true);
    EXPECT_EQ(deleted, logged.size());
    std::set<std::string> loggedOnDevice;
    for (const auto& path : logged) {
        if (!isVolatile(path)) loggedOnDevice.insert(path);
    }
    EXPECT_EQ(loggedOnDevice, counted);
    EXPECT_EQ(deleted, counted.size() + (logged.size() - loggedOnDevice.size()));

    for (const auto& path : device.tagged(DevicePlantTag::Keep)) EXPECT_TRUE(after.count(path)) << path;
}

// A test run counts each entry it moves into a backup once: a group
// container that several applications share is cleaned once, and nothing
// that is a backup already (nor anything inside one) is moved again. A
// second test run counts what the first one moved aside, once each, as a
// deletion would remove it, and leaves it where it is.
TEST_F(CleanCommand, ATestRunCountsTheEntriesItMovesIntoBackups) {
    storeTestMode();
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run == 1 ? "the first test run" : "a second test run on the same device");
        const auto [before, result, after, last] = runPrintedClean();
        ASSERT_EQ(result.status, 0) << result.err;
        ASSERT_EQ(last.size(), 4u) << result.out;
        ASSERT_EQ(last[2].rfind("deleted=", 0), 0u) << result.out;
        uint64_t deleted = std::stoull(last[2].substr(8));
        // The run's own log and the device tools' call log, which snapshots
        // leave out, are counted as they go to backups too.
        size_t volatileEntries = loggedPaths(true).size() - loggedPaths(false).size();
        size_t backups = entriesInBackups(after) - entriesInBackups(before);
        // What the earlier run moved aside, counted and left in place.
        std::vector<std::string> logged = loggedPaths(false);
        EXPECT_EQ(std::set<std::string>(logged.begin(), logged.end()).size(), logged.size()) << "an item counted twice";
        size_t earlier = 0;
        for (const auto& path : logged) {
            if (!before.count(path) || !inBackup(path)) continue;
            ++earlier;
            EXPECT_TRUE(after.count(path) && after.at(path) == before.at(path)) << "moved again: " << path;
        }
        if (run == 1) {
            EXPECT_GT(backups, 100u);
            EXPECT_EQ(earlier, 0u);
        } else {
            EXPECT_GT(earlier, 100u);
        }
        EXPECT_EQ(deleted, backups + volatileEntries + earlier);
        // A backup moved again, or an entry of a folder's backup moved into
        // a backup of its own, adds to the count and not to the entries.
        for (const auto& [path, state] : after) {
            EXPECT_EQ(path.find(".SweeporaBackup.SweeporaBackup"), std::string::npos) << path;
        }
    }
}

// Stored settings that do not read are never replaced by the defaults for
// a run that deletes: "-clean" keeps a backup of every file it takes, says
// why on standard error (naming the kept file), and reports as usual.
TEST_F(CleanCommand, SettingsThatDoNotReadMakeATestRunThatSaysSo) {
    const std::string path = NSUserDefaults::standardUserDefaultsPath();
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no property list", "bplist00 damaged"},
        {"no dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
    };
    for (const auto& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
        const std::string settings = SWTest::readFile(path);
        SWTest::writeFile(path, damaged.bytes);
        Snapshot before = snapshot();
        auto result = SWTest::runProcess({kExecutable, "-clean", "-printresults"});
        Snapshot after = snapshot();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("kept as " + path + ".unreadable"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("nothing is deleted for good"), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("kept as"), std::string::npos) << "the results stay readable";
        EXPECT_NE(result.out.find("success=true"), std::string::npos) << result.out;
        size_t taken = 0, backups = 0;
        for (const auto& [file, state] : before) taken += after.count(file) ? 0 : 1;
        for (const auto& [file, state] : after) backups += isBackupName(file) ? 1 : 0;
        EXPECT_GT(taken, 100u);
        EXPECT_GT(backups, 100u) << "files went to backups";
        // The touch application launched and left without a change saves
        // only what it writes back for itself (the language, the plug-ins):
        // the next run finds no setting of the clean beside the kept file,
        // and is still a test run.
        auto touch = SWTest::runProcess({"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", kExecutable}, "", 120);
        EXPECT_EQ(touch.status, 0) << touch.err;
        auto saved = PlistValue::readFile(path);
        ASSERT_TRUE(saved && saved->isDictionary()) << "leaving saved the settings";
        EXPECT_TRUE(saved->objectForKey("language"));
        auto next = SWTest::runProcess({kExecutable, "-clean", "-printresults"});
        EXPECT_NE(next.err.find("kept as " + path + ".unreadable"), std::string::npos) << next.err;
        EXPECT_NE(next.err.find("nothing is deleted for good"), std::string::npos) << next.err;
        unlink((path + ".unreadable").c_str());
        SWTest::writeFile(path, settings);
    }
}

TEST_F(CleanCommand, NothingEnabledReportsZero) {
    storeAllStepsOff();
    auto result = SWTest::runProcess({kExecutable, "-clean", "-printresults", "-ignored"});
    EXPECT_EQ(result.status, 0);
    auto out = lines(result.out);
    ASSERT_EQ(out.size(), 4u) << result.out;
    EXPECT_EQ(out[0], "success=true");
    EXPECT_EQ(out[1], "freed=0.00 B");
    EXPECT_EQ(out[2], "deleted=0");
    EXPECT_EQ(out[3], "shouldrespring=false");
}

TEST_F(CleanCommand, WithoutPrintResultsItCleansQuietly) {
    for (std::vector<std::string> args : {std::vector<std::string>{kExecutable, "-clean"},
                                          std::vector<std::string>{kExecutable, "-clean", "-unknown"}}) {
        SCOPED_TRACE(args.back());
        ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
        auto result = SWTest::runProcess(args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out.find("success="), std::string::npos);
        EXPECT_EQ(access("/private/var/mobile/Documents/export.log", F_OK), -1) << "nothing was cleaned";
    }
}

TEST_F(CleanCommand, AutoRespringStaysQuietWhenCacheAndTemporaryFilesAreOff) {
    storeAllStepsOff();
    auto result = SWTest::runProcess({kExecutable, "-clean", "-autorespring"});
    EXPECT_EQ(result.status, 0);
    for (const auto& call : readDeviceToolCalls(DeviceImage("/"))) {
        ASSERT_FALSE(call.empty());
        EXPECT_NE(call[0], "uicache");
        EXPECT_NE(call[0], "sbreload");
        EXPECT_NE(call[0], "launchctl");
    }
}

}  // namespace
