// A whole cleanup on several threads does what it does on one: the same log,
// byte for byte and in the same order, the same counters and freed space,
// and the same device afterwards, in analysis, test run and deletion. The
// populated device gets trees worth several threads in the places whole
// folders (message attachments) and single files (log files) are taken:
// wide folders, a folder of thousands of entries, a chain deeper than the
// threads go, names that are not UTF-8 or hold line breaks, links, and
// a file whose backup path is taken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "App/SWBuilder.h"
#include "DeviceTools.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCore.h"
#include "StepTestSupport.h"
#include "TestSupport.h"

using namespace StepTest;

namespace {

void write(const std::string& path, const std::string& content) {
    SWTest::writeFile(path, content);
    ASSERT_EQ(chown(path.c_str(), 501, 501), 0) << path;
}

void makeFolder(const std::string& path) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
    ASSERT_EQ(chown(path.c_str(), 501, 501), 0) << path;
}

void plantTree(const std::string& root, bool large) {
    makeFolder(root);
    for (int d = 0; d < 6; ++d) {
        std::string dir = root + "/d" + std::to_string(d);
        makeFolder(dir);
        for (int s = 0; s < 3; ++s) {
            std::string sub = dir + "/s" + std::to_string(s);
            makeFolder(sub);
            for (int f = 0; f < 150; ++f) write(sub + "/f" + std::to_string(f) + ".log", std::string(f % 37, 'x'));
        }
        makeFolder(dir + "/empty");
    }
    if (large) {
        makeFolder(root + "/large");
        // Fewer than the 10,000 entries from which a folder is listed in
        // inode order: the two runs' trees are made anew, with new inodes.
        for (int f = 0; f < 3000; ++f) write(root + "/large/entry" + std::to_string(f), f % 100 ? "" : "data");
    }
    std::string deep = root + "/deep";
    for (int i = 0; i < 30; ++i) {
        makeFolder(deep);
        write(deep + "/level" + std::to_string(i) + ".log", "at depth");
        deep += "/c";
    }
    write(root + "/d1/s0/b\xff\xfe.log", "not UTF-8");
    write(root + "/d2/line\nbreak.log", "line break");
    ASSERT_EQ(symlink("/etc", (root + "/d3/etc.log").c_str()), 0);
    // A test run must skip this one, with a line in the log.
    write(root + "/d4/s1/taken.log", "mine");
    write(root + "/d4/s1/taken.log.SweeporaBackup", "someone else's");
}

struct Outcome {
    std::string log;
    uint64_t files = 0;
    uint64_t bytes = 0;
    uint64_t steps = 0;
    Snapshot device;
};

// prepare: populate the device again and plant the trees first. An analysis
// changes nothing, so the second one runs on the very device the first saw
// (populating again may leave folders of other sizes).
Outcome cleanAll(RunMode mode, unsigned threads, bool prepare = true) {
    Outcome outcome;
    if (prepare) {
        auto differences = PopulatedDevice::shared().reset();
        EXPECT_TRUE(differences.empty()) << "the device is not as populated: " << differences.front();
        plantTree("/private/var/mobile/Library/SMS/Attachments/parallel", true);
        plantTree("/private/var/mobile/Library/Logs/parallel", false);
    }
    EXPECT_EQ(chdir("/"), 0);
    // The package tools' call log grows with every run that calls them, and
    // a test run leaves its backup: each run starts without either.
    unlink(kDeviceToolLogPath);
    unlink((std::string(kDeviceToolLogPath) + ".SweeporaBackup").c_str());

    SWPreferences::Settings& settings = SWPreferences::standardSettings();
    settings.setTestMode(mode == RunMode::TestRun);
    settings.setMessageAttachmentsMode(1);
    SWCore& core = SWBuilder::shared().core();
    core.setAnalyze(mode == RunMode::Analysis);
    SWCore::setWalkThreadLimit(threads);
    core.cleanWithSettings(settings);
    SWCore::setWalkThreadLimit(0);

    outcome.files = core.fileCount();
    outcome.bytes = core.freedSpace();
    outcome.steps = core.stepCount();
    // The summary's date may differ; and a deletion's freed space is what
    // the disk gained meanwhile, which on a disk that others write to is
    // not the run's alone.
    outcome.log = logText();
    // An analysis's search of "/" also counts what it finds in the trees the
    // sandbox shows from the host, the build and source folders among them
    // (twice: the build folder lies in the source folder), which builds and
    // test runs on the host change meanwhile: those entries are left out,
    // from the log and from the count, whose line goes with them (the count
    // itself is compared). A test run or deletion can neither rename nor
    // remove anything there and counts none of it.
    outcome.files -= leaveOutHostEntries(outcome.log);
    // An analysis's total is left out too: it sums those files as well,
    // which may grow between the runs (once, on a loaded machine, the second
    // of two analyses counted the same files but 8,958 bytes more); the
    // paths, their order and the file count are still compared.
    for (const char* line : {"\nDate: ", "\nNumber of files: ", "\nTotal size: "}) {
        if (std::strcmp(line, "\nTotal size: ") == 0 && mode == RunMode::TestRun) continue;
        size_t at = outcome.log.find(line);
        if (at != std::string::npos) outcome.log.erase(at, outcome.log.find('\n', at + 1) - at);
    }
    outcome.device = snapshot();
    // Times are those of the populating and of the run's renames.
    for (auto& [path, state] : outcome.device) state.mtimeNs = 0;
    return outcome;
}

