// run_histogram.h - run-length statistics of the ink inside a block, and the fine-stroke test.
//
//   row_run_histogram()      lengths of the horizontal runs of ink in a block's inner rectangle
//   column_run_histogram()   lengths of the vertical runs
//   has_fine_strokes()       short runs on average both ways, a few long ones in one of them
#pragma once

#include "platform/isa.h"

#include <cstdint>

#include "blocks/block_table.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// Lengths are in working-image pixels, about 1/100 inch (kLongRun 33 is about 0.33 in).
// Pixels left out along each side of a block: the inner rectangle is rows top + 12 to bottom - 13 and
// columns left + 12 to right - 13.
inline constexpr int32_t kInnerMargin = 12;
// Shortest run that counts as long.
inline constexpr int32_t kLongRun = 33;
// Largest mean run length that passes (inclusive).
inline constexpr double kMaxMeanRun = 15.0;
// Band of the share of long runs that passes (inclusive at both ends).
inline constexpr double kMinLongShare = 0.001;
inline constexpr double kMaxLongShare = 0.01;

// Run statistics of one direction: number of runs, of ink pixels, of long runs.
struct RunStats {
    int64_t runs;
    int64_t pixels;
    int64_t long_runs;
};

// run_stats: the statistics of a histogram over entries 1 to entries - 1 (hist[k] runs of k pixels).
RunStats run_stats(const int32_t* hist, int32_t entries);

// add_line_run_stats: adds to *s the ink pixels, the runs and the runs of at least kLongRun pixels
// among pixels from to end - 1 of a packed line, as a histogram of that stretch would count them,
// but a word at a time and without the histogram.  kLinePadding bytes must follow byte (end - 1) / 8.
void add_line_run_stats(const uint8_t* line, int32_t from, int32_t end, RunStats* s);

// row_run_histogram: adds 1 to hist[k] for every horizontal run of k ink pixels inside the inner
// rectangle of (left, top, right, bottom); a run that reaches the end of its stretch ends there.
// hist has at least right - left + 1 entries.  Nothing is done when the inner rectangle is empty.
void row_run_histogram(int32_t* hist, int32_t left, int32_t top, int32_t right, int32_t bottom);

// column_run_histogram: the same for the vertical runs; hist has at least bottom - top + 1 entries.
void column_run_histogram(int32_t* hist, int32_t left, int32_t top, int32_t right, int32_t bottom);

// has_fine_strokes: 1 when the mean run length is at most kMaxMeanRun in both directions and the
// share of long runs lies within [kMinLongShare, kMaxLongShare] in at least one (a direction without
// runs passes both tests); 0 otherwise, or when a histogram's storage cannot be had.
int has_fine_strokes(const CBlock& block);

BLOCKSEG_ISA_END
}  // namespace blockseg
