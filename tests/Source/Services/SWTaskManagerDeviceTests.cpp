// Listing and killing processes, and finding tools, inside a device. The
// victims are uniquely named copies of the host's sleep program, started by
// this test; the sandbox's PID namespace holds nothing else of value, and
// the tests check that everything else there survives.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <future>
#include <map>

#include "Device/KernelProcessTable.h"
#include "Foundation/NSFileManager.h"
#include "Services/SWTask.h"
#include "Services/SWTaskManager.h"
#include "TestSupport.h"

extern char** environ;

namespace {

// A copy of sleep under a name of its own, in the device's /tmp.
std::string copyOfSleep(const std::string& name) {
    std::string path = "/tmp/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        auto sleep = NSFileManager::contentsAtPath("/usr/bin/sleep");
        if (!sleep || !NSFileManager::writeAtomically(path, *sleep, 0755)) ADD_FAILURE() << "cannot copy sleep";
    }
    return path;
}

// A child running a copy of sleep under a name of its own.
class Victim {
public:
    explicit Victim(const std::string& name) : path_(copyOfSleep(name)) {
        std::string name0 = name;
        std::string seconds = "1000";
        char* argv[] = {name0.data(), seconds.data(), nullptr};
        if (posix_spawn(&pid_, path_.c_str(), nullptr, nullptr, argv, environ) != 0) {
            ADD_FAILURE() << "cannot start " << path_;
            pid_ = 0;
        }
    }

    ~Victim() {
        if (pid_ > 0 && alive()) {
            ::kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    pid_t pid() const { return pid_; }

    bool alive() {
        if (ended_) return false;
        int status = 0;
        pid_t rc = waitpid(pid_, &status, WNOHANG);
        if (rc == 0) return true;
        ended_ = true;
        signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        return false;
    }

    // Waits for the end of a victim that was signalled; the signal that
    // ended it (0 for a normal exit). A victim that was missed is ended
    // after a while, so that a broken test fails instead of hanging: -1.
    int endingSignal() {
        auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (alive()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ::kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                ended_ = true;
                return -1;
            }
            std::this_thread::yield();
        }
        return signal_;
    }

private:
    std::string path_;
    pid_t pid_ = 0;
    bool ended_ = false;
    int signal_ = 0;
};

std::string unique(const std::string& stem) { return stem + std::to_string(getpid()); }

std::map<pid_t, std::string> processTable() {
    std::map<pid_t, std::string> table;
    SWTaskManager::enumerateProcessesUsingBlock([&](const std::string& name, pid_t pid) { table[pid] = name; });
    return table;
}

class ProcessKiller : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SWTest::insideDevice()) << "kills processes: runs only inside a device sandbox";
        before_ = processTable();
    }

    // Every process that was there before the test is still there.
    void TearDown() override {
        for (const auto& [pid, name] : before_) EXPECT_EQ(::kill(pid, 0), 0) << name << " " << pid << " was touched";
    }

    std::map<pid_t, std::string> before_;
};

TEST_F(ProcessKiller, ListsProcessesWithTheirShortNames) {
    Victim victim(unique("swlist"));
    auto table = processTable();
    EXPECT_EQ(table[victim.pid()], unique("swlist"));
    // The test program's own name is longer than the kernel keeps: its
    // first 16 bytes, as the device reports them.
    EXPECT_EQ(table[getpid()], std::string("SWTaskManagerDeviceTests").substr(0, kSWKernelCommandNameLength));
    EXPECT_GT(table.size(), 2u);
    for (auto it = table.begin(); std::next(it) != table.end(); ++it) EXPECT_LT(it->first, std::next(it)->first);
}

TEST_F(ProcessKiller, KillsEveryProcessOfAName) {
    std::string name = unique("swname");
    Victim first(name), second(name), longer(name + "x"), other(unique("swother"));
    SWTaskManager::killTask(name);
    EXPECT_EQ(first.endingSignal(), SIGKILL);
    EXPECT_EQ(second.endingSignal(), SIGKILL);
    EXPECT_TRUE(longer.alive());
    EXPECT_TRUE(other.alive());

    SWTaskManager::killTasks({name + "x", unique("swnobody")});
    EXPECT_EQ(longer.endingSignal(), SIGKILL);
    EXPECT_TRUE(other.alive());
}

TEST_F(ProcessKiller, KillsBySetWithTheGivenSignal) {
    Victim a(unique("swseta")), b(unique("swsetb")), c(unique("swsetc"));
    SWTaskManager::kill(SIGTERM, std::set<std::string>{unique("swseta"), unique("swsetb")});
    EXPECT_EQ(a.endingSignal(), SIGTERM);
    EXPECT_EQ(b.endingSignal(), SIGTERM);
    EXPECT_TRUE(c.alive());
    SWTaskManager::kill(SIGTERM, {unique("swsetc")});
    EXPECT_EQ(c.endingSignal(), SIGTERM);
}

