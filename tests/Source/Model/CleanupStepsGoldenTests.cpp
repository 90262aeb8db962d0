// Every cleanup step, in analysis, test run and deletion, on a populated
// device: what it removes (or backs up) and what it logs must be exactly the
// items its rules name, as the device's planted items are tagged, and
// nothing else on the device may change; the items that every step must
// leave alone are checked by name after each run as well.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "App/SWBuilder.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCore+Steps.h"
#include "Model/SWCore.h"
#include "StepTestSupport.h"

using namespace StepTest;

namespace {

// One parameterised run: the step's key, a variant, and the run mode. The variant is 0 for every
// step except ATTACHMENTS and FILETYPECLEANUP.
struct StepCase {
    std::string step;
    int variant;  // attachments mode, or "APPLICATIONS" on (1) / off (0) for the file types
    RunMode mode;
};

// gtest calls this to print a case's parameter in failure messages, instead of the raw bytes of
// the struct.
void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.step << " (variant " << c.variant << ", " << runModeName(c.mode) << ")";
}

// Builds a unique test name from the step key plus its variant; for example, ATTACHMENTS with
// variant 2 becomes "ATTACHMENTS_Mode2_" followed by the mode's name. Without the variant suffix,
// the two cases of each variant step would share one name.
std::string caseName(const ::testing::TestParamInfo<StepCase>& info) {
    std::string name = info.param.step;
    if (info.param.step == "ATTACHMENTS") name += "_Mode" + std::to_string(info.param.variant);
    if (info.param.step == "FILETYPECLEANUP") name += info.param.variant ? "_WithApps" : "_WithoutApps";
    return name + "_" + runModeName(info.param.mode);
}

// Nine steps with variant 0, plus two variants each of ATTACHMENTS and FILETYPECLEANUP, make 13
// cases per mode and 39 in all.
std::vector<StepCase> allCases() {
    std::vector<StepCase> cases;
    for (RunMode mode : {RunMode::Analysis, RunMode::TestRun, RunMode::Deletion}) {
        for (const char* step : {"SAFARI", "APPLICATIONS", "OTAUPDATES", "BATTERYDATA", "DEPENDENCIES", "LOGFILES",
                                 "CACHEFILES", "TEMPFILES", "CUSTOMFILES"})
            cases.push_back({step, 0, mode});
        cases.push_back({"ATTACHMENTS", 1, mode});
        cases.push_back({"ATTACHMENTS", 2, mode});
        cases.push_back({"FILETYPECLEANUP", 0, mode});
        cases.push_back({"FILETYPECLEANUP", 1, mode});
    }
    return cases;
}

// The section title each step writes to the log. `at()` on a step missing from this map throws, so
// every step in allCases needs an entry.
const std::map<std::string, std::string> kTitles = {
    {"ATTACHMENTS", kSWAttachmentsTitle},   {"SAFARI", kSWSafariTitle},       {"APPLICATIONS", kSWApplicationsTitle},
    {"OTAUPDATES", kSWUpdatesTitle},        {"BATTERYDATA", kSWBatteryDataTitle},
    {"DEPENDENCIES", kSWDependenciesTitle}, {"LOGFILES", kSWLogFilesTitle},   {"CACHEFILES", kSWCacheFilesTitle},
    {"TEMPFILES", kSWTempFilesTitle},       {"FILETYPECLEANUP", kSWFileTypesTitle},
    {"CUSTOMFILES", kSWCustomFilesTitle},
};

// The suffix a test run appends to each unit it backs up instead of deleting.
constexpr std::string_view kBackup = ".SweeporaBackup";

// A path inside backups, named as before the backups: each component's
// backup suffix dropped (a test run backs up folders whole, and a later
// pass may back up what lies in a backed-up folder once more).
std::string withoutBackupSuffixes(const std::string& path) {
    std::string out;
    size_t i = 1;
    // Starts at index 1 to skip the leading slash, so the path must be absolute. For example,
    // "/a.SweeporaBackup/b.SweeporaBackup.SweeporaBackup" becomes "/a/b". The inner loop strips
    // the suffix repeatedly, but the `size() >` test keeps a component that is nothing but the
    // suffix.
    while (i <= path.size()) {
        size_t end = path.find('/', i);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(i, end - i);
        while (part.size() > kBackup.size() && part.ends_with(kBackup)) part.resize(part.size() - kBackup.size());
        out += "/" + part;
        i = end + 1;
    }
    return out;
}

