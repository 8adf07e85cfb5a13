// run_histogram.cpp - run-length histograms and the fine-stroke test.
#include "strokes/run_histogram.h"

#include "probes/bit_span.h"
#include "image/column_image.h"
#include "image/working_image.h"
#include "platform/platform.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

RunStats run_stats(const int32_t* hist, int32_t entries) {
    RunStats s{0, 0, 0};
    for (int32_t k = 1; k < entries; ++k) {
        s.runs += hist[k];
        s.pixels += int64_t{k} * hist[k];
        if (k >= kLongRun) s.long_runs += hist[k];
    }
    return s;
}

static_assert(kLongRun >= 2 && kLongRun <= 63, "long runs are found within two words");

namespace {

// shifted: the 64 pixels that lie k pixels (1 to 63) before those of word lo, whose preceding word
// is hi.
inline uint64_t shifted(uint64_t hi, uint64_t lo, int32_t k) { return (lo >> k) | (hi << (64 - k)); }

}  // namespace

// A run starts at an ink pixel whose predecessor is white (or outside the stretch); a long run is
// counted at its kLongRun-th pixel, the one whose kLongRun - 1 predecessors are ink and whose
// kLongRun-th predecessor is not.  Both lie within the word before.
void add_line_run_stats(const uint8_t* line, int32_t from, int32_t end, RunStats* s) {
    if (from >= end) return;
    const uint8_t* p = line + (from >> 3);
    int32_t skip = from & 7;                 // pixels of the first word before the stretch
    int32_t remaining = end - (from & ~7);   // pixels from the current word's start to the end
    uint64_t previous = 0;                   // the word before, masked to the stretch
    for (;;) {
        uint64_t w = load_msb_first(p) & (~uint64_t{0} >> skip);
        if (remaining < 64) w &= ~uint64_t{0} << (64 - remaining);
        if (w != 0) {
            s->pixels += __builtin_popcountll(w);
            s->runs += __builtin_popcountll(w & ~shifted(previous, w, 1));
            // Ink runs of growing length ending at each pixel, doubled while the length fits.
            uint64_t hi = previous, lo = w;
            int32_t length = 1;
            while (2 * length <= kLongRun) {
                lo &= shifted(hi, lo, length);
                hi &= hi >> length;
                length *= 2;
            }
            if (length < kLongRun) lo &= shifted(hi, lo, kLongRun - length);
            s->long_runs += __builtin_popcountll(lo & ~shifted(previous, w, kLongRun));
        }
        remaining -= 64;
        if (remaining <= 0) return;
        previous = w;
        p += 8;
        skip = 0;
    }
}

namespace {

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

// fine_strokes_pass: the verdict on the statistics of the horizontal (h) and vertical (v) runs.
int fine_strokes_pass(const RunStats& h, const RunStats& v) {
    if (!mean_passes(h) || !mean_passes(v)) return 0;
    return share_passes(h) || share_passes(v) ? 1 : 0;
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
    RunStats h{0, 0, 0}, v{0, 0, 0};
    if (column_line(0) != nullptr) {
        // With the transposed copy both directions are lines: the statistics are counted a word at
        // a time and no histogram is needed.
        for (int32_t y = top + kInnerMargin; y < bottom - kInnerMargin; ++y)
            add_line_run_stats(g_work.work_rows[y], left + kInnerMargin, right - kInnerMargin, &h);
        for (int32_t x = left + kInnerMargin; x < right - kInnerMargin; ++x)
            add_line_run_stats(column_line(x), top + kInnerMargin, bottom - kInnerMargin, &v);
        return fine_strokes_pass(h, v);
    }
    // The two histograms are never held at the same time.
    if (!histogram_stats(right - left + 1,
                         [&](int32_t* hist) { row_run_histogram(hist, left, top, right, bottom); },
                         &h))
        return 0;
    if (!histogram_stats(bottom - top + 1,
                         [&](int32_t* hist) { column_run_histogram(hist, left, top, right, bottom); },
                         &v))
        return 0;
    return fine_strokes_pass(h, v);
}

BLOCKSEG_ISA_END
}  // namespace blockseg
