#pragma once
// What the benchmarks that run inside a device sandbox share: the check that
// they do (they write into "/"), and one run of a device tool.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "DeviceImage.h"
#include "Services/SWTask.h"

// Whether the benchmark runs inside a device sandbox; says how to run it
// when it does not.
inline bool insideDeviceSandbox(const char* name) {
    if (std::getenv("SWEEPORA_IOS_VERSION") && DeviceImage::isDeviceImage("/")) return true;
    std::fprintf(stderr, "%s: runs only inside a device sandbox (build target run_%s)\n", name, name);
    return false;
}

// What the tool writes to standard output ("" when it cannot run).
inline std::string toolOutput(const std::string& tool, const std::vector<std::string>& arguments) {
    SWTask task(tool, arguments);
    task.setStdOutAction(SWTaskStreamCapture);
    task.setStdErrAction(SWTaskStreamDiscard);
    task.launchSync();
    return task.output().value_or("");
}
