// clean-bench [BULK...]: times whole cleanings of a populated device inside
// a device sandbox (started by benchmarks/clean-bench.sh): an analysis and
// a deletion with the populated settings (every step on), each as its own
// process, and reports the best time of three and the peak memory. For
// scale, the same run times "du -s" over the device's own folders.
//
// BULK is make-device's volume of generated items per place (24 is the demo
// device, the default); each deletion gets a freshly populated device.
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
#include <string>
#include <vector>

#include "DeviceImage.h"
#include "DevicePopulate.h"

extern char** environ;

namespace {

const char* kRunner = "/opt/sweepora/build/benchmarks/clean-bench-run";
const char* kOutput = "/private/var/root/clean-bench.out";

struct Result {
    double seconds = 0;
    long peakKiB = 0;
    std::string output;
};

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

Result runTimed(std::vector<std::string> argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, kOutput, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    Result result;
    pid_t pid;
    double start = now();
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", args[0]);
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    result.seconds = now() - start;
    posix_spawn_file_actions_destroy(&actions);
    result.peakKiB = usage.ru_maxrss;
    if (FILE* f = std::fopen(kOutput, "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, f)) result.output = buffer;  // the last line
        std::fclose(f);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", args[0]);
        std::exit(1);
    }
    while (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
    return result;
}

size_t populate(size_t bulk) {
    static DeviceImage image("/");
    const char* ios = std::getenv("SWEEPORA_IOS_VERSION");
    DevicePopulate populator(image, ios && *ios ? ios : "13.0", DevicePopulateOptions{bulk});
    std::string error;
    if (!populator.populate(error)) {
        std::fprintf(stderr, "populate: %s\n", error.c_str());
        std::exit(1);
    }
    sync();
    return populator.items().size();
}

}  // namespace

int main(int argc, char** argv) {
    struct stat st;
    if (stat("/System/Library/CoreServices/SystemVersion.plist", &st) != 0) {
        std::fprintf(stderr, "clean-bench: not inside a device sandbox\n");
        return 2;
    }
    std::vector<size_t> volumes;
    for (int i = 1; i < argc; ++i) volumes.push_back(std::strtoul(argv[i], nullptr, 10));
    if (volumes.empty()) volumes = {24};
    std::printf("%-6s %-22s %-30s %-30s %s\n", "bulk", "du -s (reference)", "analysis: time, peak, result",
                "deletion: time, peak, result", "");
    for (size_t bulk : volumes) {
        populate(bulk);
        std::vector<double> du, analysis, deletion;
        long analysisPeak = 0, deletionPeak = 0;
        std::string analysisResult, deletionResult;
        for (int round = 0; round < 3; ++round) {
            du.push_back(runTimed({"/usr/bin/du", "-s", "/private", "/Library", "/System", "/Applications"}).seconds);
            Result a = runTimed({kRunner, "analyze"});
            analysis.push_back(a.seconds);
            analysisPeak = std::max(analysisPeak, a.peakKiB);
            analysisResult = a.output;
        }
        for (int round = 0; round < 3; ++round) {
            if (round > 0) populate(bulk);
            Result d = runTimed({kRunner, "delete"});
            deletion.push_back(d.seconds);
            deletionPeak = std::max(deletionPeak, d.peakKiB);
            deletionResult = d.output;
        }
        auto best = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
        std::printf("%-6zu %-22s %-30s %-30s\n", bulk, (std::to_string(best(du)).substr(0, 5) + " s").c_str(),
                    (std::to_string(best(analysis)).substr(0, 5) + " s, " + std::to_string(analysisPeak / 1024) +
                     " MiB, " + analysisResult)
                        .c_str(),
                    (std::to_string(best(deletion)).substr(0, 5) + " s, " + std::to_string(deletionPeak / 1024) +
                     " MiB, " + deletionResult)
                        .c_str());
    }
    return 0;
}
