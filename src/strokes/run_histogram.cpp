// run_histogram.cpp - run-length histograms and the fine-stroke test.
#include "strokes/run_histogram.h"

#include "image/bit_span.h"
#include "image/column_image.h"
#include "image/working_image.h"
#include "platform/platform.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

namespace {

// Statistics of one histogram over entries 1 to entries - 1: number of runs, of ink pixels, of long
// runs.
struct RunStats {
    int32_t runs;
    int32_t pixels;
    int32_t long_runs;
};

RunStats run_stats(const int32_t* hist, int32_t entries) {
    RunStats s{0, 0, 0};
    for (int32_t k = 1; k < entries; ++k) {
        s.runs += hist[k];
        s.pixels += k * hist[k];
        if (k >= kLongRun) s.long_runs += hist[k];
    }
    return s;
}

// Statistics of the histogram built by `fill` over `entries` int32; 0 when no storage.
template <class Fill>
int histogram_stats(int32_t entries, Fill fill, RunStats* out) {
    auto* hist = static_cast<int32_t*>(heap_alloc(sizeof(int32_t) * size_t(entries)));
    if (hist == nullptr) return 0;
    fill(hist);
    *out = run_stats(hist, entries);
    heap_free(hist);
    return 1;
}

bool mean_passes(const RunStats& s) {
    return s.runs == 0 || double(s.pixels) / double(s.runs) <= kMaxMeanRun;
}

bool share_passes(const RunStats& s) {
    if (s.runs == 0) return true;
    const double share = double(s.long_runs) / double(s.runs);
    return share >= kMinLongShare && share <= kMaxLongShare;
}

}  // namespace

void row_run_histogram(int32_t* hist, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (top + kInnerMargin >= bottom - kInnerMargin) return;
    for (int32_t y = top + kInnerMargin; y < bottom - kInnerMargin; ++y)
        add_span_runs(g_work.work_rows[y], left + kInnerMargin, right - kInnerMargin, hist);
}

void column_run_histogram(int32_t* hist, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (left + kInnerMargin >= right - kInnerMargin) return;
    for (int32_t x = left + kInnerMargin; x < right - kInnerMargin; ++x) {
        if (const uint8_t* line = column_line(x)) {
            add_span_runs(line, top + kInnerMargin, bottom - kInnerMargin, hist);
            continue;
        }
        // No transposed copy: walk down the column.
        const int32_t byte = x >> 3;
        const uint8_t mask = kPixelMask[x & 7];
        int32_t run = 0;
        for (int32_t y = top + kInnerMargin; y < bottom - kInnerMargin; ++y) {
            if (g_work.work_rows[y][byte] & mask) {
                ++run;
            } else if (run > 0) {
                ++hist[run];
                run = 0;
            }
        }
        if (run > 0) ++hist[run];
    }
}

int has_fine_strokes(const CBlock& block) {
    const int32_t left = block.left, top = block.top, right = block.right, bottom = block.bottom;
    RunStats h{}, v{};
    // The two histograms are never held at the same time.
    if (!histogram_stats(right - left + 1,
                         [&](int32_t* hist) { row_run_histogram(hist, left, top, right, bottom); },
                         &h))
        return 0;
    if (!histogram_stats(bottom - top + 1,
                         [&](int32_t* hist) { column_run_histogram(hist, left, top, right, bottom); },
                         &v))
        return 0;
    if (!mean_passes(h) || !mean_passes(v)) return 0;
    return share_passes(h) || share_passes(v) ? 1 : 0;
}

BLOCKSEG_ISA_END
}  // namespace blockseg
