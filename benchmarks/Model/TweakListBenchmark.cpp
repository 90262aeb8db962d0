// Listing the add-ons and preference bundles of a device with 2,000 add-on
// libraries over the three add-on folders and 1,000 preference-bundle
// entries in the three property-list forms (make-device --addons 2000
// --bundles 1000). Runs only inside a device sandbox (run_TweakListBenchmark).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "DeviceBenchmark.h"
#include "DeviceImage.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/Items/Togglable/SWCSAddonList.h"
#include "Model/Items/Togglable/SWPreferenceBundleList.h"

namespace {

// A fresh list, built and sorted for display as the add-ons screen shows it.
void BM_ListAddons(benchmark::State& state) {
    size_t count = 0;
    for (auto _ : state) {
        SWCSAddonList list;
        count = list.itemsSortedByTitle().size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["addons"] = static_cast<double>(count);
    state.counters["folders"] = static_cast<double>(SWCSAddonList::resolvedAddonsDirs().size());
}
BENCHMARK(BM_ListAddons)->Unit(benchmark::kMillisecond);

void BM_ListPreferenceBundles(benchmark::State& state) {
    size_t groups = 0, bundles = 0;
    for (auto _ : state) {
        SWPreferenceBundleList list;
        groups = list.itemsSortedByTitle().size();
        bundles = 0;
        for (const auto& [key, group] : list.protectedItems()) {
            bundles += std::static_pointer_cast<SWTogglableItemList>(group)->protectedItems().count();
        }
        benchmark::DoNotOptimize(bundles);
    }
    state.counters["groups"] = static_cast<double>(groups);
    state.counters["bundles"] = static_cast<double>(bundles);
}
BENCHMARK(BM_ListPreferenceBundles)->Unit(benchmark::kMillisecond);

// The states the screen shows for every group, once the list is there.
void BM_PreferenceBundleStates(benchmark::State& state) {
    SWPreferenceBundleList list;
    list.protectedItems();
    for (auto _ : state) {
        size_t enabled = 0;
        for (const auto& [key, group] : list.protectedItems()) enabled += group->currentEnabledState();
        benchmark::DoNotOptimize(enabled);
    }
}
BENCHMARK(BM_PreferenceBundleStates)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!insideDeviceSandbox("TweakListBenchmark")) return 2;
    std::printf("Foundation %.2f\n", NSFoundationVersionNumber());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