// Lists at most `limit` paths for a failure message. With 30 paths it prints 25, then "... (30 in
// all)"; with exactly 25 it prints no count line.
std::string listed(const std::set<std::string>& paths, size_t limit = 25) {
    std::string text;
    size_t n = 0;
    for (const auto& path : paths) {
        if (n++ == limit) {
            text += "  ... (" + std::to_string(paths.size()) + " in all)\n";
            break;
        }
        text += "  " + path + "\n";
    }
    return text;
}

// The set difference a − b, used to show each side of a mismatch separately.
std::set<std::string> minus(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> out;
    for (const auto& x : a) {
        if (!b.count(x)) out.insert(x);
    }
    return out;
}

class CleanupStepGolden : public ::testing::TestWithParam<StepCase> {
protected:
    // Returns the device to its planted state. A non-empty list of differences means earlier tests
    // left changes behind, so the case stops there. `front()` is only streamed when the assertion
    // fails, i.e. when the list is non-empty.
    void SetUp() override {
        auto differences = PopulatedDevice::shared().reset();
        ASSERT_TRUE(differences.empty()) << "the device is not as populated: " << differences.front();
        ASSERT_EQ(chdir("/"), 0);
    }
    // `(void)!` discards chdir's result without an unused-result warning.
    void TearDown() override { (void)!chdir("/"); }
};

