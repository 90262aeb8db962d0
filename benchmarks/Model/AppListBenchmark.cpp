// Loading the application catalogue of a device with 1,000 installed user
// applications (a third with an extension, a fifth in a shared group), in the
// layout of the device's iOS version. Runs only inside a device sandbox
// (run_AppListBenchmark), since it installs the applications into "/".
// BM_LoadCatalogue loads it again and again in one process, which lists the
// folders again but reads each property list only once; BM_LoadCatalogueAtLaunch
// loads it in a new process each time, as every launch does.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "DeviceApps.h"
#include "DeviceBenchmark.h"
#include "DeviceImage.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/SWAppList+SWAppListLoad.h"
#include "Model/SWAppList.h"

namespace {

constexpr size_t kApplications = 1000;

// The catalogue as a launch finds it: loaded once in a new process, where
// nothing was listed or read before (each iteration forks a child that
// loads it and exits). Registered first, so that the process it forks from
// has loaded nothing yet.
void BM_LoadCatalogueAtLaunch(benchmark::State& state) {
    for (auto _ : state) {
        pid_t child = fork();
        if (child == 0) {
            SWAppList list;
            _exit(list.userApps().size() == kApplications ? 0 : 1);
        }
        int status = 0;
        if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child did not load the catalogue");
            break;
        }
    }
}
BENCHMARK(BM_LoadCatalogueAtLaunch)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAppInfo(benchmark::State& state) {
    for (auto _ : state) {
        std::optional<SWAppInfoDictionary> system, user;
        SWAppListLoad::loadSystemAppInfo(system, user);
        benchmark::DoNotOptimize(user);
    }
}
BENCHMARK(BM_LoadAppInfo)->Unit(benchmark::kMillisecond);

void BM_LoadCatalogue(benchmark::State& state) {
    size_t count = 0;
    for (auto _ : state) {
        SWAppList list;
        count = list.userApps().size() + list.systemApps().size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["applications"] = static_cast<double>(count);
}
BENCHMARK(BM_LoadCatalogue)->Unit(benchmark::kMillisecond);

void BM_QueryForCleanup(benchmark::State& state) {
    SWAppList list;
    for (auto _ : state) {
        auto apps = list.appListWithTypeMask(3, {}, {"com.fernhollow.sweepora"}, SWAppFilterMaskNoAppleApps,
                                             SWAppExclusionMaskClean);
        benchmark::DoNotOptimize(apps);
    }
}
BENCHMARK(BM_QueryForCleanup)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Installing writes into "/": only ever inside a device sandbox.
    if (!insideDeviceSandbox("AppListBenchmark")) return 2;
    std::string version = SWSystemProductVersion().value_or("");
    std::string error;
    if (!DeviceApps(DeviceImage("/"), version).install(DeviceApps::generatedApps(kApplications), error)) {
        std::fprintf(stderr, "AppListBenchmark: %s\n", error.c_str());
        return 1;
    }
    std::printf("iOS %s, Foundation %.2f\n", version.c_str(), NSFoundationVersionNumber());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