TEST_F(ProcessKiller, KillsByPrefix) {
    std::string stem = unique("swpre");
    Victim a(stem + "a"), b(stem + "b"), c(unique("swpost"));
    SWTaskManager::killTasksWithPrefix("");  // no name begins with nothing
    EXPECT_TRUE(a.alive());
    EXPECT_TRUE(b.alive());
    EXPECT_TRUE(c.alive());
    SWTaskManager::killTasksWithPrefix(stem);
    EXPECT_EQ(a.endingSignal(), SIGKILL);
    EXPECT_EQ(b.endingSignal(), SIGKILL);
    EXPECT_TRUE(c.alive());
    SWTaskManager::killTasksWithPrefix(SIGTERM, unique("swpost").substr(0, 5));
    EXPECT_EQ(c.endingSignal(), SIGTERM);
}

std::atomic<int> gUserSignals{0};
void countSignal(int) { ++gUserSignals; }

TEST_F(ProcessKiller, NeverSignalsItselfNorIdentifiersBelowOne) {
    // Our own name: we live on.
    SWTaskManager::kill(SIGTERM, {processTable()[getpid()]});

    // Records the kernel would never give: 0 would reach our whole process
    // group, -1 every process we may signal.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    Victim real(unique("swfake"));
    SWSetKernelProcessTableForTesting(std::vector<SWKernelProcessRecord>{
        {-1, "victim", ""}, {0, "victim", ""}, {1, "victim", ""}, {getpid(), "victim", ""},
        {real.pid(), "victim", ""}});
    SWTaskManager::kill(SIGUSR1, {"victim"});
    SWTaskManager::killTasksWithPrefix(SIGUSR1, "vic");
    SWSetKernelProcessTableForTesting(std::nullopt);
    EXPECT_EQ(real.endingSignal(), SIGUSR1);  // the made-up table was used
    EXPECT_EQ(gUserSignals.load(), 0);
    sigaction(SIGUSR1, &previous, nullptr);
}

TEST_F(ProcessKiller, KilledTaskReportsTheSignal) {
    std::string name = unique("swtask");
    Victim bystander(unique("swkeep"));
    auto task = std::make_shared<SWTask>(copyOfSleep(name), std::vector<std::string>{"1000"});
    std::promise<void> done;
    ASSERT_TRUE(task->launchAsyncWithCompletion([&] { done.set_value(); }));
    EXPECT_TRUE(task->running());
    EXPECT_GT(task->processIdentifier(), 0);
    SWTaskManager::killTask(name);
    done.get_future().wait();
    EXPECT_TRUE(task->terminated());
    ASSERT_TRUE(task->error().has_value());
    EXPECT_EQ(task->error()->code(), SWTaskStatusSignaled);
    EXPECT_TRUE(bystander.alive());
}

TEST(SWTaskOnDevice, LaunchPathsFollowTheToolFolders) {
    ASSERT_TRUE(SWTest::insideDevice());
    EXPECT_EQ(SWTask::executableSearchPaths(),
              (std::vector<std::string>{"/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/local/bin", "/usr/local/sbin"}));
    // In /bin (a link to the host's shell) and in /usr/bin: /bin comes first.
    EXPECT_EQ(SWTask::launchPathForExecutable("sh"), "/bin/sh");
    EXPECT_EQ(SWTask::launchPathForExecutable("find"), "/usr/bin/find");

    // A folder of that name is no tool, nor is a file that cannot run.
    std::string tool = unique("swtool");
    ASSERT_TRUE(NSFileManager::createDirectoryAtPath("/bin/" + tool, false));
    ASSERT_TRUE(NSFileManager::writeAtomically("/sbin/" + tool, "#!/bin/sh\n", 0644));
    ASSERT_TRUE(NSFileManager::writeAtomically("/usr/local/bin/" + tool, "#!/bin/sh\n", 0755));
    EXPECT_EQ(SWTask::launchPathForExecutable(tool), "/usr/local/bin/" + tool);
    ASSERT_EQ(chmod(("/sbin/" + tool).c_str(), 0755), 0);
    EXPECT_EQ(SWTask::launchPathForExecutable(tool), "/sbin/" + tool);
    for (const char* folder : {"/bin/", "/sbin/", "/usr/local/bin/"}) NSFileManager::removeItemAtPath(folder + tool);

    EXPECT_FALSE(SWTask::launchPathForExecutable(unique("swnothing")).has_value());
    EXPECT_FALSE(SWTask::launchPathForExecutable("").has_value());
}

}  // namespace
