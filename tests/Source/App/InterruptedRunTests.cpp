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
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <map>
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

// Stops the calling thread and everything it starts at each change to the
// file system (a rename, an unlink or a folder removal), for the tracer to
// see; every other call goes on untraced.
bool stopAtChanges() {
    constexpr unsigned kChanges = 6;
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rename, kChanges - 0, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat, kChanges - 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, kChanges - 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_unlink, kChanges - 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_unlinkat, kChanges - 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rmdir, kChanges - 5, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0) return true;
    // Without the administrator's capability, only a thread that can gain
    // no privileges may filter its calls.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs "-clean" under ptrace, counting the changes to the file system of all
// its threads (the walk deletes on several), and kills it at the kill point.
// A thread stops at each change until this process lets it go on, so the
// changes are counted one at a time, and the k-th is the whole run's k-th
// whichever thread makes it. Once the k-th change has begun, no thread of
// the run begins another: killed before the call, the run has made exactly
// k - 1 changes, killed after it exactly k. The tools the run starts stop at
// their changes too (they inherit the filter) but are neither counted nor
// held, and they finish on their own: this waits for every process the run
// started (they are reparented to this process), so the device is still
// when it returns.
TracedRun runTraced(KillPoint point) {
    TracedRun run;
    pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        if (!stopAtChanges()) _exit(126);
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
    if (!WIFSTOPPED(status)) return run;
    ptrace(PTRACE_SETOPTIONS, pid, nullptr,
           PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE |
               PTRACE_O_TRACEFORK | PTRACE_O_TRACEVFORK | PTRACE_O_TRACEEXEC);

    struct Tracee {
        bool started = false;  // past its first stop
        bool ofTheRun = false;  // a thread of the run, not a tool's
        uint64_t change = 0;   // its change under way: its place in the run
    };
    std::map<pid_t, Tracee> tracees;
    tracees[pid] = {true, true, 0};
    auto killRun = [&] {
        run.killed = true;
        kill(pid, SIGKILL);
    };
    ptrace(PTRACE_CONT, pid, nullptr, 0);
    for (;;) {
        pid_t tid = waitpid(-1, &status, __WALL);
        if (tid < 0) {
            if (errno == EINTR) continue;
            break;  // nothing left
        }
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            tracees.erase(tid);
            if (tid == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
            continue;
        }
        if (!WIFSTOPPED(status)) continue;
        // A new tracee may stop before its parent's event is seen.
        Tracee& tracee = tracees[tid];
        int stop = WSTOPSIG(status);
        int event = status >> 16;
        if (!tracee.started) {
            tracee.started = true;
            tracee.ofTheRun = syscall(SYS_tgkill, pid, tid, 0) == 0;
            // Its first stop, not a signal for it.
            if (stop == SIGSTOP) stop = SIGTRAP;
        }
        // Killed, the run goes no further: its threads stay where they are
        // until the kill ends them.
        if (tracee.ofTheRun && run.killed) continue;
        enum __ptrace_request request = PTRACE_CONT;
        int signal = 0;
        if (event == PTRACE_EVENT_SECCOMP && tracee.ofTheRun) {
            tracee.change = ++run.changes;
            if (tracee.change == point.change) {
                if (!point.afterTheCall) {
                    killRun();
                    continue;
                }
                request = PTRACE_SYSCALL;  // stops again once the call returns
            } else if (point.change != 0 && tracee.change > point.change) {
                continue;  // held until the k-th change has returned, and the kill
            }
        } else if (stop == (SIGTRAP | 0x80)) {
            // The k-th change has returned.
            if (tracee.ofTheRun && tracee.change == point.change) {
                killRun();
                continue;
            }
        } else if (event == 0 && stop != SIGTRAP) {
            // A signal for the tracee itself (a child's end, say): pass it on.
            signal = stop;
        }
        ptrace(request, tid, nullptr, signal);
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
    // The device as the last run left it.
    Snapshot now = std::move(after);
    for (const KillPoint& point : killPoints(whole.changes)) {
        std::string where = "killed at change " + std::to_string(point.change) + (point.afterTheCall ? " (after)" : " (before)");
        auto left = PopulatedDevice::shared().reset(now);
        ASSERT_EQ(left, std::vector<std::string>{}) << where;
        storeTestMode(false);
        TracedRun run = runTraced(point);
        ASSERT_TRUE(run.killed) << where;
        ++points;
        now = snapshot();
        // The settings were stored again for this run, at a time of their own.
        EXPECT_EQ(differences(kept, now, true, false), std::vector<std::string>{}) << where;
        expectWholeLog(where);
    }
    std::printf("deletion: %zu kill points over %llu changes\n", points, static_cast<unsigned long long>(whole.changes));
}
#endif

}  // namespace