TEST_P(CleanupStepGolden, TakesWhatItsRulesNameAndNothingElse) {
    const StepCase& c = GetParam();
    PopulatedDevice& device = PopulatedDevice::shared();
    SWPreferences::Settings& settings = SWPreferences::standardSettings();
    // Only a test run backs items up instead of deleting them.
    settings.setTestMode(c.mode == RunMode::TestRun);
    // The applications step stays enabled except for FILETYPECLEANUP variant 0. This lets the
    // file-types expectations differ with that setting.
    settings.setCleanupStep("APPLICATIONS", c.step != "FILETYPECLEANUP" || c.variant == 1);
    // Steps other than ATTACHMENTS run with attachments mode 1.
    settings.setMessageAttachmentsMode(c.step == "ATTACHMENTS" ? c.variant : 1);
    SWCore& core = SWBuilder::shared().core();
    // The step must be registered exactly once, or the result would not belong to one step.
    ASSERT_EQ(core.cleanupBlocks().count(c.step), 1u);
    core.setAnalyze(c.mode == RunMode::Analysis);

    Snapshot before = snapshot();
    core.cleanStep(c.step, settings);
    Snapshot after = snapshot();
    // Derives, from the planted items' tags, the units the step logs and the units it removes
    // without logging.
    Expectation expected = expectationFor(device.items(), c.step, c.variant, c.mode);
    bool planted = false;
    for (const auto& item : device.items()) {
        // `rfind(step, 0) == 0` is a prefix test: any tag beginning with the step key counts as
        // planted for that step.
        for (const auto& tag : item.tags) planted = planted || tag.rfind(c.step, 0) == 0;
    }
    // Older systems lack some places (battery logs before iOS 8).
    if (planted) {
        // Planted items must yield some expectation. DEPENDENCIES is exempt because it may name no
        // files.
        ASSERT_FALSE(expected.units.empty() && expected.unlogged.empty() && c.step != "DEPENDENCIES")
            << "the populated device has nothing for this step";
    }

    EXPECT_EQ(core.stepCount(), 1u);
    std::string title = kTitles.at(c.step);
    // The title must stand on its own line, underlined by as many '#' as it has characters; a
    // 5-character title needs "#####".
    EXPECT_NE(logText().find("\n" + title + "\n" + std::string(title.size(), '#') + "\n"), std::string::npos)
        << "section title missing";

    // What must survive every step, by name.
    for (const auto& path : device.tagged(DevicePlantTag::Keep)) {
        auto was = before.find(path);
        ASSERT_NE(was, before.end()) << "not planted: " << path;
        auto is = after.find(path);
        EXPECT_TRUE(is != after.end() && is->second.sameAs(was->second)) << "must survive: " << path;
    }

    std::vector<std::string> logged = loggedPaths();
    std::set<std::string> loggedSet(logged.begin(), logged.end());
    std::set<std::string> expectedLogged = expand(expected.units, before);
    std::set<std::string> removed, added, changed;
    // Sorts every path into removed, changed (present in both snapshots but not the same), or
    // added (below).
    for (const auto& [path, state] : before) {
        auto it = after.find(path);
        if (it == after.end()) {
            removed.insert(path);
        } else if (!it->second.sameAs(state)) {
            changed.insert(path);
        }
    }
    for (const auto& [path, state] : after) {
        if (!before.count(path)) added.insert(path);
    }
    // Purging packages rewrites the package database.
    if (c.step == "DEPENDENCIES" && c.mode == RunMode::Deletion) changed.erase("/private/var/lib/dpkg/status");

    switch (c.mode) {
        case RunMode::Analysis:
            // An analysis must leave the device untouched, yet log exactly the units that would
            // go.
            EXPECT_TRUE(removed.empty() && added.empty() && changed.empty())
                << "an analysis changed the device:\n" << listed(removed) << listed(added) << listed(changed);
            EXPECT_EQ(loggedSet, expectedLogged) << "logged but not expected:\n"
                                                 << listed(minus(loggedSet, expectedLogged))
                                                 << "expected but not logged:\n"
                                                 << listed(minus(expectedLogged, loggedSet));
            break;
        case RunMode::Deletion: {
            // Deletion removes the logged and the unlogged units alike; only the logged ones are
            // compared with the log.
            std::set<std::string> all = expected.units;
            all.insert(expected.unlogged.begin(), expected.unlogged.end());
            std::set<std::string> expectedRemoved = expand(all, before);
            EXPECT_EQ(removed, expectedRemoved) << "removed but not expected:\n"
                                                << listed(minus(removed, expectedRemoved))
                                                << "expected but still there:\n"
                                                << listed(minus(expectedRemoved, removed));
            EXPECT_TRUE(added.empty() && changed.empty()) << "changed:\n" << listed(added) << listed(changed);
            EXPECT_EQ(loggedSet, expectedLogged) << "logged but not expected:\n"
                                                 << listed(minus(loggedSet, expectedLogged))
                                                 << "expected but not logged:\n"
                                                 << listed(minus(expectedLogged, loggedSet));
            EXPECT_EQ(logged.size(), loggedSet.size()) << "a removed item was logged twice";
            // The device tools' call log, when a tool ran earlier, is
            // counted with the rest.
            EXPECT_EQ(core.fileCount(), loggedPaths(true).size());
            break;
        }
        case RunMode::TestRun: {
            // Each unit is now its backup, with the same contents; nothing
            // else is gone or new.
            std::set<std::string> expectedMoved = expand(expected.units, before);
            EXPECT_EQ(removed, expectedMoved) << "moved but not expected:\n"
                                              << listed(minus(removed, expectedMoved))
                                              << "expected but not moved:\n"
                                              << listed(minus(expectedMoved, removed));
            for (const auto& unit : expected.units) {
                // Only units present before the run can have a backup.
                if (before.count(unit)) {
                    EXPECT_TRUE(after.count(unit + std::string(kBackup))) << "no backup of " << unit;
                }
            }
            std::set<std::string> restored;
            for (const auto& path : added) {
                // Each new path, once its backup suffixes are stripped, must name a path that
                // existed before and whose state matches it.
                std::string original = withoutBackupSuffixes(path);
                restored.insert(original);
                auto was = before.find(original);
                EXPECT_TRUE(was != before.end() && after.at(path).sameAs(was->second))
                    << "a backup that is no copy of what was there: " << path;
            }
            // Equality both ways: every moved path has a backup, and no backup lacks an original.
            EXPECT_EQ(restored, expectedMoved);
            EXPECT_TRUE(changed.empty()) << "changed:\n" << listed(changed);
            std::set<std::string> loggedOriginals;
            // Logged paths may name backups, so their suffixes are stripped before comparing them
            // with the expected originals.
            for (const auto& path : loggedSet) loggedOriginals.insert(withoutBackupSuffixes(path));
            EXPECT_EQ(loggedOriginals, expectedLogged) << "logged but not expected:\n"
                                                       << listed(minus(loggedOriginals, expectedLogged))
                                                       << "expected but not logged:\n"
                                                       << listed(minus(expectedLogged, loggedOriginals));
            break;
        }
    }
}

// caseName gives each of the 39 cases its readable, unique name.
INSTANTIATE_TEST_SUITE_P(Steps, CleanupStepGolden, ::testing::ValuesIn(allCases()), caseName);

}  // namespace
