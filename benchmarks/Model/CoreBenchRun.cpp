// core-bench-run MODE FOLDER [THREADS]: one whole run of the cleaning core
// over a folder tree, as the benchmark times it. MODE "analyze" counts and
// sizes everything (the work of "du -s"), "delete" removes the tree (the
// work of "rm -rf"). THREADS limits the threads the walk may use (default:
// as many as the core chooses). Prints the file count and the freed space.
//
// Runs only inside a device sandbox: it deletes as root.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Model/SWCore.h"

int main(int argc, char** argv) {
    struct stat st;
    if (stat("/System/Library/CoreServices/SystemVersion.plist", &st) != 0) {
        std::fprintf(stderr, "core-bench-run: not inside a device sandbox\n");
        return 2;
    }
    if (argc < 3 || argc > 4 || (std::strcmp(argv[1], "analyze") != 0 && std::strcmp(argv[1], "delete") != 0)) {
        std::fprintf(stderr, "usage: core-bench-run analyze|delete FOLDER [THREADS]\n");
        return 2;
    }
    if (argc == 4) SWCore::setWalkThreadLimit(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    SWCore core(nullptr);
    core.setAnalyze(std::strcmp(argv[1], "analyze") == 0);
    core.setBackup(false);
    std::string folder = argv[2];
    core.run([&] { core.delr({folder}); }, std::nullopt, nullptr, true);
    std::printf("%llu files, %llu bytes\n", static_cast<unsigned long long>(core.fileCount()),
                static_cast<unsigned long long>(core.freedSpace()));
    return 0;
}
