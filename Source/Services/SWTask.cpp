/*
 * Runs one external program by absolute path with posix_spawn, then reads any captured output to
 * its end, waits for the child, and records either its exit code or an NSError. Each of the
 * child's standard output and error goes to the parent's own stream, to /dev/null, or into one
 * shared pipe. Settings must be made before launch, and a successful launch locks the task against
 * further changes. launchSync reads and waits on the calling thread; the asynchronous launches do
 * this on a high-priority global queue while the task keeps itself alive. mutex_ guards the
 * recorded output, status and error.
 */
#include "Services/SWTask.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fmt/format.h>

#include "Dispatch/Dispatch.h"
#include "Foundation/NSException.h"
#include "Foundation/NSFileManager.h"

extern char** environ;

namespace {

constexpr const char* kLaunchInformation = "-[SWTask launch]";
constexpr const char* kWaitInformation = "-[SWTask waitAndGetExitStatus]";
constexpr const char* kReadInformation = "-[SWTask getOutput]";

// One replacement for read(), shared by all tasks and loaded afresh for each read call; nullptr
// means the system read.
std::atomic<SWTask::ReadFunction> gReadFunction{nullptr};

bool isValidUTF8(const std::string& bytes) {
    // ICU's U8_NEXT walks with 32-bit indices, so larger outputs are refused as invalid.
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
    const auto* s = reinterpret_cast<const uint8_t*>(bytes.data());
    int32_t length = static_cast<int32_t>(bytes.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT yields a negative code point for an ill-formed or truncated sequence.
        if (c < 0) return false;
    }
    return true;
}

// Moves a descriptor above the standard ones, so that duplicating the
// pipe onto descriptor 1 or 2 in the child can never close the pipe itself.
int aboveStandardDescriptors(int fd) {
    if (fd > STDERR_FILENO) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int code = errno;
    // The low descriptor is closed whether or not the copy succeeded. errno is saved across close
    // so the caller sees fcntl's error, and -1 comes back on failure.
    close(fd);
    errno = code;
    return moved;
}

bool makePipe(int fds[2]) {
    // Both ends are close-on-exec, so the child keeps only the copies the file actions make on
    // descriptors 1 and 2.
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    fds[0] = aboveStandardDescriptors(fds[0]);
    fds[1] = aboveStandardDescriptors(fds[1]);
    if (fds[0] >= 0 && fds[1] >= 0) return true;
    int code = errno;
    if (fds[0] >= 0) close(fds[0]);
    if (fds[1] >= 0) close(fds[1]);
    errno = code;
    return false;
}

int waitForChild(pid_t pid, int& status) {
    for (;;) {
        pid_t rc = waitpid(pid, &status, 0);
        // A wait interrupted by a signal is restarted; any other failure gives -1, success 0.
        if (rc >= 0 || errno != EINTR) return rc < 0 ? -1 : 0;
    }
}

}  // namespace

SWTask::SWTask(const std::string& launchPath, const std::vector<std::string>& arguments)
    : launchPath_(launchPath), arguments_(arguments) {
    // Only an absolute path is accepted, since posix_spawn does not search PATH; an empty path
    // throws as well.
    if (launchPath_.empty() || launchPath_.front() != '/')
        throw NSException(NSInvalidArgumentException, "[SWTask: invalid launch path]");
}

SWTask::~SWTask() {
    // Closes a pipe left unread, as when a task is launched but never finished.
    if (readFd_ >= 0) close(readFd_);
}

void SWTask::raiseIfLaunched() const {
    // launched_ is set only by a successful launch, so a task whose spawn failed still accepts
    // changes.
    if (launched_.load())
        throw NSException(NSInvalidArgumentException, "[SWTask: attempted to launch or modify instance after launch]");
}

void SWTask::setStdOutAction(long action) {
    raiseIfLaunched();
    stdOutAction_ = action;
}

void SWTask::setStdErrAction(long action) {
    raiseIfLaunched();
    stdErrAction_ = action;
}

void SWTask::setOutputHandler(OutputHandler handler) {
    raiseIfLaunched();
    outputHandler_ = std::move(handler);
}

