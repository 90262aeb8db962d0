// The package workspace over a device with 5,000 installed packages, 2,000
// add-ons in the three add-on folders, 500 preference-bundle entries and
// 300 system applications, each owned by a package: the whole aggregation
// (lists, catalogue, owners, icons), and apart from it the package tools'
// runs that it makes (the catalogue query and the owner lookup of the same
// paths), so that the difference is our own work, of which the reading of
// the two lists and the applications' icon check are timed too (the
// application list also starts that check in the background when it is
// made, so the two share it). Runs only inside a device sandbox
// (run_PackageWorkspaceBenchmark), since it writes into "/".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "DeviceApps.h"
#include "DeviceBenchmark.h"
#include "DeviceImage.h"
#include "DevicePackages.h"
#include "Foundation/NSFileManager.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Services/SWTask.h"

namespace {

// The add-ons (2,000) and preference entries (500) come with the image.
constexpr size_t kPackages = 5000, kApps = 300;

// The paths the workspace looks up, in its order.
std::vector<std::string>& lookedUpPaths() {
    static std::vector<std::string> paths;
    return paths;
}

void BM_Aggregate(benchmark::State& state) {
    size_t infos = 0, addons = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh catalogue, so that every application's icon is checked again.
        auto appList = std::make_shared<SWAppList>();
        state.ResumeTiming();
        SWPackageWorkspace workspace(appList);
        infos = workspace.packageInfoByPkgId().size();
        addons = 0;
        for (const auto& [key, item] : workspace.CSAddonList()->protectedItems())
            addons += std::static_pointer_cast<SWCSAddon>(item)->package() != nullptr;
    }
    state.counters["packages"] = static_cast<double>(infos);
    state.counters["linked_addons"] = static_cast<double>(addons);
}
BENCHMARK(BM_Aggregate)->Unit(benchmark::kMillisecond)->Iterations(5);

// Part of our own work: building the two lists and reading their members.
void BM_Own_Lists(benchmark::State& state) {
    for (auto _ : state) {
        SWCSAddonList addons;
        SWPreferenceBundleList bundles;
        size_t count = addons.protectedItems().count();
        for (const auto& [key, group] : bundles.protectedItems())
            count += std::static_pointer_cast<SWTogglableItemList>(group)->protectedItems().count();
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_Own_Lists)->Unit(benchmark::kMillisecond)->Iterations(5);

// Part of our own work: whether each system application has an icon of
// its own (asked for the applications that packages own).
void BM_Own_AppIcons(benchmark::State& state) {
    size_t valid = 0;
    for (auto _ : state) {
        state.PauseTiming();
        SWAppList appList;
        const SWAppArray apps = appList.appListWithTypeMask(SWAppTypeMaskSystem);
        state.ResumeTiming();
        valid = 0;
        for (const auto& app : apps) valid += app->hasValidIcon();
    }
    state.counters["valid"] = static_cast<double>(valid);
}
BENCHMARK(BM_Own_AppIcons)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Tools_Query(benchmark::State& state) {
    const std::string tool = *SWTask::launchPathForExecutable("dpkg-query");
    for (auto _ : state) benchmark::DoNotOptimize(toolOutput(tool, SWPackageList::packageQueryArguments()));
}
BENCHMARK(BM_Tools_Query)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Tools_Owners(benchmark::State& state) {
    const std::string tool = *SWTask::launchPathForExecutable("dpkg");
    size_t runs = 0;
    for (auto _ : state) {
        auto batches = SWPackageList::searchRuns(lookedUpPaths(), SWPackageList::searchArgumentBudget());
        runs = batches.size();
        for (auto& paths : batches) {
            paths.insert(paths.begin(), "-S");
            benchmark::DoNotOptimize(toolOutput(tool, paths));
        }
    }
    state.counters["paths"] = static_cast<double>(lookedUpPaths().size());
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_Tools_Owners)->Unit(benchmark::kMillisecond)->Iterations(5);

bool install(std::string& error) {
    // The add-ons and entries come with the image (make-device --addons
    // --bundles); the applications and packages are installed here.
    const DeviceImage device("/");
    std::vector<DeviceAppSpec> apps;
    for (size_t i = 0; i < kApps; ++i) {
        DeviceAppSpec& app = apps.emplace_back();
        app.identifier = fmt::format("com.example.system{:03}", i);
        app.name = fmt::format("System{:03}", i);
        app.kind = DeviceAppKind::System;
        app.withIcon = i % 2 == 0;
    }
    if (!DeviceApps(device, "13.0").install(apps, error)) return false;

    SWAppList appList;
    const SWAppArray systemApps = appList.appListWithTypeMask(SWAppTypeMaskSystem);
    std::vector<std::string> addonPaths, bundlePaths;
    SWCSAddonList addons;
    for (const auto& [key, item] : addons.protectedItems())
        addonPaths.push_back(std::static_pointer_cast<SWCSAddon>(item)->enabledPath());
    SWPreferenceBundleList bundles;
    for (const auto& [groupKey, group] : bundles.protectedItems())
        for (const auto& [key, item] : std::static_pointer_cast<SWTogglableItemList>(group)->protectedItems())
            bundlePaths.push_back(std::static_pointer_cast<SWPreferenceBundle>(item)->enabledPath());

    // Generated packages without the add-ons they would bring: package i
    // owns add-on i and preference entry i; the packages after those with
    // add-ons own an application each.
    auto specs = DevicePackages::generatedPackages(kPackages);
    for (size_t i = 0; i < specs.size(); ++i) {
        DevicePackageSpec& spec = specs[i];
        const std::string tag = fmt::format("{:05}", i);
        spec.files = {"/Library/Generated/" + tag + "/Resources/data.plist",
                      "/Library/Generated/" + tag + "/Resources/icon.png"};
        if (i % 3 == 0) spec.icon = "file:///Library/Generated/" + tag + "/Resources/icon.png";
        if (i < addonPaths.size()) spec.listedOnly.push_back(addonPaths[i]);
        if (i < bundlePaths.size()) spec.listedOnly.push_back(bundlePaths[i]);
        if (i >= addonPaths.size() && i - addonPaths.size() < systemApps.size())
            spec.listedOnly.push_back(systemApps[i - addonPaths.size()]->bundlePath());
    }
    if (!DevicePackages(device).install(specs, error)) return false;

    // What the workspace will ask the owner tool for, in its order.
    for (const auto& app : systemApps) lookedUpPaths().push_back(app->bundlePath());
    for (const auto& path : addonPaths)
        for (const auto& dir : SWCSAddonList::addonsDirs())
            lookedUpPaths().push_back(
                NSStringPathAdditions::stringByAppendingPathComponent(dir, NSStringPathAdditions::lastPathComponent(path)));
    lookedUpPaths().insert(lookedUpPaths().end(), bundlePaths.begin(), bundlePaths.end());
    std::printf("%zu packages, %zu add-ons, %zu bundles, %zu system applications, %zu paths looked up\n", specs.size(),
                addonPaths.size(), bundlePaths.size(), systemApps.size(), lookedUpPaths().size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Installing writes into "/": only ever inside a device sandbox.
    if (!insideDeviceSandbox("PackageWorkspaceBenchmark")) return 2;
    std::string error;
    if (!install(error)) {
        std::fprintf(stderr, "PackageWorkspaceBenchmark: %s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
