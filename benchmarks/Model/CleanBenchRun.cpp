// clean-bench-run analyze|delete: one whole cleaning of the device with its
// stored settings, as the command line runs it ("delete") or as an analysis
// ("analyze"). Prints the file count and the freed space.
//
// Runs only inside a device sandbox: it deletes as root.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "App/SWBuilder.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Model/SWCore.h"

int main(int argc, char** argv) {
    struct stat st;
    if (stat("/System/Library/CoreServices/SystemVersion.plist", &st) != 0) {
        std::fprintf(stderr, "clean-bench-run: not inside a device sandbox\n");
        return 2;
    }
    if (argc != 2 || (std::strcmp(argv[1], "analyze") != 0 && std::strcmp(argv[1], "delete") != 0)) {
        std::fprintf(stderr, "usage: clean-bench-run analyze|delete\n");
        return 2;
    }
    SWBuilder& builder = SWBuilder::shared();
    SWCore& core = builder.core();
    core.setAnalyze(std::strcmp(argv[1], "analyze") == 0);
    core.cleanWithSettings(builder.cleanupSettings());
    std::printf("\n%llu files, %llu bytes\n", static_cast<unsigned long long>(core.fileCount()),
                static_cast<unsigned long long>(core.freedSpace()));
    return 0;
}
