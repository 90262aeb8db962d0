// core-bench [--threads N,N,...] [--10m] [FILES...]: times whole runs of the
// cleaning core against the reference tools over generated trees, inside a
// device sandbox (started by benchmarks/core-bench.sh), with the core's walk
// limited to each of the thread counts given (default: as many as it
// chooses; "--threads 1,2,4,8" gives a row for each):
//   analysis: core-bench-run analyze   vs  du -s   (same tree, warm caches)
//   deletion: core-bench-run delete    vs  rm -rf  (each on a fresh copy)
// and reports the ratios of the best times (the core's time over the
// reference tool's: below 1 the core is faster) and the peak memory of each
// process. FILES is the number of regular files a tree holds; the core's
// own count ("counted") takes its folders too, as a run's count does.
// Each phase of a row (a tree generated, a round of runs) is announced on
// standard error as it starts, so a long row shows where it is. Without sizes it runs 100,000 and 1,000,000 files; "--10m" adds
// a row for 10,000,000 files (some 3 GiB of disk and more than an hour),
// timed once per tool instead of three times.
//
// Trees: FILES files, 1000 to a folder, 32 folders to a group; every 256th
// file holds up to 200 bytes, the others are empty. Freeing data blocks
// costs both tools the same (and much more on a disk mounted with
// "discard"), so few of them keep the comparison about the tools' own work
// and a tree of a million files within some 100 MiB of disk. The trees and
// the folder that holds them are the mobile user's, as the caches the core
// cleans are: in that user's folders root takes nothing of another owner.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "TimedProcess.h"

