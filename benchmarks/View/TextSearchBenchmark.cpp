// Searching a 1 MB log of 20,000 lines with 10,000 matches in the
// searchable text view (320 x 480 points, laid out once beforehand): the
// full search (the match list built and the first match scrolled to and
// highlighted), one step to the next match, and one step with the
// highlights of the new place settled, as the user sees it 0.1 s later. Also the bare match list (the
// regular-expression engine over the whole text). Runs on the host.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "Device/DeviceHardware.h"
#include "Foundation/NSFoundationVersion.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/SWClock.h"
#include "Services/SWRegularExpression.h"
#include "UIKit/UIWindow.h"
#include "View/SWTextView.h"

namespace {

// 20,000 lines of 52 bytes; every other one ends with "failed".
std::string megabyteLog() {
    std::string text;
    text.reserve(1 << 20);
    char line[80];
    for (int i = 0; i < 20000; ++i) {
        std::snprintf(line, sizeof line, "%05d 23:10:%02d removed /var/mobile/tmp/f%05d %s\n", i, i % 60, i,
                      i % 2 ? "kept  " : "failed");
        text += line;
    }
    return text;
}

struct Screen {
    Screen() {
        SWSetDeviceHardwareForTesting(SWDeviceHardwareInfo{"iPhone7,2", 375, 667, 2});
        SWSetFoundationVersionNumberForTesting(kSWFoundationVersion_iOS_8_0);
        window->makeKeyAndVisible();
        textView->setEditable(false);
        textView->setAnimatedSearch(false);
        textView->setCircularSearch(true);
        textView->setText(megabyteLog());
        window->addSubview(textView);
        textView->layoutIfNeeded();
    }
    ~Screen() {
        textView->removeFromSuperview();
        SWSetDeviceHardwareForTesting(std::nullopt);
    }
    // Lets the end-of-scroll refresh run.
    void settle() {
        clock.advance(0.2);
        while (NSRunLoop::mainRunLoop().runMode(NSDefaultRunLoopMode, 0)) {
        }
    }
    SWScopedManualClock clock;
    std::shared_ptr<UIWindow> window = std::make_shared<UIWindow>();
    std::shared_ptr<SWTextView> textView = std::make_shared<SWTextView>(CGRectMake(0, 0, 320, 480));
};

void BM_MatchListOf1MBLog(benchmark::State& state) {
    const std::string text = megabyteLog();
    size_t matches = 0;
    for (auto _ : state) {
        auto regex = SWRegularExpression::initWithString(text, "failed", 0, nullptr);
        matches = regex->numberOfMatches();
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MatchListOf1MBLog)->Unit(benchmark::kMillisecond);

void BM_FullSearchOf1MBLog(benchmark::State& state) {
    Screen screen;
    for (auto _ : state) {
        screen.textView->resetSearch();
        screen.textView->setContentOffset({0, 0});
        benchmark::DoNotOptimize(screen.textView->scrollToString("failed"));
    }
    state.counters["matches"] = static_cast<double>(screen.textView->numberOfMatches());
}
BENCHMARK(BM_FullSearchOf1MBLog)->Unit(benchmark::kMillisecond);

// Each step goes on to the next match of the same search; the matches are
// 2 lines apart, so most steps scroll by a line.
void BM_OneStepIn1MBLog(benchmark::State& state) {
    Screen screen;
    screen.textView->scrollToString("failed");
    for (auto _ : state) benchmark::DoNotOptimize(screen.textView->scrollToString("failed"));
    state.counters["matches"] = static_cast<double>(screen.textView->numberOfMatches());
}
BENCHMARK(BM_OneStepIn1MBLog)->Unit(benchmark::kMicrosecond);

// A step back to the previous match and the refresh of the highlights
// after scrolling stops.
void BM_StepAndSettleIn1MBLog(benchmark::State& state) {
    Screen screen;
    screen.textView->scrollToString("failed");
    screen.settle();
    size_t highlighted = 0;
    for (auto _ : state) {
        screen.textView->scrollToString("failed", SWTextViewSearchDirectionBackward);
        screen.settle();
        highlighted = screen.textView->highlightsByRange().size();
    }
    state.counters["highlighted_ranges"] = static_cast<double>(highlighted);
}
BENCHMARK(BM_StepAndSettleIn1MBLog)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
