// step_benchmarks.cpp - the inner steps of the core, each on the working image of a real page:
// resampling, the transposed copy, probes, gap search, band analysis, run-length histograms,
// tightening, the split walk and the grouping pass.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "api/request_copy.h"
#include "bench_pages.h"
#include "bench_registry.h"
#include "blocks/block_table.h"
#include "blocks/tighten.h"
#include "grouping/build_groups.h"
#include "image/column_image.h"
#include "image/working_image.h"
#include "probes/ink_probes.h"
#include "split/band_analysis.h"
#include "split/decide_block.h"
#include "split/gap_search.h"
#include "split/segment_dispatch.h"
#include "split/segment_page.h"
#include "strokes/run_histogram.h"

namespace blockseg::bench {

namespace {

// load_page: builds the calling thread's working image from the page as local_topdown does and
// leaves the untightened root block alone in the table.  Returns false when that fails.
bool load_page(const BenchPage& page) {
    // Fields not set below stay zero; a null roi means the whole page.
    CLayoutRequest request{};
    request.src_width = page.page.width;
    request.src_height = page.page.height;
    request.src_rows = page.rows.data();
    request.resolution = page.dpi;
    // The request keeps pointers into page.rows, so the page must outlive every step that reads
    // source rows, such as normalize_image.
    g_request = request;
    return prepare_page(0) == 1;
}

// Right and bottom are inclusive, hence the - 1: a working image 800 pixels wide gives a root
// block from 0 to 799.
CBlock root_block() { return CBlock{0, 0, g_work.work_width - 1, g_work.work_height - 1, BT_UNDECIDED, 0, 0}; }

// Puts the table back to the single root block without touching the working image, so a step can
// be repeated without resampling the page.
void reset_to_root() {
    g_table.count = 0;
    insert_block(0, root_block());
}

// largest_block: the final block of the page with the largest area among those whose type is in
// types; false when there is none.
bool largest_block(const BenchPage& page, std::initializer_list<uint8_t> types, CBlock* out) {
    // Runs a complete segmentation of its own, so callers call load_page afterwards to set up the
    // working image and table their loops rely on. The coordinates found are working-image pixels
    // and can be handed straight to the inner steps.
    std::vector<CBlockResult> results(kResultRoom);
    const int32_t n = run_blockseg(page, results.data());
    // Starting below zero lets a block of area 0 qualify: left and right both 10 give 0, which
    // still beats -1. A negative n skips the loop and leaves best at -1, so the result is false.
    int64_t best = -1;
    for (int32_t i = 0; i < n; ++i) {
        const CBlockResult& r = results[size_t(i)];
        if (std::find(types.begin(), types.end(), r.type) == types.end()) continue;
        // Widening the first factor makes the whole product 64-bit. Sides are taken without the +
        // 1 of inclusive edges, which serves for ranking; of equal areas the first block wins.
        const int64_t area = int64_t{r.right - r.left} * (r.bottom - r.top);
        if (area > best) {
            best = area;
            *out = CBlock{r.left, r.top, r.right, r.bottom, r.type, 0, 0};
        }
    }
    return best >= 0;
}

// split_table: the block table after the split walk and before the grouping pass.
void split_table() {
    reset_to_root();
    split_blocks();
}

// n is how many times one iteration calls the step. The reported time is for the whole iteration,
// so divide it by this counter to get the cost of a single call.
void calls(benchmark::State& state, int64_t n, const std::string& what) {
    state.counters["calls"] = double(n);
    state.SetLabel(what);
}

// ---- resampling ----

void prepare(benchmark::State& state, const BenchPage* page) {
    // This first load is untimed and shows that the page can be prepared; the loop then times the
    // same work again. On failure the benchmark is skipped before its loop starts.
    if (!load_page(*page)) return state.SkipWithError("prepare_page failed");
    for (auto _ : state) benchmark::DoNotOptimize(load_page(*page));
    calls(state, 1, "prepare_page: storage, resampling of the page and the root block");
}

void normalize(benchmark::State& state, const BenchPage* page) {
    if (!load_page(*page)) return state.SkipWithError("prepare_page failed");
    for (auto _ : state) {
        benchmark::DoNotOptimize(normalize_image());
        // The result lies in global working storage, not in a return value, so the compiler is
        // told that memory is observed and must keep the writes.
        benchmark::ClobberMemory();
    }
    calls(state, 1, "normalize_image: every working row from its source row");
}

void scale_rows(benchmark::State& state, const BenchPage* page) {
    if (!load_page(*page)) return state.SkipWithError("prepare_page failed");
    const int32_t h = g_work.work_height, src_bytes = page->page.bytes_per_row;
    for (auto _ : state) {
        // Working row y reads source row y * height / h, rounded down. With 3508 source rows and
        // 1169 working rows, row 1 reads 3 and row 1168 reads 3504, so the index stays below the
        // source height. The 64-bit product cannot overflow on tall pages.
        for (int32_t y = 0; y < h; ++y)
            scale_row(page->rows[size_t(int64_t{y} * page->page.height / h)], src_bytes,
                      g_work.work_rows[y], g_work.work_bytes_per_row);
        benchmark::ClobberMemory();
    }
    calls(state, h, "scale_row: one source row into one working row");
}

void column_image(benchmark::State& state, const BenchPage* page) {
    if (!load_page(*page)) return state.SkipWithError("prepare_page failed");
    for (auto _ : state) {
        benchmark::DoNotOptimize(build_column_image());
        benchmark::ClobberMemory();
    }
    calls(state, 1, "build_column_image: the transposed copy of the working image, storage included");
}

// ---- probes ----

void row_probes(benchmark::State& state, const BenchPage* page) {
    if (!load_page(*page)) return state.SkipWithError("prepare_page failed");
    const int32_t h = g_work.work_height, w = g_work.work_width;
    for (auto _ : state) {
        int sum = 0;
        // Adding up the answers and handing over the sum keeps the probes from being optimised
        // away.
        for (int32_t y = 0; y < h; ++y) sum += row_has_ink(y, 0, w, kWideInkPixels);
        benchmark::DoNotOptimize(sum);
    }
    calls(state, h, "row_has_ink: every row across the page, 3 ink pixels");
}

void column_probes(benchmark::State& state, const BenchPage* page) {
    if (!load_page(*page)) return state.SkipWithError("prepare_page failed");
    const int32_t h = g_work.work_height, w = g_work.work_width;
    for (auto _ : state) {
        int sum = 0;
        for (int32_t x = 0; x < w; ++x) sum += column_has_ink(x, 0, h, kWideInkPixels);
        benchmark::DoNotOptimize(sum);
    }
    calls(state, w, "column_has_ink: every column down the page, 3 ink pixels");
}

// ---- gap search, band analysis, histograms ----

// The page's root block as segment_page first sees it: tightened.
CBlock tightened_root() {
    // Tightening changes entry 0 in place. The block is returned by value, so the caller's copy
    // does not depend on later changes to the table.
    reset_to_root();
    tighten_block(0);
    return g_table.blocks[0];
}

void gap_search(benchmark::State& state, const BenchPage* page) {
    if (!load_page(*page)) return state.SkipWithError("prepare_page failed");
    const CBlock b = tightened_root();
    for (auto _ : state) {
        // Both searches write to the same s and n; only their running time matters here, so the
        // positions are not kept.
        int32_t s = 0, n = 0;
        benchmark::DoNotOptimize(find_row_gap(b.left, b.top, b.right, b.bottom, &s, &n));
        benchmark::DoNotOptimize(find_column_gap(b.left, b.top, b.right, b.bottom, &s, &n));
    }
    calls(state, 1, "find_row_gap and find_column_gap on the tightened page");
}

void band_analysis(benchmark::State& state, const BenchPage* page) {
    CBlock b{};
    // The order matters: largest_block segments the page first, then load_page rebuilds the state
    // the loop works on. If no text block is found, the load is not attempted.
    if (!largest_block(*page, {BT_HBANDS}, &b) || !load_page(*page))
        return state.SkipWithError("no text block");
    for (auto _ : state) {
        benchmark::DoNotOptimize(analyse_row_bands(b.left, b.top, b.right, b.bottom));
        benchmark::DoNotOptimize(analyse_column_bands(b.left, b.top, b.right, b.bottom));
    }
    calls(state, 1, "analyse_row_bands and analyse_column_bands on the largest text block (" +
                        std::to_string(b.right - b.left) + " × " + std::to_string(b.bottom - b.top) + ")");
}

void run_histograms(benchmark::State& state, const BenchPage* page) {
    CBlock b{};
    if (!largest_block(*page, {BT_IRREGULAR, BT_FINE_STROKES}, &b) || !load_page(*page))
        return state.SkipWithError("no picture block");
    // One buffer serves both directions, so it is sized from the longer side: differences of 300
    // and 200 give 301 counters.
    std::vector<int32_t> hist(size_t(std::max(b.right - b.left, b.bottom - b.top) + 1));
    for (auto _ : state) {
        // Each direction starts from zero counts. The two fills lie inside the loop and are part
        // of the measured time.
        std::fill(hist.begin(), hist.end(), 0);
        row_run_histogram(hist.data(), b.left, b.top, b.right, b.bottom);
        std::fill(hist.begin(), hist.end(), 0);
        column_run_histogram(hist.data(), b.left, b.top, b.right, b.bottom);
        benchmark::DoNotOptimize(hist.data());
    }
    calls(state, 1, "row_run_histogram and column_run_histogram on the largest picture (" +
                        std::to_string(b.right - b.left) + " × " + std::to_string(b.bottom - b.top) + ")");
}

void fine_strokes(benchmark::State& state, const BenchPage* page) {
    CBlock b{};
    if (!largest_block(*page, {BT_IRREGULAR, BT_FINE_STROKES}, &b) || !load_page(*page))
        return state.SkipWithError("no picture block");
    for (auto _ : state) benchmark::DoNotOptimize(has_fine_strokes(b));
    calls(state, 1, "has_fine_strokes on the largest picture, histograms included");
}

// ---- tightening, split walk, grouping ----

void tighten_root(benchmark::State& state, const BenchPage* page) {
    if (!load_page(*page)) return state.SkipWithError("prepare_page failed");
    for (auto _ : state) {
        // tighten_block shrinks the entry in place, so the root must be restored each time, or
        // later iterations would start from a tight block. It is written directly, which keeps
        // insert_block out of the timing.
        g_table.blocks[0] = root_block();
        g_table.count = 1;
        tighten_block(0);
        benchmark::ClobberMemory();
    }
    calls(state, 1, "tighten_block on the whole page");
}

void segment(benchmark::State& state, const BenchPage* page) {
    if (!load_page(*page)) return state.SkipWithError("prepare_page failed");
    for (auto _ : state) {
        // segment_page replaces the root with the blocks it finds, so every iteration has to start
        // from the root again. The reset is timed along with it.
        reset_to_root();
        segment_page();
        benchmark::ClobberMemory();
    }
    // Read after the loop, this is the block count left by the last iteration.
    state.counters["blocks"] = g_table.count;
    calls(state, 1, "segment_page: the whole segmentation of the working image, without resampling");
}

void grouping(benchmark::State& state, const BenchPage* page) {
    if (!load_page(*page)) return state.SkipWithError("prepare_page failed");
    // The split walk runs once, outside the timing, and its leaves are saved as the input of every
    // iteration.
    split_table();
    const int32_t n = g_table.count;
    std::vector<CBlock> before(g_table.blocks, g_table.blocks + n);
    for (auto _ : state) {
        // Both the entries and the count are restored, since otherwise the second iteration would
        // group the output of the first. The copy of n blocks is included in the time.
        std::copy(before.begin(), before.end(), g_table.blocks);
        g_table.count = n;
        build_groups();
        benchmark::ClobberMemory();
    }
    calls(state, 1, "build_groups over the " + std::to_string(n) + " leaves of the split walk");
}

// Returns a pointer into the vector, so the vector must stay alive and unchanged while benchmarks
// use it. An unknown name gives null, and registration then leaves that step out.
const BenchPage* page_named(const std::vector<BenchPage>& pages, const std::string& name) {
    for (const BenchPage& p : pages)
        if (p.name == name) return &p;
    return nullptr;
}

// A function-local static is built on first use, so the list does not depend on the order in which
// globals are initialised.
std::vector<std::string>& registered_steps() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

// Empty until register_step_benchmarks has run; afterwards the names stand in registration order.
const std::vector<std::string>& step_names() { return registered_steps(); }

// Meant to be called once: a second call would append the same names and register the benchmarks
// again.
void register_step_benchmarks(const RunSettings& s) {
#if defined(BLOCKSEG_ISA_POPCNT)
    // This file calls the popcount build, which the processor must be able to run.
    if (!popcount_build_usable()) return;
#endif
    const BenchPage* text = &headline_page();
    const BenchPage* pictures = page_named(whole_pages(), "a4-pictures-300");
    const BenchPage* dense = page_named(block_pages(), "grid-1000");
    using Fn = void (*)(benchmark::State&, const BenchPage*);
    struct Step {
        const char* name;
        Fn fn;
        const BenchPage* page;
    };
    // The histogram and stroke steps use the picture page because they skip with an error when no
    // picture block is found. segment_page and build_groups run on two pages, to show their cost
    // on a dense table as well.
    const Step steps[] = {
        {"prepare_page", prepare, text},
        {"normalize_image", normalize, text},
        {"scale_row", scale_rows, text},
        {"build_column_image", column_image, text},
        {"row_has_ink", row_probes, text},
        {"column_has_ink", column_probes, text},
        {"tighten_block", tighten_root, text},
        {"gap_search", gap_search, text},
        {"band_analysis", band_analysis, text},
        {"run_histograms", run_histograms, pictures},
        {"has_fine_strokes", fine_strokes, pictures},
        {"segment_page", segment, text},
        {"segment_page", segment, dense},
        {"build_groups", grouping, text},
        {"build_groups", grouping, dense},
    };
    for (const Step& st : steps) {
        if (st.page == nullptr) continue;
        // The page name keeps repeated steps apart, as in step/segment_page/grid-1000.
        const std::string name = std::string("step/") + st.name + "/" + st.page->name;
        registered_steps().push_back(name);
        // Only the address of the page is stored, and it is used when the benchmarks run, after
        // this function has returned. With a single repetition there are no aggregates to show, so
        // the plain result is reported instead.
        benchmark::RegisterBenchmark(name.c_str(), st.fn, st.page)
            ->Repetitions(s.repetitions)
            ->MinTime(s.min_time)
            ->ReportAggregatesOnly(s.repetitions > 1)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace blockseg::bench
