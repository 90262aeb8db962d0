// Reading the state of the launch daemon list on iOS 13, where every daemon
// asks launchctl for the overrides (one run of the tool per daemon, nothing
// cached), in a device with the realistic set of launch daemons
// (make-device --daemons) and 100 further overrides in the tool's listing.
// Runs only inside a device sandbox (run_DaemonListBenchmark).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <fmt/format.h>

#include "DeviceBenchmark.h"
#include "DeviceImage.h"
#include "DeviceTools.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/Items/Togglable/SWDaemonList.h"
#include "Model/Items/Togglable/SWOverrideDaemon.h"
#include "Services/SWTask.h"

namespace {

size_t daemonCount(SWDaemonList& list) {
    size_t count = 0;
    for (const auto& [key, group] : list.protectedItems())
        count += std::static_pointer_cast<SWTogglableItemList>(group)->protectedItems().count();
    return count;
}

// One run of the tool's listing and its parsing.
void BM_OneListing(benchmark::State& state) {
    auto launchctl = SWTask::launchPathForExecutable("launchctl");
    size_t overrides = 0;
    for (auto _ : state) {
        overrides = SWOverrideDaemon::overridesInOutput(toolOutput(*launchctl, {"print-disabled"})).size();
        benchmark::DoNotOptimize(overrides);
    }
    state.counters["overrides"] = static_cast<double>(overrides);
}
BENCHMARK(BM_OneListing)->Unit(benchmark::kMillisecond);

// Building the list: every daemon reads its state once when it is made.
void BM_BuildList(benchmark::State& state) {
    size_t daemons = 0;
    for (auto _ : state) {
        SWDaemonList list;
        daemons = daemonCount(list);
        benchmark::DoNotOptimize(daemons);
    }
    state.counters["daemons"] = static_cast<double>(daemons);
}
BENCHMARK(BM_BuildList)->Unit(benchmark::kMillisecond);

// One full state read of the list, as the daemons screen sums it up: with
// every daemon enabled, every daemon is asked.
void BM_FullStateRead(benchmark::State& state) {
    SWDaemonList list;
    const size_t daemons = daemonCount(list);
    for (auto _ : state) {
        bool enabled = list.currentEnabledState();
        benchmark::DoNotOptimize(enabled);
    }
    state.counters["daemons"] = static_cast<double>(daemons);
}
BENCHMARK(BM_FullStateRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!insideDeviceSandbox("DaemonListBenchmark")) return 2;
    const DeviceImage device("/");
    std::map<std::string, bool> overrides;
    for (int i = 0; i < 100; ++i) overrides[fmt::format("com.example.service{:03}", i)] = i % 2 == 0;
    if (!writeLaunchctlOverrides(device, overrides)) {
        std::fputs("DaemonListBenchmark: cannot write launchctl's overrides\n", stderr);
        return 1;
    }
    std::printf("Foundation %.2f\n", NSFoundationVersionNumber());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
