// Listing the deletable items of a populated device with 10,000 generated
// wallpaper files (loose, as below iOS 13: 3,334 wallpapers of a picture, a
// thumbnail and a movie; or, for iOS 13, 2,500 ".wallpaper" folders of four
// files; one layout at a time) and 2,000 generated preference files
// (applications, packages and unknown owners). The files are written inside
// the device. Runs only inside a device
// sandbox (run_DeletableListBenchmark).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "DeviceBenchmark.h"
#include "DeviceImage.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/Items/Deletable/SWPreferenceFileList.h"
#include "Model/Items/Deletable/SWWallpaperList.h"
#include "Model/Packages/SWPackageWorkspace.h"
#include "Model/SWAppList.h"

namespace {

constexpr size_t kLooseWallpapers = 3334;  // three files each: 10,002 files
constexpr size_t kFolderWallpapers = 2500;  // four files each
constexpr size_t kPreferenceFiles = 2000;

const char* kLooseFolder = "/Library/Wallpaper/Generated";
const char* kFoldersFolder = "/Library/Wallpaper/Collections/Generated";

bool plantPreferenceFiles() {
    const DeviceImage device("/");
    // A third named like applications, a third like packages, the rest
    // unknown.
    const char* owners[] = {"com.facebook.Facebook", "com.example.statusbarclock", "com.example.unknown"};
    for (size_t i = 0; i < kPreferenceFiles; ++i) {
        std::string name = fmt::format("{}{}.plist", owners[i % 3], i < 3 ? "" : fmt::format(".part{}", i));
        if (!device.writeFile("/var/mobile/Library/Preferences/" + name, "prefs\n")) return false;
    }
    return true;
}

// Leaves only the generated wallpapers of one layout on the device, so that
// each listing meets 10,000 generated files.
bool useLayout(bool loose) {
    const DeviceImage device("/");
    NSFileManager::removeItemAtPath(loose ? kFoldersFolder : kLooseFolder);
    if (loose) {
        for (size_t i = 0; i < kLooseWallpapers; ++i) {
            std::string stem = fmt::format("{}/{}", kLooseFolder, 5000 + i);
            for (const char* suffix : {".jpg", ".thumbnail.jpg", ".m4v"})
                if (!device.writeFile(stem + suffix, "picture\n")) return false;
        }
    } else {
        for (size_t i = 0; i < kFolderWallpapers; ++i) {
            std::string folder = fmt::format("{}/{}.wallpaper", kFoldersFolder, 9000 + i);
            for (const char* name : {"/a.jpg", "/a.thumbnail.jpg", "/a@2x.jpg", "/a.mp4"})
                if (!device.writeFile(folder + name, "picture\n")) return false;
        }
    }
    return true;
}

void listWallpapers(benchmark::State& state, double foundation) {
    if (!useLayout(foundation < kSWFoundationVersion_iOS_13_0)) {
        state.SkipWithError("cannot write the wallpapers");
        return;
    }
    SWSetFoundationVersionNumberForTesting(foundation);
    size_t count = 0, files = 0;
    for (auto _ : state) {
        SWWallpaperList list;
        count = list.numberOfItems();
        files = 0;
        for (const auto& item : list.wallpapers()) files += item->paths().size();
        benchmark::DoNotOptimize(files);
    }
    state.counters["wallpapers"] = static_cast<double>(count);
    state.counters["paths"] = static_cast<double>(files);
    SWSetFoundationVersionNumberForTesting(-1);
}

void BM_ListLooseWallpapers(benchmark::State& state) { listWallpapers(state, kSWFoundationVersion_iOS_11_0); }
BENCHMARK(BM_ListLooseWallpapers)->Unit(benchmark::kMillisecond);

void BM_ListFolderWallpapers(benchmark::State& state) { listWallpapers(state, kSWFoundationVersion_iOS_13_0); }
BENCHMARK(BM_ListFolderWallpapers)->Unit(benchmark::kMillisecond);

// The workspace's own load, which the first listing waits for.
void BM_PackageWorkspaceLoad(benchmark::State& state) {
    auto apps = std::make_shared<SWAppList>();
    for (auto _ : state) {
        SWPackageWorkspace workspace(apps);
        benchmark::DoNotOptimize(workspace.packageInfoByPkgId().size());
    }
}
BENCHMARK(BM_PackageWorkspaceLoad)->Unit(benchmark::kMillisecond);

// Listing with the workspace loaded: the folders, the filters, the owners'
// names and icons and the sorted insertion.
void BM_ListPreferenceFiles(benchmark::State& state) {
    auto apps = std::make_shared<SWAppList>();
    auto workspace = std::make_shared<SWPackageWorkspace>(apps);
    workspace->packageInfoByPkgId();
    size_t count = 0;
    for (auto _ : state) {
        SWPreferenceFileList list(apps, workspace);
        count = list.numberOfItems();
        benchmark::DoNotOptimize(count);
    }
    state.counters["files"] = static_cast<double>(count);
}
BENCHMARK(BM_ListPreferenceFiles)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!insideDeviceSandbox("DeletableListBenchmark")) return 2;
    if (!plantPreferenceFiles()) {
        std::fputs("DeletableListBenchmark: cannot write the files\n", stderr);
        return 1;
    }
    std::printf("Foundation %.2f\n", NSFoundationVersionNumber());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