std::string firstDifference(const std::string& a, const std::string& b) {
    size_t at = std::mismatch(a.begin(), a.begin() + static_cast<long>(std::min(a.size(), b.size())), b.begin()).first -
                a.begin();
    size_t from = at > 300 ? at - 300 : 0;
    return "the logs differ from byte " + std::to_string(at) + ":\n--- one thread:\n" + a.substr(from, 600) +
           "\n--- several:\n" + b.substr(from, 600);
}

class ParallelRun : public ::testing::TestWithParam<RunMode> {
protected:
    void TearDown() override {
        SWCore::setWalkThreadLimit(0);
        (void)!chdir("/");
    }
};

TEST_P(ParallelRun, DoesWhatTheOneThreadRunDoes) {
    ASSERT_GT(SWCore::walkThreads(), 1u) << "this machine runs walks on one thread only";
    // The search of "/" also finds what the sandbox shows of the host, such
    // as the build folder, where a test run on the host may add a log
    // between the two analyses: only the device counts.
    const std::string hostFile = "/dev/shm/between-the-runs.log";
    if (GetParam() == RunMode::Analysis) SWTest::writeFile(hostFile, "written on the host");
    Outcome one = cleanAll(GetParam(), 1);
    if (GetParam() == RunMode::Analysis) {
        EXPECT_NE(logText().find(hostFile), std::string::npos) << "the search did not reach " << hostFile;
        ASSERT_EQ(unlink(hostFile.c_str()), 0) << hostFile;
    }
    Outcome many = cleanAll(GetParam(), 0, GetParam() != RunMode::Analysis);

    EXPECT_GT(one.files, 8000u);
    EXPECT_EQ(many.files, one.files);
    if (GetParam() == RunMode::TestRun) {
        EXPECT_EQ(many.bytes, one.bytes);
    }
    EXPECT_EQ(many.steps, one.steps);
    EXPECT_TRUE(many.log == one.log) << firstDifference(one.log, many.log);
    if (GetParam() == RunMode::TestRun) {
        EXPECT_NE(one.log.find("Skipping /private/var/mobile/Library/Logs/parallel/d4/s1/taken.log: its backup path"),
                  std::string::npos);
    }
    EXPECT_EQ(many.device.size(), one.device.size());
    for (const auto& [path, state] : one.device) {
        auto it = many.device.find(path);
        if (it == many.device.end()) {
            ADD_FAILURE() << "only the one-thread run left " << path;
        } else {
            EXPECT_TRUE(it->second == state) << "left differently: " << path;
        }
    }
    for (const auto& [path, state] : many.device) {
        if (!one.device.count(path)) ADD_FAILURE() << "only the parallel run left " << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ParallelRun,
                         ::testing::Values(RunMode::Analysis, RunMode::TestRun, RunMode::Deletion),
                         [](const ::testing::TestParamInfo<RunMode>& info) { return runModeName(info.param); });

}  // namespace
