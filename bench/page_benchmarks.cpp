// page_benchmarks.cpp - whole pages: the library's call, one memcpy of the page, Leptonica's and
// Tesseract's segmentation on the same pages, the scaling series and the throughput with threads.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_pages.h"
#include "bench_registry.h"
#include "image/working_image.h"
#include "pix_pages.h"
#include "rivals.h"

namespace blockseg::bench {

namespace {

// The Leptonica image of a page, made once per page and kept for the run.
Pix* pix_of(const BenchPage& page) {
    // The key is the page's address, so the BenchPage objects must stay where they are for as long
    // as the benchmarks run. The map has no lock; both callers are registered without Threads(),
    // so only one thread gets here.
    static std::map<const BenchPage*, PixHandle> cache;
    auto it = cache.find(&page);
    // A handle whose image could not be made is cached as well, so get() may return null on every
    // later call too; callers check for it.
    if (it == cache.end()) it = cache.emplace(&page, PixHandle(page.page, page.dpi)).first;
    return it->second.get();
}

// The Tesseract engine, initialised on first use (outside any timing).
TesseractLayout& tesseract() {
    static TesseractLayout engine;
    return engine;
}

// Counters every whole-call benchmark reports: blocks found and working-image pixels.
void count_blocks(benchmark::State& state, int32_t blocks) {
    // The working size comes from the global g_work, so this belongs after the timing loop, once
    // run_blockseg has run for this page.
    state.counters["blocks"] = blocks;
    state.counters["work_px"] = double(g_work.work_width) * double(g_work.work_height);
}

// The result buffer is allocated once, before the loop, so its cost stays out of the timing. A
// negative count means failure and is tested after the loop, on the last iteration's value.
void whole_call(benchmark::State& state, const BenchPage* page) {
    std::vector<CBlockResult> results(kResultRoom);
    int32_t blocks = 0;
    for (auto _ : state) {
        blocks = run_blockseg(*page, results.data());
        // These two calls stop the compiler from dropping the call or its writes to results, which
        // nothing else reads.
        benchmark::DoNotOptimize(blocks);
        benchmark::ClobberMemory();
    }
    if (blocks < 0) {
        state.SkipWithError("local_topdown failed");
        return;
    }
    count_blocks(state, blocks);
}

// Gives a yardstick for the page's other timings: the cost of merely moving its packed bits once.
void page_memcpy(benchmark::State& state, const BenchPage* page) {
    std::vector<uint8_t> copy(page->page.bits.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), page->page.bits.data(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = double(copy.size());
}

void leptonica(benchmark::State& state, const BenchPage* page) {
    Pix* pix = pix_of(*page);
    // This untimed trial call decides whether the benchmark can run at all; the loop below does
    // not look at the result again.
    if (pix == nullptr || !leptonica_regions(pix)) {
        state.SkipWithError("Leptonica's pixGetRegionsBinary is not available or failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(leptonica_regions(pix));
}

void tesseract_layout(benchmark::State& state, const BenchPage* page) {
    // Fetching the engine and the image here keeps their first-use setup out of the loop.
    TesseractLayout& engine = tesseract();
    Pix* pix = pix_of(*page);
    if (!engine.ready() || pix == nullptr) {
        state.SkipWithError(engine.ready() ? "no Leptonica image" : engine.error().c_str());
        return;
    }
    int32_t blocks = 0;
    for (auto _ : state) {
        blocks = engine.analyse(pix, page->dpi);
        benchmark::DoNotOptimize(blocks);
    }
    if (blocks < 0) {
        state.SkipWithError("Tesseract's layout analysis failed");
        return;
    }
    state.counters["blocks"] = blocks;
}

// Each thread segments the page over and over with its own results.
void threaded_call(benchmark::State& state, const BenchPage* page) {
    // The library runs this function once on each thread, so every thread has its own buffer and
    // they share only the page.
    std::vector<CBlockResult> results(kResultRoom);
    for (auto _ : state) benchmark::DoNotOptimize(run_blockseg(*page, results.data()));
}

// Wall time is what counts, so that the threaded runs show elapsed time. With a single repetition
// there are no aggregates to show, so that run itself is reported. Returning the benchmark lets
// the caller chain Threads().
benchmark::internal::Benchmark* timed(benchmark::internal::Benchmark* b, const RunSettings& s) {
    return b->Repetitions(s.repetitions)
        ->MinTime(s.min_time)
        ->ReportAggregatesOnly(s.repetitions > 1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

std::vector<int32_t>& registered_threads() {
    static std::vector<int32_t> counts;
    return counts;
}

}  // namespace

// Empty until register_page_benchmarks has run; the reference then shows the counts of the latest
// registration.
const std::vector<int32_t>& thread_counts() { return registered_threads(); }

std::string tesseract_problem() { return tesseract().ready() ? std::string() : tesseract().error(); }

// Each benchmark keeps the pointer &p and runs later, so the page lists must outlive the run and
// must not reallocate.
void register_page_benchmarks(const RunSettings& s) {
    for (const BenchPage& p : whole_pages()) {
        const std::string base = "page/" + p.name + "/";
        timed(benchmark::RegisterBenchmark((base + "blockseg").c_str(), whole_call, &p), s);
        timed(benchmark::RegisterBenchmark((base + "memcpy").c_str(), page_memcpy, &p), s);
        timed(benchmark::RegisterBenchmark((base + "leptonica").c_str(), leptonica, &p), s);
        timed(benchmark::RegisterBenchmark((base + "tesseract").c_str(), tesseract_layout, &p), s);
    }
    for (const BenchPage& p : dpi_pages())
        timed(benchmark::RegisterBenchmark(("area/dpi/" + p.name).c_str(), whole_call, &p), s);
    for (const BenchPage& p : paper_pages())
        timed(benchmark::RegisterBenchmark(("area/paper/" + p.name).c_str(), whole_call, &p), s);
    for (const BenchPage& p : tiled_pages())
        timed(benchmark::RegisterBenchmark(("area/tiles/" + p.name).c_str(), whole_call, &p), s);
    for (const BenchPage& p : block_pages())
        timed(benchmark::RegisterBenchmark(("blocks/" + p.name).c_str(), whole_call, &p), s);
    // hardware_concurrency() may return 0 when the count is unknown; one core is assumed then.
    const int32_t cores = std::max(1, int32_t(std::thread::hardware_concurrency()));
    const int32_t limit = s.max_threads > 0 ? std::min(s.max_threads, cores) : cores;
    // 1, 2, 4, ... below the number of cores, and that number itself.
    std::vector<int32_t>& counts = registered_threads();
    // Clearing first keeps a second registration from appending to the old counts.
    counts.clear();
    // The strict comparison keeps the limit from appearing twice: 8 gives 1, 2, 4, 8, while 6
    // gives 1, 2, 4, 6 and 1 gives just 1.
    for (int32_t k = 1; k < limit; k *= 2) counts.push_back(k);
    counts.push_back(limit);
    for (int32_t n : counts)
        timed(benchmark::RegisterBenchmark(("threads/" + std::to_string(n)).c_str(), threaded_call,
                                           &headline_page()),
              s)
            ->Threads(n);
}

}  // namespace blockseg::bench
