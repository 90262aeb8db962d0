// "-clean" killed (SIGKILL) part-way through, inside a populated device. The
// executable runs under ptrace; each run is killed at its k-th change to the
// file system (a rename, an unlink or a folder removal), just before or just
// after the change, for many k spread over a whole run.
//
// Test run: whatever moment the kill hits, restoring the backup files gives
// every item back as it was (names, kinds, modes, owners, contents).
// Deletion: whatever moment the kill hits, everything that a whole deletion
// run leaves stays as it was, and the log that remains is readable and ends
// at a whole line.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <set>

#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/PropertyList.h"
#include "Model/SWCore.h"
#include "Services/SWConfig.h"
#include "StepTestSupport.h"
#include "TestSupport.h"

using namespace StepTest;

namespace {

const std::string kExecutable = "/Applications/Sweepora.app/iOS8_Sweepora";
// Kill points per mode. A mode's points may be shared among several test
// programs (SW_KILL_PARTS), which run side by side: this one takes every
// SW_KILL_PARTS-th point from SW_KILL_PART on.
constexpr size_t kKillPoints = 50;
#ifndef SW_KILL_PARTS
#define SW_KILL_PARTS 1
#define SW_KILL_PART 0
#endif

bool isChange(long number) {
    switch (number) {
        case SYS_rename:
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_unlink:
        case SYS_unlinkat:
        case SYS_rmdir: return true;
        default: return false;
    }
}

// Where a traced run is killed: at its k-th change, before the call or once
// it has returned. k = 0 lets the run finish.
struct KillPoint {
    uint64_t change = 0;
    bool afterTheCall = false;
};

struct TracedRun {
    uint64_t changes = 0;  // changes seen (the whole run's when it finished)
    bool killed = false;
    int status = -1;       // exit status when it finished
};

// Runs "-clean" under ptrace, counting its changes to the file system, and
// kills it at the kill point. Waits for every process the run started as
// well (they are reparented to this process), so the device is still when
// this returns.
TracedRun runTraced(KillPoint point) {
    TracedRun run;
    pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        // Leak checking at exit would need ptrace of its own.
        const char* env[] = {"ASAN_OPTIONS=detect_leaks=0", "PATH=/usr/bin:/bin:/usr/sbin:/sbin", nullptr};
        const char* argv[] = {kExecutable.c_str(), "-clean", nullptr};
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        execve(kExecutable.c_str(), const_cast<char* const*>(argv), const_cast<char* const*>(env));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);  // stopped at the exec
    ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool inCall = false;
    long number = -1;
    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, pid, nullptr, signal) != 0) break;
        signal = 0;
        if (waitpid(pid, &status, 0) != pid) break;
        if (WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
            break;
        }
        if (WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            // A signal for the run itself (a child's end, say): pass it on.
            if (WSTOPSIG(status) != SIGTRAP) signal = WSTOPSIG(status);
            continue;
        }
        inCall = !inCall;
        if (inCall) {
            struct user_regs_struct regs;
            ptrace(PTRACE_GETREGS, pid, nullptr, &regs);
            number = static_cast<long>(regs.orig_rax);
            if (!isChange(number)) continue;
            ++run.changes;
            if (run.changes == point.change && !point.afterTheCall) {
                run.killed = true;
                kill(pid, SIGKILL);
            }
        } else if (isChange(number) && run.changes == point.change && point.afterTheCall) {
            run.killed = true;
            kill(pid, SIGKILL);
        }
    }
    if (run.killed) waitpid(pid, &status, 0);
    // The tools the run had started finish on their own.
    while (waitpid(-1, &status, 0) > 0 || errno == EINTR) {
    }
    return run;
}

// kKillPoints changes spread evenly over a run of the given count, before
// and after the call in turn; this program's share of them. A run may make
// a few changes fewer than the one counted (the previous run's log is there
// to delete, or not), so the last points stay clear of its very end.
constexpr uint64_t kEndMargin = 4;
std::vector<KillPoint> killPoints(uint64_t changes) {
    std::vector<KillPoint> points;
    uint64_t last = changes - kEndMargin;
    for (size_t i = SW_KILL_PART; i < kKillPoints; i += SW_KILL_PARTS)
        points.push_back({1 + i * (last - 1) / (kKillPoints - 1), i % 2 == 1});
    return points;
}

void storeTestMode(bool on) {
    std::string path = NSUserDefaults::standardUserDefaultsPath();
    auto settings = PlistValue::readFile(path);
    ASSERT_TRUE(settings && settings->isDictionary());
    settings->dictionaryValue()["testMode"] = on;
    ASSERT_TRUE(settings->writeFile(path, PlistValue::Format::Binary));
}

