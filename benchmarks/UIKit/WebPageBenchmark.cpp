// Reading web pages whose text is mostly "&": the decoding of character
// references alone, and a whole page shown by a web view (read, decoded,
// laid out), for pages of 1 to 4 MiB of "& " (no reference ever ends) and of
// "&amp; " (every one does), against plain text of the same size: the time
// per byte stays the same as the pages grow. Runs on the host.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Device/DeviceHardware.h"
#include "UIKit/SWHTMLEntities.h"
#include "UIKit/UIWebView.h"

namespace {

constexpr const char* kUnits[] = {"& ", "&amp; ", "ab "};

std::string pageOf(int kind, size_t bytes) {
    const std::string unit = kUnits[kind];
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes) text += unit;
    return text;
}

void BM_DecodeReferences(benchmark::State& state) {
    const std::string text = pageOf(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    state.SetLabel(kUnits[state.range(0)]);
    for (auto _ : state) benchmark::DoNotOptimize(SWHTMLEntities::decode(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_ShowPage(benchmark::State& state) {
    SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPhone7,2", 375, 667, 2});
    const std::string html =
        "<html><body><h1>Page</h1><p>" + pageOf(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1))) + "</p></body></html>";
    state.SetLabel(kUnits[state.range(0)]);
    auto web = std::make_shared<UIWebView>(CGRect{{0, 0}, {375, 667}});
    for (auto _ : state) {
        web->loadHTMLString(html, std::nullopt);
        web->layoutIfNeeded();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(html.size()));
    SWSetDeviceHardwareForTesting(std::nullopt);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 3; ++kind)
        for (int64_t mib : {1, 2, 4}) b->Args({kind, mib << 20});
}

BENCHMARK(BM_DecodeReferences)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowPage)->Apply(sizes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
