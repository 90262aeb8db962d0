// The package catalogue over a device with 5,000 installed packages (four
// files each, dependencies on earlier ones): the whole read, the query tool
// alone and the parsing alone; then the owners of all 20,000 files, the
// owner tool alone (as the catalogue finds it, and the real one directly,
// without the sandbox's logging stand-in) and the parsing alone. Runs only
// inside a device sandbox (run_PackageListBenchmark), since it writes the
// packages into "/".
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "DeviceBenchmark.h"
#include "DeviceImage.h"
#include "DevicePackages.h"
#include "Model/Packages/SWPackageList.h"
#include "Services/SWTask.h"

namespace {

constexpr size_t kPackages = 5000;

std::vector<std::string>& ownedPaths() {
    static std::vector<std::string> paths;
    return paths;
}

std::string queryOutput() { return toolOutput(*SWTask::launchPathForExecutable("dpkg-query"), SWPackageList::packageQueryArguments()); }

std::string searchOutput(const std::string& tool) {
    std::string output;
    for (auto& paths : SWPackageList::searchRuns(ownedPaths(), SWPackageList::searchArgumentBudget())) {
        paths.insert(paths.begin(), "-S");
        output += toolOutput(tool, paths);
    }
    return output;
}

void BM_ReadPackages(benchmark::State& state) {
    size_t count = 0;
    for (auto _ : state) {
        SWPackageList list;
        count = list.allPackages().size();
    }
    state.counters["packages"] = static_cast<double>(count);
}
BENCHMARK(BM_ReadPackages)->Unit(benchmark::kMillisecond);

void BM_ReadPackages_ToolOnly(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) bytes = queryOutput().size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ReadPackages_ToolOnly)->Unit(benchmark::kMillisecond);

void BM_ReadPackages_ParseOnly(benchmark::State& state) {
    const std::string output = queryOutput();
    for (auto _ : state) benchmark::DoNotOptimize(SWPackageList::packagesFromQueryOutput(output));
}
BENCHMARK(BM_ReadPackages_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_Owners(benchmark::State& state) {
    SWPackageList list;
    list.allPackages();
    size_t found = 0;
    for (auto _ : state) found = list.packagesForFilesAtPaths(ownedPaths())->size();
    state.counters["paths"] = static_cast<double>(ownedPaths().size());
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_Owners)->Unit(benchmark::kMillisecond);

void BM_Owners_ToolOnly(benchmark::State& state) {
    const std::string tool = *SWTask::launchPathForExecutable("dpkg");
    for (auto _ : state) benchmark::DoNotOptimize(searchOutput(tool));
    state.counters["runs"] = static_cast<double>(
        SWPackageList::searchRuns(ownedPaths(), SWPackageList::searchArgumentBudget()).size());
}
BENCHMARK(BM_Owners_ToolOnly)->Unit(benchmark::kMillisecond);

void BM_Owners_RealToolOnly(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(searchOutput("/usr/bin/dpkg"));
}
BENCHMARK(BM_Owners_RealToolOnly)->Unit(benchmark::kMillisecond);

void BM_Owners_ParseOnly(benchmark::State& state) {
    const std::string output = searchOutput("/usr/bin/dpkg");
    const SWPackageDictionary packages = SWPackageList::packagesFromQueryOutput(queryOutput());
    for (auto _ : state) {
        // What packagesForFilesAtPaths does with the tool's answer.
        SWPackageOwners owners;
        for (const auto& [path, identifiers] : SWPackageList::ownersFromSearchOutput(output)) {
            SWPackageArray& found = owners[path];
            for (const auto& identifier : identifiers)
                if (auto package = packages.find(identifier); package != packages.end()) found.push_back(package->second);
        }
        benchmark::DoNotOptimize(owners);
    }
}
BENCHMARK(BM_Owners_ParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Installing writes into "/": only ever inside a device sandbox.
    if (!insideDeviceSandbox("PackageListBenchmark")) return 2;
    const auto specs = DevicePackages::generatedPackages(kPackages);
    std::string error;
    if (!DevicePackages(DeviceImage("/")).install(specs, error)) {
        std::fprintf(stderr, "PackageListBenchmark: %s\n", error.c_str());
        return 1;
    }
    for (const auto& spec : specs) ownedPaths().insert(ownedPaths().end(), spec.files.begin(), spec.files.end());
    std::printf("%zu packages, %zu paths\n", specs.size(), ownedPaths().size());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
