// preprocess_benchmarks.cpp - the command's default preprocessing checks on the bundled sample page
// (a clean A4 page at 300 dpi): the negative and frame checks, the quick level look, and the full
// skew measure that the quick look spares a level page.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_registry.h"
#include "input/deskew.h"
#include "input/level_check.h"
#include "preprocess/edge_frame.h"
#include "preprocess/inversion.h"

namespace blockseg::bench {

namespace {

using host::PixPtr;

// sample_ink: the bundled sample page as 1-bit ink, or its grey twin (ink 0, paper 255).
PixPtr sample_ink(bool grey) {
    const std::string path = std::string(BLOCKSEG_SOURCE_DIR) + "/examples/sample.png";
    PixPtr page(pixRead(path.c_str()));
    if (!page || !grey) return page;
    return PixPtr(pixConvert1To8(nullptr, page.get(), 255, 0));
}

template <class Step>
void time_step(benchmark::State& state, bool grey, Step step) {
    PixPtr page = sample_ink(grey);
    if (!page) {
        state.SkipWithError("examples/sample.png cannot be read");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(step(page.get()));
    state.SetLabel(grey ? "sample page, 8-bit grey" : "sample page, 1-bit");
}

}  // namespace

void register_preprocess_benchmarks(const RunSettings& s) {
    const auto add = [&](const char* name, auto fn) {
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMicrosecond)->Repetitions(s.repetitions)->MinTime(s.min_time);
    };
    for (const bool grey : {false, true}) {
        const std::string depth = grey ? "/grey" : "/1bit";
        add(("preprocess/looks_inverted" + depth).c_str(),
            [grey](benchmark::State& st) { time_step(st, grey, [](PIX* p) { return host::looks_inverted(p); }); });
        // A clean page has no frame: the check leaves it unchanged, so it can run again and again.
        add(("preprocess/clear_edge_frame" + depth).c_str(),
            [grey](benchmark::State& st) { time_step(st, grey, [](PIX* p) { return host::clear_edge_frame(p); }); });
    }
    add("preprocess/clearly_level", [](benchmark::State& st) {
        time_step(st, false, [](PIX* p) { return host::clearly_level(p); });
    });
    add("preprocess/estimate_skew", [](benchmark::State& st) {
        time_step(st, false, [](PIX* p) { return host::estimate_skew(p).angle; });
    });
}

}  // namespace blockseg::bench
