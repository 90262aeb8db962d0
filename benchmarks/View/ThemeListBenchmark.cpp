// Listing the themes of a themes folder the mobile user has filled: 10,000
// theme folders with a small information file each, and 100 and 1,000
// folders whose information files are each as large as a theme may be
// (1 MiB, XML; hard links of one file). The
// list is built fresh each time, as at the application's start. Runs only
// inside a device sandbox (run_ThemeListBenchmark).
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "../Model/DeviceBenchmark.h"
#include "Foundation/NSFoundationVersion.h"
#include "Model/NSUserDefaults+SWPreferences.h"
#include "Services/SWConfig.h"
#include "View/Theming/SWTheme.h"
#include "View/Theming/SWThemingEngine.h"

namespace {

constexpr uid_t kMobile = 501;

class MemorySettings : public SWUserInterfaceSettings {
public:
    std::optional<std::string> theme() const override { return std::nullopt; }
    void setTheme(const std::optional<std::string>&) override {}
};

// An XML theme file of about the given size: the colour keys, then filler
// entries up to the size.
std::string themeFile(size_t bytes) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
        "<key>general.tintColor</key><string>#FF8800</string>\n"
        "<key>general.textColor</key><string>#202020</string>\n"
        "<key>table.backgroundColor</key><string>#F4ECD8</string>\n"
        "<key>general.userInterfaceStyle</key><integer>1</integer>\n";
    const std::string end = "</dict></plist>\n";
    for (size_t i = 0; text.size() + end.size() + 64 < bytes; ++i)
        text += "<key>filler." + std::to_string(i) + "</key><string>#000000</string>\n";
    return text + end;
}

// The themes folder holding count folders, each with a file of the size; all
// of it the mobile user's. The files are hard links of one file, as the
// mobile user can make them at no cost in space.
void plant(size_t count, size_t bytes) {
    const std::filesystem::path folder = SWConfig::themesDirPath();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const auto original = folder / "original.plist";
    std::ofstream(original, std::ios::binary) << themeFile(bytes);
    (void)lchown(original.c_str(), kMobile, kMobile);
    char name[32];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "Theme %05zu", i);
        const auto theme = folder / name;
        std::filesystem::create_directory(theme);
        std::filesystem::create_hard_link(original, theme / "Info.plist");
        (void)lchown(theme.c_str(), kMobile, kMobile);
    }
    (void)lchown(folder.c_str(), kMobile, kMobile);
}

void BM_ListThemes(benchmark::State& state) {
    plant(static_cast<size_t>(state.range(0)), static_cast<size_t>(state.range(1)));
    MemorySettings settings;
    size_t count = 0;
    for (auto _ : state) {
        SWThemingEngine engine(nullptr, settings);
        count = engine.themeNames().size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["themes"] = static_cast<double>(count);
}
BENCHMARK(BM_ListThemes)
    ->Args({10000, 400})
    ->Args({100, kSWThemeInfoMaximumBytes})
    ->Args({1000, kSWThemeInfoMaximumBytes})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!insideDeviceSandbox("ThemeListBenchmark")) return 2;
    std::printf("Foundation %.2f\n", NSFoundationVersionNumber());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
