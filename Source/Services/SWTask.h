#pragma once
// One external program run as a child process: started with posix_spawn,
// never through a shell, so every argument reaches the program exactly as
// passed. Standard output and standard error are each inherited, captured
// (into one shared pipe; the text is `output`) or discarded.
//
// A task is launched once. Its results (status, error, output) are written by
// the thread that waits for the child and may be read from any thread: they
// are published under a lock, and `terminated` turns true only after them.
//
// An asynchronous launch needs the task to be owned by a std::shared_ptr
// (make it with std::make_shared): the worker that reads and waits keeps it
// alive until the completion has run.

#include <spawn.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/NSError.h"

inline constexpr const char* kSWTaskErrorDomain = "com.fernhollow.SWTask";

// What the child does with one of its output streams.
inline constexpr long SWTaskStreamInherit = 0;
inline constexpr long SWTaskStreamCapture = 1;
inline constexpr long SWTaskStreamDiscard = 2;

// Status values beside the exit codes 0 to 255 (and the errno of a failed
// spawn).
inline constexpr int64_t SWTaskNoStatus = std::numeric_limits<int64_t>::min();
inline constexpr int64_t SWTaskStatusReadError = SWTaskNoStatus + 1;
inline constexpr int64_t SWTaskStatusSignaled = SWTaskNoStatus + 2;
inline constexpr int64_t SWTaskStatusWaitError = SWTaskNoStatus + 3;

class SWTask : public std::enable_shared_from_this<SWTask> {
public:
    using Completion = std::function<void()>;

    // launchPath must be absolute; otherwise (empty included) raises
    // NSInvalidArgumentException "[SWTask: invalid launch path]".
    SWTask(const std::string& launchPath, const std::vector<std::string>& arguments = {});
    ~SWTask();
    SWTask(const SWTask&) = delete;
    SWTask& operator=(const SWTask&) = delete;

    // Before launching; afterwards they raise NSInvalidArgumentException.
    void setStdOutAction(long action);
    void setStdErrAction(long action);
    long stdOutAction() const { return stdOutAction_; }
    long stdErrAction() const { return stdErrAction_; }
    // Before launching: the captured output is handed to the handler piece
    // by piece as it is read, on the reading thread, instead of being kept;
    // `output` then answers the empty text. For output that may grow with
    // the device (a search's findings).
    using OutputHandler = std::function<void(std::string_view bytes)>;
    void setOutputHandler(OutputHandler handler);

    // Spawns, reads the captured output to its end and waits. true when all
    // of it worked and the program exited normally, whatever its exit code.
    bool launchSync();

    // Spawns on this thread and answers whether that worked; reading and
    // waiting then happen on the high-priority global queue, and the
    // completion runs on the main queue (onMainQueue) or on that worker.
    // When spawning fails the completion never runs.
    bool launchAsyncWithCompletion(Completion completion, bool onMainQueue);
    bool launchAsyncWithCompletion(Completion completion);
    bool launchAsync();

    std::optional<std::string> output() const;
    int64_t terminationStatus() const;
    std::optional<NSError> error() const;
    bool terminated() const { return terminated_.load(); }
    bool launched() const { return launched_.load(); }
    bool running() const { return launched() && !terminated(); }
    // The child's identifier while it runs, SWTaskNoStatus otherwise.
    int64_t processIdentifier() const;
    const std::string& launchPath() const { return launchPath_; }
    const std::vector<std::string>& arguments() const { return arguments_; }

    // The first of the tool folders that holds an executable file of that
    // name, joined with it; nullopt when none does.
    static std::optional<std::string> launchPathForExecutable(const std::string& executable);
    // The tool folders, in the order they are searched.
    static const std::vector<std::string>& executableSearchPaths();

    // A task with both streams discarded (quiet) or inherited, run with
    // launchSync.
    static bool launchSyncTaskWithLaunchPath(const std::string& launchPath, const std::vector<std::string>& arguments,
                                             bool quiet);

    // Lets tests make reading the pipe fail: the function stands in for
    // read(2); nullptr goes back to it.
    using ReadFunction = ssize_t (*)(int fd, void* buffer, size_t size);
    static void setReadFunctionForTesting(ReadFunction function);

private:
    bool launch();
    bool readOutput();
    bool waitAndGetExitStatus();
    void finishAfterLaunch();
    void record(int64_t status, const std::string& information, const std::string& text);
    void recordExitCode(int64_t code);
    void raiseIfLaunched() const;

    std::string launchPath_;
    std::vector<std::string> arguments_;  // without element 0
    long stdOutAction_ = SWTaskStreamInherit;
    long stdErrAction_ = SWTaskStreamInherit;
    OutputHandler outputHandler_;

    pid_t pid_ = 0;
    int readFd_ = -1;

    std::atomic<bool> launched_{false};
    std::atomic<bool> terminated_{false};
    mutable std::mutex mutex_;  // guards the results below
    int64_t status_ = SWTaskNoStatus;
    std::optional<NSError> error_;
    std::optional<std::string> output_;
};
