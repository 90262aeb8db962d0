// deep-chain-bench [--limit SECONDS] [logs|documents|empty|flat LEVELS]: one
// whole deletion run of a populated device (clean-bench-run delete, the
// stored settings: every step on), inside a device sandbox (started by
// benchmarks/deep-chain-bench.sh, which gives each run a fresh device).
// Without a variant the device is cleaned as it is; with one, a chain of
// LEVELS nested folders ("d" inside "d"), the mobile user's, is made first:
//   logs       one x.log in each folder, in "/var/mobile/Library/Logs"
//   documents  one x.log in each folder, in "/var/mobile/Documents"
//   empty      the folders alone, in "/var/mobile/Documents"
//   flat       as many files, named x1.log, x2.log, ..., in one folder
//              "/var/mobile/Documents/flat": the same deletions without the
//              depth, what deleting that many files costs on this disk
// and walked again after the run to count what is left of it. The chain's
// paths grow longer than PATH_MAX, so it is made and checked one level at a
// time through descriptors.
//
// A run that takes longer than the limit (600 s by default) is killed with
// every process it started. Prints one line, tab-separated: the run's
// seconds, its peak memory in KiB, "ok", "over" (the limit) or "failed"
// (the run failed, or left an x.log), and what the run did. Each phase is
// announced on standard error as it starts.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TimedProcess.h"

namespace {

const char* kRunner = "/opt/sweepora/build/benchmarks/clean-bench-run";
const char* kOutput = "/private/var/root/deep-chain-bench.out";
const char* kLevelName = "d";
const char* kFileName = "x.log";
constexpr uid_t kMobileUser = 501;

struct Variant {
    const char* name;
    const char* folder;
    bool files;
    bool flat = false;
};

const Variant kVariants[] = {
    {"logs", "/private/var/mobile/Library/Logs", true},
    {"documents", "/private/var/mobile/Documents", true},
    {"empty", "/private/var/mobile/Documents", false},
    {"flat", "/private/var/mobile/Documents", true, true},
};

const char* kFlatFolder = "flat";
const char kLogLine[] = "Dec 15 22:00:00 device kernel: a line of a log\n";

// One of the mobile user's files with a log's line in it; false when it
// cannot be made.
bool makeFile(int dirFd, const char* name) {
    int file = openat(dirFd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool made = file >= 0 && fchown(file, kMobileUser, kMobileUser) == 0 && write(file, kLogLine, sizeof kLogLine - 1) >= 0;
    if (file >= 0) close(file);
    return made;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "deep-chain-bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void progress(const std::string& phase) { std::fprintf(stderr, "    %s\n", phase.c_str()); }

// Makes the chain in the variant's folder, level by level, each folder and
// file given to the mobile user.
void makeChain(const Variant& variant, long levels) {
    int fd = open(variant.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(std::string("cannot open ") + variant.folder);
    if (variant.flat) {
        if (mkdirat(fd, kFlatFolder, 0755) != 0) fail("cannot make the flat folder");
        int flat = openat(fd, kFlatFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (flat < 0 || fchown(flat, kMobileUser, kMobileUser) != 0) fail("cannot open the flat folder");
        for (long i = 1; i <= levels; ++i) {
            if (!makeFile(flat, ("x" + std::to_string(i) + ".log").c_str())) fail("cannot write file " + std::to_string(i));
        }
        syncfs(flat);
        close(flat);
        close(fd);
        return;
    }
    for (long level = 0; level < levels; ++level) {
        if (mkdirat(fd, kLevelName, 0755) != 0) fail("cannot make level " + std::to_string(level + 1));
        int next = openat(fd, kLevelName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 || fchown(next, kMobileUser, kMobileUser) != 0)
            fail("cannot open level " + std::to_string(level + 1));
        close(fd);
        fd = next;
        if (variant.files && !makeFile(fd, kFileName)) fail("cannot write the file at level " + std::to_string(level + 1));
    }
    syncfs(fd);
    close(fd);
}

struct ChainLeft {
    long folders = 0;
    long files = 0;
};

// What is left of the chain: its folders, from the top down to the first
// one missing, and the x.log files in them.
ChainLeft chainLeft(const Variant& variant) {
    ChainLeft left;
    int fd = open(variant.folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(std::string("cannot open ") + variant.folder);
    if (variant.flat) {
        int flat = openat(fd, kFlatFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        if (flat < 0) return left;
        left.folders = 1;
        if (DIR* dir = fdopendir(flat)) {
            while (dirent* entry = readdir(dir)) {
                if (entry->d_name[0] != '.') ++left.files;
            }
            closedir(dir);
        } else {
            close(flat);
        }
        return left;
    }
    for (;;) {
        int next = openat(fd, kLevelName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(fd);
        if (next < 0) break;
        fd = next;
        ++left.folders;
        struct stat st;
        if (fstatat(fd, kFileName, &st, AT_SYMLINK_NOFOLLOW) == 0) ++left.files;
    }
    return left;
}

}  // namespace

int main(int argc, char** argv) {
    struct stat st;
    if (stat("/System/Library/CoreServices/SystemVersion.plist", &st) != 0) {
        std::fprintf(stderr, "deep-chain-bench: not inside a device sandbox\n");
        return 2;
    }
    double limit = 600;
    int i = 1;
    if (i + 1 < argc && std::strcmp(argv[i], "--limit") == 0) {
        limit = std::atof(argv[i + 1]);
        i += 2;
    }
    const Variant* variant = nullptr;
    long levels = 0;
    if (i + 2 == argc) {
        for (const Variant& v : kVariants)
            if (std::strcmp(argv[i], v.name) == 0) variant = &v;
        levels = std::atol(argv[i + 1]);
    }
    if (i != argc && (!variant || levels <= 0)) {
        std::fprintf(stderr, "usage: deep-chain-bench [--limit SECONDS] [logs|documents|empty|flat LEVELS]\n");
        return 2;
    }

    if (variant) {
        progress("making the chain of " + std::to_string(levels) + " levels");
        makeChain(*variant, levels);
    }
    sync();
    progress("cleaning (limit " + std::to_string(static_cast<long>(limit)) + " s)");
    TimedRun run = runTimedWithin({kRunner, "delete"}, kOutput, limit);

    std::string verdict = "ok";
    std::string result;
    if (run.overLimit) {
        verdict = "over";
        result = "OVER THE LIMIT: killed after " + std::to_string(static_cast<long>(limit)) + " s";
    } else if (run.status != 0) {
        verdict = "failed";
        result = "FAILED: the run ended with status " + std::to_string(run.status);
    } else {
        // The runner's summary: the files the run counted and the space it freed.
        result = "run: " + lastLine(run.output);
    }
    if (variant) {
        progress("checking what is left of the chain");
        ChainLeft left = chainLeft(*variant);
        std::string folders = variant->flat ? "the folder left"
                                            : std::to_string(left.folders) + " of " + std::to_string(levels) +
                                                  " folders left";
        if (!variant->files) {
            result += "; " + folders;
        } else if (left.files == 0) {
            result += "; every x.log gone, " + folders;
        } else {
            if (verdict == "ok") {
                verdict = "failed";
                result = "FAILED: " + result;
            }
            result += "; " + std::to_string(left.files) + " of " + std::to_string(levels) + " x.log LEFT, " + folders;
        }
    }
    std::printf("%.3f\t%ld\t%s\t%s\n", run.seconds, run.peakKiB, verdict.c_str(), result.c_str());
    return 0;
}
