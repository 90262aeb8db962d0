// The process runner on the host, with the project's own helper program as
// the child (no device tool runs here).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "Foundation/NSException.h"
#include "Foundation/NSRunLoop.h"
#include "RunLoopPump.h"
#include "Services/SWTask.h"

namespace {

// The helper's path comes from the SW_TASK_HELPER macro, defined outside this file; most tests run
// it with a mode word such as "both", "exit" or "args" as the first argument.
const std::string kHelper = SW_TASK_HELPER;

// Returns the reason of an NSException thrown by action, after checking that its name is
// NSInvalidArgumentException. It returns an empty string when nothing is thrown, so a missing
// throw fails as a mismatch against the expected reason. Exceptions of any other type pass
// straight through.
std::string reasonOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const NSException& e) {
        EXPECT_EQ(e.name(), NSInvalidArgumentException);
        return e.reason();
    }
    return "";
}

// Each case pairs a stdout and a stderr action with the expected output. In "both" mode the helper
// writes its second argument to both streams. A single output holds whatever was captured, so
// capturing both streams gives "aa". When nothing is captured, output is nullopt rather than an
// empty string.
TEST(SWTask, StreamActions) {
    struct Case {
        long out, err;
        std::optional<std::string> output;
    } cases[] = {
        {SWTaskStreamCapture, SWTaskStreamInherit, "a"},
        {SWTaskStreamCapture, SWTaskStreamCapture, "aa"},
        {SWTaskStreamInherit, SWTaskStreamCapture, "a"},
        {SWTaskStreamCapture, SWTaskStreamDiscard, "a"},
        {SWTaskStreamDiscard, SWTaskStreamDiscard, std::nullopt},
        {SWTaskStreamInherit, SWTaskStreamInherit, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "out " << c.out << " err " << c.err);
        // A fresh task for every case, since a launched task refuses any further setter calls.
        SWTask task(kHelper, {"both", "a"});
        task.setStdOutAction(c.out);
        task.setStdErrAction(c.err);
        EXPECT_TRUE(task.launchSync());
        EXPECT_EQ(task.output(), c.output);
        EXPECT_EQ(task.terminationStatus(), 0);
    }
}