// The differences between two snapshots (folders' times left out, since
// their entries change; files' times too unless withTimes), at most a few.
std::vector<std::string> differences(const Snapshot& expected, const Snapshot& actual, bool extraAllowed,
                                     bool withTimes = true) {
    std::vector<std::string> out;
    for (const auto& [path, state] : expected) {
        auto it = actual.find(path);
        if (it == actual.end()) {
            out.push_back("missing " + path);
            continue;
        }
        ItemState a = state, b = it->second;
        if (!withTimes) a.mtimeNs = b.mtimeNs = 0;
        if (!a.sameAs(b)) out.push_back("changed " + path);
    }
    if (!extraAllowed) {
        for (const auto& [path, state] : actual) {
            if (!expected.count(path)) out.push_back("extra " + path);
        }
    }
    if (out.size() > 5) out.resize(5);
    return out;
}

// Readable (UTF-8, as the log viewer reads it) and ending at a whole line;
// a log the kill prevented is no fault.
void expectWholeLog(const std::string& where) {
    std::string path = SWConfig::logFilePath();
    if (access(path.c_str(), F_OK) != 0) return;
    std::string log = SWTest::readFile(path);
    EXPECT_TRUE(NSString::isValidUTF8(log)) << where;
    EXPECT_TRUE(log.empty() || log.back() == '\n') << where << ": the log ends with \"" << log.substr(log.size() - std::min<size_t>(log.size(), 80)) << "\"";
}

class InterruptedRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

    void SetUp() override {
        auto differences = PopulatedDevice::shared().reset();
        ASSERT_TRUE(differences.empty()) << differences.front();
    }

    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    void TearDown() override {
        auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        std::printf("%s: %.1f s\n", ::testing::UnitTest::GetInstance()->current_test_info()->name(), seconds);
    }
};

#if SW_KILL_MODE == 0
TEST_F(InterruptedRun, RestoringTheBackupsOfAKilledTestRunGivesEveryFileBack) {
    storeTestMode(true);
    Snapshot baseline = snapshot();
    SWCore core(nullptr);

    TracedRun whole = runTraced({});
    ASSERT_EQ(whole.status, 0);
    ASSERT_GT(whole.changes, kKillPoints + kEndMargin) << "too few changes to spread the kill points over";
    ASSERT_NE(differences(baseline, snapshot(), false), std::vector<std::string>{}) << "the test run moved nothing";
    core.restoreBackupFiles();
    ASSERT_EQ(differences(baseline, snapshot(), false), std::vector<std::string>{});

    size_t points = 0;
    for (const KillPoint& point : killPoints(whole.changes)) {
        std::string where = "killed at change " + std::to_string(point.change) + (point.afterTheCall ? " (after)" : " (before)");
        TracedRun run = runTraced(point);
        ASSERT_TRUE(run.killed) << where;
        ++points;
        expectWholeLog(where);
        core.restoreBackupFiles();
        auto left = differences(baseline, snapshot(), false);
        EXPECT_EQ(left, std::vector<std::string>{}) << where;
        if (!left.empty()) {
            // Start the next point from the populated device again.
            ASSERT_TRUE(PopulatedDevice::shared().reset().empty());
            storeTestMode(true);
            baseline = snapshot();
        }
    }
    std::printf("test run: %zu kill points over %llu changes\n", points, static_cast<unsigned long long>(whole.changes));
}

#else
TEST_F(InterruptedRun, AKilledDeletionLosesNothingOutsideTheRulesAndLeavesAWholeLog) {
    storeTestMode(false);
    Snapshot before = snapshot();
    TracedRun whole = runTraced({});
    ASSERT_EQ(whole.status, 0);
    ASSERT_GT(whole.changes, kKillPoints + kEndMargin);
    expectWholeLog("whole run");
    // What a whole deletion leaves as it was is what no rule takes (or
    // changes, such as the package tool's status).
    Snapshot after = snapshot();
    Snapshot kept;
    for (const auto& [path, state] : before) {
        auto it = after.find(path);
        if (it != after.end() && state.sameAs(it->second)) kept.emplace(path, state);
    }
    ASSERT_LT(kept.size(), before.size()) << "the deletion took nothing";

    size_t points = 0;
    for (const KillPoint& point : killPoints(whole.changes)) {
        std::string where = "killed at change " + std::to_string(point.change) + (point.afterTheCall ? " (after)" : " (before)");
        ASSERT_TRUE(PopulatedDevice::shared().reset().empty()) << where;
        storeTestMode(false);
        TracedRun run = runTraced(point);
        ASSERT_TRUE(run.killed) << where;
        ++points;
        // The device was populated again, which writes its files anew.
        EXPECT_EQ(differences(kept, snapshot(), true, false), std::vector<std::string>{}) << where;
        expectWholeLog(where);
    }
    std::printf("deletion: %zu kill points over %llu changes\n", points, static_cast<unsigned long long>(whole.changes));
}
#endif

}  // namespace