void SWTask::record(int64_t status, const std::string& information, const std::string& text) {
    std::string description = information.empty() ? text : information + " " + text;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        error_ = NSError(kSWTaskErrorDomain, status, {{NSLocalizedDescriptionKey, description}});
        // A failure leaves no exit status. terminated_ is stored after the lock is released, so a
        // reader that sees it set also sees the error and the status.
        status_ = SWTaskNoStatus;
    }
    terminated_.store(true);
}

void SWTask::recordExitCode(int64_t code) {
    {
        std::lock_guard<std::mutex> guard(mutex_);
        status_ = code;
    }
    terminated_.store(true);
}

bool SWTask::launch() {
    raiseIfLaunched();

    const bool captureOut = stdOutAction_ == SWTaskStreamCapture;
    const bool captureErr = stdErrAction_ == SWTaskStreamCapture;
    const bool discardOut = stdOutAction_ == SWTaskStreamDiscard;
    const bool discardErr = stdErrAction_ == SWTaskStreamDiscard;

    int fds[2] = {-1, -1};
    // With both streams captured, stdout and stderr share the single pipe, and their bytes arrive
    // interleaved in one output.
    if ((captureOut || captureErr) && !makePipe(fds)) {
        int code = errno;
        record(code, kLaunchInformation, fmt::format("Unknown error: {}", code));
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_t* actionsPointer = nullptr;
    if (captureOut || captureErr || discardOut || discardErr) {
        posix_spawn_file_actions_init(&actions);
        actionsPointer = &actions;
        if (captureOut) posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        if (captureErr) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
        if (captureOut || captureErr) {
            posix_spawn_file_actions_addclose(&actions, fds[0]);
            posix_spawn_file_actions_addclose(&actions, fds[1]);
        }
        // Opening onto a descriptor replaces whatever it held.
        if (discardOut) posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (discardErr) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    std::string name = NSStringPathAdditions::lastPathComponent(launchPath_);
    std::vector<char*> argv;
    argv.reserve(arguments_.size() + 2);
    // argv[0] is the tool's file name. name and the argument strings must outlive posix_spawn,
    // which reads them through these pointers.
    argv.push_back(name.data());
    for (auto& argument : arguments_) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // The child inherits this process's environment; posix_spawn returns its error number instead
    // of setting errno.
    int rc = posix_spawn(&pid, launchPath_.c_str(), actionsPointer, nullptr, argv.data(), environ);
    if (actionsPointer) posix_spawn_file_actions_destroy(actionsPointer);
    if (fds[1] >= 0) close(fds[1]);  // reading ends when the child closes its copies
    if (rc != 0) {
        if (fds[0] >= 0) close(fds[0]);
        record(rc, kLaunchInformation, fmt::format("Unknown error: {}", rc));
        return false;
    }
    readFd_ = fds[0];
    pid_ = pid;
    launched_.store(true);
    return true;
}

bool SWTask::readOutput() {
    if (readFd_ < 0) return true;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        SWTask::ReadFunction readFunction = gReadFunction.load();
        // Each chunk of up to 64 KiB goes to the output handler when one is set and is gathered
        // otherwise. A handler therefore leaves output() an empty string, which passes the UTF-8
        // check.
        ssize_t n = readFunction ? readFunction(readFd_, buffer, sizeof buffer) : ::read(readFd_, buffer, sizeof buffer);
        if (n > 0) {
            if (outputHandler_) {
                outputHandler_(std::string_view(buffer, static_cast<size_t>(n)));
            } else {
                bytes.append(buffer, static_cast<size_t>(n));
            }
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        int code = errno;
        close(readFd_);
        readFd_ = -1;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // A failed read leaves an empty output rather than a partial one.
            output_ = std::string();
        }
        record(SWTaskStatusReadError,
               fmt::format("{} [{} Reason: {}]", kReadInformation, "NSFileHandleOperationException", std::strerror(code)),
               "Error while reading the task output.");
        return false;
    }
    close(readFd_);
    readFd_ = -1;
    std::lock_guard<std::mutex> guard(mutex_);
    // Output that is not valid UTF-8 is not stored, so output_ stays unchanged.
    if (isValidUTF8(bytes)) output_ = std::move(bytes);
    return true;
}

bool SWTask::waitAndGetExitStatus() {
    int status = 0;
    if (waitForChild(pid_, status) != 0) {
        record(SWTaskStatusWaitError, kWaitInformation, "Error during waitpid.");
        return false;
    }
    // waitpid without WUNTRACED returns only for a finished child, so a child not killed by a
    // signal has exited, and WEXITSTATUS is its code.
    if (WIFSIGNALED(status)) {
        record(SWTaskStatusSignaled, kWaitInformation, "Task exited after being signaled.");
        return false;
    }
    recordExitCode(WEXITSTATUS(status));
    return true;
}

void SWTask::finishAfterLaunch() {
    if (readOutput()) {
        waitAndGetExitStatus();
        return;
    }
    // The status already tells of the failed read; the child is still
    // collected so that it does not linger as a zombie.
    int status = 0;
    waitForChild(pid_, status);
}

bool SWTask::launchSync() {
    if (!launch()) return false;
    finishAfterLaunch();
    std::lock_guard<std::mutex> guard(mutex_);
    // A nonzero exit code is not an error: a tool that exits with 1 makes this true, with
    // terminationStatus 1.
    return !error_.has_value();
}

bool SWTask::launchAsyncWithCompletion(Completion completion, bool onMainQueue) {
    // The check comes before launch, so a task not owned by a shared_ptr throws without starting a
    // process.
    auto self = weak_from_this().lock();
    if (!self)
        throw NSException(NSInvalidArgumentException, "[SWTask: asynchronous launch needs a task held by a shared_ptr]");
    if (!launch()) return false;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_HIGH, 0),
                   [self, completion = std::move(completion), onMainQueue] {
                       self->finishAfterLaunch();
                       if (!completion) return;
                       // The completion runs after the status is recorded, either on the main
                       // queue or directly on the background queue.
                       if (onMainQueue)
                           dispatch_async(dispatch_get_main_queue(), completion);
                       else
                           completion();
                   });
    return true;
}

