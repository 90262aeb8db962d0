#pragma once
// Runs one program to its end and measures it: wall time, peak memory (from
// the kernel's accounting of the child) and what it wrote to standard
// output. With runTimed a program that fails ends the benchmark, since its
// figures would mean nothing; runTimedWithin gives the program a time limit,
// ends it (and every process it started in its group) when the limit passes,
// and leaves the verdict to the caller.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

struct TimedRun {
    double seconds = 0;
    long peakKiB = 0;
    std::string output;
    // The status as a shell gives it (128 + the signal for a killed program).
    int status = 0;
    // Killed when its time limit passed.
    bool overLimit = false;
};

inline double benchmarkNow() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Standard output goes to outputPath and is read back from there. With a
// limit (limitSeconds above 0) the program runs in a process group of its
// own, which is killed whole once the limit has passed.
inline TimedRun runTimedWithin(const std::vector<std::string>& argv, const std::string& outputPath,
                               double limitSeconds) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The child's end is waited for as a signal, so that the limit is kept
    // to the millisecond without polling; the child itself starts with the
    // signals as they were.
    sigset_t childEnded, previous;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childEnded, &previous);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setsigmask(&attributes, &previous);
    int flags = POSIX_SPAWN_SETSIGMASK;
    if (limitSeconds > 0) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, static_cast<short>(flags));
    TimedRun result;
    pid_t pid;
    double start = benchmarkNow();
    if (posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    for (;;) {
        pid_t ended = wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid || (ended < 0 && errno != EINTR)) break;
        double left = limitSeconds - (benchmarkNow() - start);
        if (limitSeconds > 0 && left <= 0) {
            result.overLimit = true;
            kill(-pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        if (limitSeconds <= 0) left = 3600;
        auto whole = static_cast<time_t>(left);
        timespec wait{whole, static_cast<long>((left - static_cast<double>(whole)) * 1e9)};
        sigtimedwait(&childEnded, nullptr, &wait);
    }
    result.seconds = benchmarkNow() - start;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    result.peakKiB = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (FILE* f = std::fopen(outputPath.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, f)) result.output += buffer;
        std::fclose(f);
    }
    return result;
}

// The last line a program wrote (its summary, for most).
inline std::string lastLine(std::string output) {
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output.substr(output.rfind('\n') + 1);
}

inline TimedRun runTimed(const std::vector<std::string>& argv, const std::string& outputPath) {
    TimedRun result = runTimedWithin(argv, outputPath, 0);
    if (result.status != 0) {
        std::fprintf(stderr, "%s failed with status %d\n", argv[0].c_str(), result.status);
        std::exit(1);
    }
    return result;
}
