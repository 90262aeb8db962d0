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
#include "TimedProcess.h"

namespace {

const char* kRunner = "/opt/sweepora/build/benchmarks/clean-bench-run";
const char* kOutput = "/private/var/root/clean-bench.out";

// The last line the program wrote: its summary.
TimedRun run(const std::vector<std::string>& argv) {
    TimedRun result = runTimed(argv, kOutput);
    result.output = lastLine(result.output);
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
            du.push_back(run({"/usr/bin/du", "-s", "/private", "/Library", "/System", "/Applications"}).seconds);
            TimedRun a = run({kRunner, "analyze"});
            analysis.push_back(a.seconds);
            analysisPeak = std::max(analysisPeak, a.peakKiB);
            analysisResult = a.output;
        }
        for (int round = 0; round < 3; ++round) {
            if (round > 0) populate(bulk);
            TimedRun d = run({kRunner, "delete"});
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