namespace {

const char* kWork = "/private/var/mobile/core-bench";
const char* kRunner = "/opt/sweepora/build/benchmarks/core-bench-run";
constexpr uid_t kMobileUser = 501;

TimedRun run(const std::vector<std::string>& argv) { return runTimed(argv, std::string(kWork) + "/.out"); }

void generate(const std::string& root, long files) {
    mkdir(root.c_str(), 0755);
    int rootFd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    (void)!fchown(rootFd, kMobileUser, kMobileUser);
    char name[64];
    char content[200];
    std::memset(content, 'x', sizeof content);
    long made = 0;
    for (long folder = 0; made < files; ++folder) {
        std::snprintf(name, sizeof name, "group%03ld", folder / 32);
        mkdirat(rootFd, name, 0755);
        int groupFd = openat(rootFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        (void)!fchown(groupFd, kMobileUser, kMobileUser);
        std::snprintf(name, sizeof name, "folder%04ld", folder);
        mkdirat(groupFd, name, 0755);
        int folderFd = openat(groupFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        (void)!fchown(folderFd, kMobileUser, kMobileUser);
        for (int i = 0; i < 1000 && made < files; ++i, ++made) {
            std::snprintf(name, sizeof name, "cache-entry-%06ld.dat", made);
            int fd = openat(folderFd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            (void)!fchown(fd, kMobileUser, kMobileUser);
            if (made % 256 == 0) (void)!write(fd, content, static_cast<size_t>(made % 200 + 1));
            close(fd);
        }
        close(folderFd);
        close(groupFd);
    }
    syncfs(rootFd);
    close(rootFd);
}

void removeTree(const std::string& path) { run({"/usr/bin/rm", "-rf", "--one-file-system", path}); }

// The best of the runs: the machine's other work only ever adds time.
double best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// A phase of a row starting, with the time since the benchmark started.
void progress(long files, const std::string& phase) {
    static const double start = benchmarkNow();
    std::fprintf(stderr, "  %ld files: %s (%.0f s in)\n", files, phase.c_str(), benchmarkNow() - start);
}

}  // namespace

int main(int argc, char** argv) {
    struct stat st;
    if (stat("/System/Library/CoreServices/SystemVersion.plist", &st) != 0) {
        std::fprintf(stderr, "core-bench: not inside a device sandbox\n");
        return 2;
    }
    std::vector<long> sizes;
    std::vector<std::string> threads;
    bool tenMillion = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--10m") == 0) {
            tenMillion = true;
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            std::string list = argv[++i];
            for (size_t start = 0; start <= list.size();) {
                size_t comma = std::min(list.find(',', start), list.size());
                if (comma > start) threads.push_back(list.substr(start, comma - start));
                start = comma + 1;
            }
        } else {
            sizes.push_back(std::atol(argv[i]));
        }
    }
    if (sizes.empty()) sizes = {100000, 1000000};
    if (tenMillion) sizes.push_back(10000000);
    // "0": as many threads as the core chooses.
    if (threads.empty()) threads = {"0"};
    mkdir(kWork, 0755);
    if (chown(kWork, kMobileUser, kMobileUser) != 0) {
        std::fprintf(stderr, "core-bench: cannot give %s to the mobile user\n", kWork);
        return 2;
    }

    std::printf("ratio: the core's time over the reference tool's (below 1 the core is faster); files: regular "
                "files in the tree (the core's count takes its folders too)\n");
    std::printf("%-9s | %-7s | %-31s | %-31s | %s\n", "files", "threads", "analysis: du -s / core (ratio)",
                "deletion: rm -rf / core (ratio)", "peak memory: core analysis, deletion (du, rm)");
    std::fflush(stdout);
    for (long files : sizes) {
        int repeats = files >= 10000000 ? 1 : files >= 1000000 ? 3 : 5;
        std::string tree = std::string(kWork) + "/tree";
        size_t n = threads.size();

        progress(files, "generating the tree");
        generate(tree, files);
        run({"/usr/bin/du", "-s", tree});  // warm the caches for all
        std::vector<double> du;
        std::vector<std::vector<double>> coreAnalysis(n);
        std::vector<long> coreAnalysisPeak(n);
        long duPeak = 0;
        std::string counted;
        for (int r = 0; r < repeats; ++r) {
            progress(files, "analysis " + std::to_string(r + 1) + " of " + std::to_string(repeats) + ": du -s, core");
            TimedRun a = run({"/usr/bin/du", "-s", tree});
            du.push_back(a.seconds);
            duPeak = std::max(duPeak, a.peakKiB);
            for (size_t t = 0; t < n; ++t) {
                TimedRun b = run({kRunner, "analyze", tree, threads[t]});
                coreAnalysis[t].push_back(b.seconds);
                coreAnalysisPeak[t] = std::max(coreAnalysisPeak[t], b.peakKiB);
                counted = b.output;
            }
        }
        removeTree(tree);

        // Each deletion gets a freshly generated tree; "rm -rf" goes first
        // and last in turns.
        int deletions = files >= 10000000 ? 1 : 3;
        std::vector<double> rm;
        std::vector<std::vector<double>> coreDeletion(n);
        std::vector<long> coreDeletionPeak(n);
        long rmPeak = 0;
        for (int r = 0; r < deletions; ++r) {
            for (size_t k = 0; k <= n; ++k) {
                bool rmTurn = r % 2 == 0 ? k == 0 : k == n;
                size_t t = r % 2 == 0 ? k - 1 : k;
                progress(files, "deletion " + std::to_string(r + 1) + " of " + std::to_string(deletions) + ": " +
                                    (rmTurn ? std::string("rm -rf") : "core") + " on a fresh tree");
                generate(tree, files);
                if (rmTurn) {
                    TimedRun c = run({"/usr/bin/rm", "-rf", tree});
                    rm.push_back(c.seconds);
                    rmPeak = std::max(rmPeak, c.peakKiB);
                } else {
                    TimedRun c = run({kRunner, "delete", tree, threads[t]});
                    coreDeletion[t].push_back(c.seconds);
                    coreDeletionPeak[t] = std::max(coreDeletionPeak[t], c.peakKiB);
                }
                if (stat(tree.c_str(), &st) == 0) {
                    std::fprintf(stderr, "core-bench: %s survived a deletion\n", tree.c_str());
                    removeTree(tree);
                    return 1;
                }
            }
        }

        double duT = best(du), rmT = best(rm);
        for (size_t t = 0; t < n; ++t) {
            double coreA = best(coreAnalysis[t]), coreD = best(coreDeletion[t]);
            std::printf("%-9ld | %-7s | %6.2fs / %6.2fs (%4.2fx)        | %6.2fs / %6.2fs (%4.2fx)        | "
                        "%.1f MiB, %.1f MiB (%.1f MiB, %.1f MiB)\n",
                        files, threads[t] == "0" ? "all" : threads[t].c_str(), duT, coreA, coreA / duT, rmT, coreD,
                        coreD / rmT, mib(coreAnalysisPeak[t]), mib(coreDeletionPeak[t]), mib(duPeak), mib(rmPeak));
        }
        std::printf("%-9s   core analysis counted: %s", "", counted.c_str());
        std::fflush(stdout);
    }
    rmdir(kWork);
    unlink((std::string(kWork) + "/.out").c_str());
    rmdir(kWork);
    return 0;
}