bool SWTask::launchAsyncWithCompletion(Completion completion) {
    return launchAsyncWithCompletion(std::move(completion), false);
}

bool SWTask::launchAsync() { return launchAsyncWithCompletion(nullptr, false); }

void SWTask::setReadFunctionForTesting(ReadFunction function) { gReadFunction.store(function); }

std::optional<std::string> SWTask::output() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return output_;
}

int64_t SWTask::terminationStatus() const {
    // Before the task has finished or failed there is no status to report.
    if (!terminated()) return SWTaskNoStatus;
    std::lock_guard<std::mutex> guard(mutex_);
    return status_;
}

std::optional<NSError> SWTask::error() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return error_;
}

int64_t SWTask::processIdentifier() const { return running() ? pid_ : SWTaskNoStatus; }

const std::vector<std::string>& SWTask::executableSearchPaths() {
    static const std::vector<std::string> paths{"/bin", "/sbin", "/usr/bin", "/usr/sbin", "/usr/local/bin",
                                                "/usr/local/sbin"};
    return paths;
}

std::optional<std::string> SWTask::launchPathForExecutable(const std::string& executable) {
    if (executable.empty()) return std::nullopt;
    for (const auto& folder : executableSearchPaths()) {
        std::string path = NSStringPathAdditions::stringByAppendingPathComponent(folder, executable);
        // Root may "execute" any folder; only a regular file is a tool.
        struct stat st;
        // The folders are tried in the order listed, and the first regular, executable file wins;
        // an empty name or no hit gives nullopt.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0) return path;
    }
    return std::nullopt;
}

bool SWTask::launchSyncTaskWithLaunchPath(const std::string& launchPath, const std::vector<std::string>& arguments,
                                          bool quiet) {
    SWTask task(launchPath, arguments);
    // quiet sends both streams to /dev/null; otherwise they go to this process's own outputs. A
    // relative path throws from the constructor.
    long action = quiet ? SWTaskStreamDiscard : SWTaskStreamInherit;
    task.setStdOutAction(action);
    task.setStdErrAction(action);
    return task.launchSync();
}