TEST(SWTask, StatesBeforeAndAfterAnExitCode) {
    SWTask task(kHelper, {"exit", "3"});
    // Before launch, the status is the lowest int64 value and the process identifier is
    // SWTaskNoStatus.
    EXPECT_EQ(task.terminationStatus(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(task.processIdentifier(), SWTaskNoStatus);
    EXPECT_FALSE(task.launched());
    EXPECT_FALSE(task.running());
    EXPECT_FALSE(task.terminated());
    EXPECT_EQ(task.launchPath(), kHelper);
    EXPECT_EQ(task.arguments(), (std::vector<std::string>{"exit", "3"}));

    // A non-zero exit code still counts as success: launchSync answers true and no error is set.
    // Only the code, 3, shows up in terminationStatus.
    EXPECT_TRUE(task.launchSync());
    EXPECT_TRUE(task.launched());
    EXPECT_TRUE(task.terminated());
    EXPECT_FALSE(task.running());
    EXPECT_EQ(task.terminationStatus(), 3);
    EXPECT_FALSE(task.error().has_value());
    // Once the child has been collected, the identifier goes back to SWTaskNoStatus.
    EXPECT_EQ(task.processIdentifier(), SWTaskNoStatus);

    EXPECT_TRUE(SWTask::launchSyncTaskWithLaunchPath(kHelper, {"exit", "0"}, true));
    // The static helper answers false when the program cannot be started at all.
    EXPECT_FALSE(SWTask::launchSyncTaskWithLaunchPath("/nonexistent/tool", {}, true));
}

TEST(SWTask, SignaledChild) {
    SWTask task(kHelper, {"kill-self"});
    // A child ended by a signal makes launchSync answer false. The status stays at the lowest
    // int64 value, and the error carries a fixed domain, code and description, with one userInfo
    // entry.
    EXPECT_FALSE(task.launchSync());
    EXPECT_TRUE(task.terminated());
    EXPECT_EQ(task.terminationStatus(), -9223372036854775807LL - 1);
    ASSERT_TRUE(task.error().has_value());
    EXPECT_EQ(task.error()->domain(), "com.fernhollow.SWTask");
    EXPECT_EQ(task.error()->code(), -9223372036854775806LL);
    EXPECT_EQ(task.error()->localizedDescription(), "-[SWTask waitAndGetExitStatus] Task exited after being signaled.");
    EXPECT_EQ(task.error()->userInfo().size(), 1u);
}

TEST(SWTask, MissingProgramAndFolderAsProgram) {
    SWTask task("/nonexistent/tool", {"x"});
    task.setStdOutAction(SWTaskStreamCapture);
    EXPECT_FALSE(task.launchSync());
    // A spawn that fails leaves the task unlaunched but terminated, with no status. The error code
    // carries the spawn's errno-style value, as EACCES for the folder below shows.
    EXPECT_FALSE(task.launched());
    EXPECT_TRUE(task.terminated());
    EXPECT_EQ(task.terminationStatus(), SWTaskNoStatus);
    ASSERT_TRUE(task.error().has_value());
    EXPECT_EQ(task.error()->code(), 2);
    EXPECT_EQ(task.error()->localizedDescription(), "-[SWTask launch] Unknown error: 2");

    // A directory passes the path check but cannot be executed, so the failure is reported at
    // launch, not at construction.
    SWTask folder("/", {});
    EXPECT_FALSE(folder.launchSync());
    ASSERT_TRUE(folder.error().has_value());
    EXPECT_EQ(folder.error()->code(), EACCES);
}

TEST(SWTask, ProgrammingErrorsRaise) {
    // Empty, relative and tilde paths are rejected as soon as the task is constructed.
    for (std::string path : {"", "bin/ls", "./tool", "~/tool"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(reasonOf([&] { SWTask task(path, {}); }), "[SWTask: invalid launch path]");
    }
    SWTask task(kHelper, {"exit", "0"});
    ASSERT_TRUE(task.launchSync());
    const char* relaunch = "[SWTask: attempted to launch or modify instance after launch]";
    // After a launch, relaunching the task or changing either stream action raises the same
    // reason.
    EXPECT_EQ(reasonOf([&] { task.launchSync(); }), relaunch);
    EXPECT_EQ(reasonOf([&] { task.setStdOutAction(SWTaskStreamCapture); }), relaunch);
    EXPECT_EQ(reasonOf([&] { task.setStdErrAction(SWTaskStreamDiscard); }), relaunch);
}

TEST(SWTask, ArgumentsReachTheProgramExactly) {
    // Quotes, shell metacharacters, an empty string, a newline and a two-byte UTF-8 letter must
    // all arrive unchanged, so no shell may interpret them.
    std::vector<std::string> arguments{"args", "two words", "'quoted'", "\"double\"", "$HOME", "; rm -rf /tmp/x",
                                       "`id`", "*", "", "line\nbreak", "\xc3\xa9"};
    SWTask task(kHelper, arguments);
    task.setStdOutAction(SWTaskStreamCapture);
    ASSERT_TRUE(task.launchSync());
    ASSERT_TRUE(task.output().has_value());
    std::vector<std::string> received;
    std::string all = *task.output();
    // The helper ends every argument with a NUL byte. Each pass finds the next terminator and
    // jumps past it, so "a\0\0b\0" gives "a", "" and "b", which keeps the empty argument.
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\0', start);
        received.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    // The first entry the helper reports is sw_task_helper, followed by the arguments in order.
    std::vector<std::string> expected{"sw_task_helper"};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(received, expected);
}

TEST(SWTask, OutputThatIsNotUTF8IsNil) {
    SWTask task(kHelper, {"invalid-utf8"});
    task.setStdOutAction(SWTaskStreamCapture);
    EXPECT_TRUE(task.launchSync());
    // The launch itself succeeds; only the captured text, which is not valid UTF-8, comes back as
    // nullopt.
    EXPECT_FALSE(task.output().has_value());
}

// What a child of ours inherits besides its standard streams: our
// descriptors that are not close-on-exec (some come from whoever started
// the test).
std::string inheritableDescriptors() {
    // Uses the same format as the helper's "fds" mode: 0, 1 and 2, then each open descriptor from
    // 3 to 1023 that lacks FD_CLOEXEC, each followed by a space. fcntl fails on closed
    // descriptors, so those are skipped.
    std::string list = "0 1 2 ";
    for (int fd = 3; fd < 1024; ++fd) {
        int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC)) list += std::to_string(fd) + " ";
    }
    return list;
}

TEST(SWTask, ChildGetsNoneOfThePipesDescriptors) {
    SWTask task(kHelper, {"fds"});
    task.setStdOutAction(SWTaskStreamCapture);
    task.setStdErrAction(SWTaskStreamCapture);
    ASSERT_TRUE(task.launchSync());
    // Both streams are captured, so the task opens pipes. The child must see only its standard
    // three plus what this process already passes on.
    EXPECT_EQ(task.output(), inheritableDescriptors());
}

TEST(SWTask, CapturesWhenTheParentHasNoStandardStreams) {
    // With descriptors 0 and 1 closed, a new pipe would take them; the
    // task moves it above 2 so that the child's descriptor 1 is the pipe.
    int savedIn = fcntl(0, F_DUPFD_CLOEXEC, 10);
    // The saved copies sit at 10 or above, with close-on-exec, so they neither fill the freed
    // slots 0 and 1 nor reach the child.
    int savedOut = fcntl(1, F_DUPFD_CLOEXEC, 10);
    ASSERT_GE(savedIn, 0);
    ASSERT_GE(savedOut, 0);
    close(0);
    close(1);
    std::optional<std::string> output;
    bool ok = false;
    {
        SWTask task(kHelper, {"args", "x"});
        task.setStdOutAction(SWTaskStreamCapture);
        ok = task.launchSync();
        output = task.output();
    }
    dup2(savedIn, 0);
    dup2(savedOut, 1);
    close(savedIn);
    close(savedOut);
    EXPECT_TRUE(ok);
    // The literal is 23 bytes including its final NUL. Dropping that one leaves 22 bytes,
    // "sw_task_helper", "args" and "x", each with its own NUL.
    const char expected[] = "sw_task_helper\0args\0x\0";
    EXPECT_EQ(output, std::string(expected, sizeof expected - 1));
}

// Reads the first chunk for real, then fails as a broken pipe read would.
std::string gReadBeforeFailure;
// Whatever the real read returned, this reports failure with EIO. The first chunk, here the
// helper's process identifier, is kept for the test.
ssize_t failingRead(int fd, void* buffer, size_t size) {
    ssize_t n = ::read(fd, buffer, size);
    if (n > 0) gReadBeforeFailure.append(static_cast<char*>(buffer), static_cast<size_t>(n));
    errno = EIO;
    return -1;
}

TEST(SWTask, FailedReadIsReportedAndTheChildIsStillCollected) {
    gReadBeforeFailure.clear();
    SWTask::setReadFunctionForTesting(failingRead);
    SWTask task(kHelper, {"pid"});
    task.setStdOutAction(SWTaskStreamCapture);
    bool ok = task.launchSync();
    // The real read function is restored before any ASSERT can return early, so later tests never
    // see the failing reader.
    SWTask::setReadFunctionForTesting(nullptr);

    EXPECT_FALSE(ok);
    EXPECT_EQ(task.terminationStatus(), SWTaskNoStatus);
    ASSERT_TRUE(task.error().has_value());
    EXPECT_EQ(task.error()->code(), -9223372036854775807LL);
    EXPECT_EQ(task.error()->localizedDescription(),
              "-[SWTask getOutput] [NSFileHandleOperationException Reason: Input/output error] "
              "Error while reading the task output.");
    // After the read failure, the output is an empty string rather than nullopt, and no status is
    // set.
    EXPECT_EQ(task.output(), "");

    ASSERT_FALSE(gReadBeforeFailure.empty());
    pid_t child = std::stoi(gReadBeforeFailure);
    int status = 0;
    errno = 0;
    // ECHILD means the task reaped the child itself even though reading failed.
    EXPECT_EQ(waitpid(child, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);  // already collected: no zombie left behind
}

// An empty handler keeps SIGUSR1 from ending the process, so the signal can interrupt the waiting
// thread's wait.
void ignoreSignal(int) {}

// The first field of a thread's syscall file is the number of the call it is blocked in; -1 is
// returned if the file cannot be opened.
long currentSyscallOf(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    in >> number;
    return number;
}

// SigPnd is a hex mask of the signals pending for that one thread; non-zero means one has not been
// delivered yet.
bool signalPendingFor(pid_t tid) {
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("SigPnd:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16) != 0;
    return false;
}

TEST(SWTask, InterruptedWaitIsRetried) {
    // A signal handler installed without SA_RESTART makes waitpid fail with
    // EINTR; the task must wait again instead of reporting a wait error.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);

    int input[2];
    // O_CLOEXEC keeps the pipe's own descriptors from the child. The dup2 below gives descriptor 0
    // without that flag, so only it is inherited.
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    int savedIn = fcntl(0, F_DUPFD_CLOEXEC, 10);
    dup2(input[0], 0);  // the child reads our pipe as its standard input

    SWTask task(kHelper, {"close-then-wait"});
    task.setStdOutAction(SWTaskStreamCapture);
    std::atomic<pid_t> waiter{0};
    std::promise<bool> result;
    // The thread publishes its kernel thread id so the main thread can follow its syscalls through
    // /proc.
    std::thread thread([&] {
        waiter = static_cast<pid_t>(syscall(SYS_gettid));
        result.set_value(task.launchSync());
    });
    while (waiter.load() == 0) std::this_thread::yield();
    auto future = result.get_future();
    while (currentSyscallOf(waiter) != SYS_wait4) std::this_thread::yield();
    pthread_kill(thread.native_handle(), SIGUSR1);
    while (signalPendingFor(waiter)) std::this_thread::yield();
    // Interrupted: either the thread waits again, or it gave up.
    while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           currentSyscallOf(waiter) != SYS_wait4)
        std::this_thread::yield();
    // Closing the write end gives the child end of file on its standard input.
    close(input[1]);  // now let the child end
    bool ok = future.get();
    thread.join();
    // Standard input and the old SIGUSR1 action are restored only after the thread has joined.
    dup2(savedIn, 0);
    close(savedIn);
    close(input[0]);
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_TRUE(ok);
    EXPECT_EQ(task.terminationStatus(), 0);
    EXPECT_FALSE(task.error().has_value());
}

TEST(SWTask, AsynchronousCompletionOnTheMainQueue) {
    auto task = std::make_shared<SWTask>(kHelper, std::vector<std::string>{"both", "x"});
    // With stderr discarded, the captured output holds only "x".
    task->setStdOutAction(SWTaskStreamCapture);
    task->setStdErrAction(SWTaskStreamDiscard);
    bool completed = false;
    bool onMain = false;
    // The true passed as the second argument sends the completion to the main run loop.
    ASSERT_TRUE(task->launchAsyncWithCompletion(
        [&] {
            completed = true;
            onMain = NSThread::isMainThread();
        },
        true));
    EXPECT_TRUE(task->launched());
    // Nothing runs the completion until the main run loop does.
    ASSERT_TRUE(SWTest::runMainRunLoopUntil([&] { return completed; }));
    EXPECT_TRUE(onMain);
    EXPECT_TRUE(task->terminated());
    EXPECT_EQ(task->output(), "x");
    EXPECT_EQ(task->terminationStatus(), 0);
}

TEST(SWTask, AsynchronousCompletionOnAWorker) {
    auto task = std::make_shared<SWTask>(kHelper, std::vector<std::string>{"exit", "7"});
    std::promise<bool> onMain;
    // With no second argument, the completion runs off the main thread. The 20-second bound turns
    // a lost completion into a failure instead of a hang.
    ASSERT_TRUE(task->launchAsyncWithCompletion([&] { onMain.set_value(NSThread::isMainThread()); }));
    auto future = onMain.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_FALSE(future.get());
    EXPECT_TRUE(task->terminated());
    EXPECT_EQ(task->terminationStatus(), 7);

    // A failed spawn answers NO and never calls the completion.
    auto missing = std::make_shared<SWTask>("/nonexistent/tool");
    bool called = false;
    EXPECT_FALSE(missing->launchAsyncWithCompletion([&] { called = true; }, true));
    SWTest::pumpMainRunLoop();
    EXPECT_FALSE(called);
    // The error code matches the one from the synchronous missing-program case.
    EXPECT_EQ(missing->error()->code(), 2);

    // Without a shared owner there is nobody to keep the task alive.
    SWTask local(kHelper, {"exit", "0"});
    EXPECT_THROW(local.launchAsync(), NSException);
    EXPECT_FALSE(local.launched());
}

}  // namespace
