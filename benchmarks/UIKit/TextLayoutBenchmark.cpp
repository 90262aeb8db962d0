// Laying text out as text views and labels do, for texts of 64 Ki to 4 Mi
// characters of three shapes: one line of words, that many line breaks, and
// one word. A text view's layout is made and then laid out to its end (the
// caret at the last character); a label's text is measured whole. The time
// per character (the counter "per_char") stays the same as the texts grow.
// Runs on the host.
#include <benchmark/benchmark.h>

#include <string>

#include "UIKit/NSStringDrawing.h"

namespace {

constexpr const char* kShapes[] = {"one line of words", "line breaks", "one word"};

std::string textOf(int shape, size_t characters) {
    switch (shape) {
        case 0: {
            std::string text;
            text.reserve(characters + 3);
            while (text.size() < characters) text += "ab ";
            text.resize(characters);
            return text;
        }
        case 1: return std::string(characters, '\n');
        default: return std::string(characters, 'x');
    }
}

void perCharacter(benchmark::State& state, size_t characters) {
    state.counters["per_char"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(characters),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TextViewLayout(benchmark::State& state) {
    const std::string text = textOf(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    state.SetLabel(kShapes[state.range(0)]);
    NSStringDrawing::SWTextStyle style;
    style.font = UIFont::systemFontOfSize(12);
    for (auto _ : state) {
        SWTextLayout layout(text, 300, style);
        benchmark::DoNotOptimize(layout.caretRect(layout.length()));
    }
    perCharacter(state, text.size());
}

void BM_LabelSize(benchmark::State& state) {
    const std::string text = textOf(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    state.SetLabel(kShapes[state.range(0)]);
    NSStringDrawing::SWTextStyle style;
    style.font = UIFont::systemFontOfSize(17);
    for (auto _ : state) benchmark::DoNotOptimize(NSStringDrawing::sizeOfText(text, 280, style));
    perCharacter(state, text.size());
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int shape = 0; shape < 3; ++shape)
        for (int64_t n = 64 << 10; n <= 4 << 20; n *= 4) b->Args({shape, n});
}

BENCHMARK(BM_TextViewLayout)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LabelSize)->Apply(sizes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
