// gap_search.h - the search for a white gap between rows or between columns of a block.
//
//   find_row_gap()      first white run of rows that crosses the block, if it passes its tests
//   find_column_gap()   the same for columns
//   find_gap<L>()       the one procedure behind both
#pragma once

#include "platform/isa.h"

#include <cstdint>

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// Lengths are in working-image pixels, about 1/100 inch (kNarrowMinGap 20 is about 0.2 in); ink is counted in pixels.
// Cut lines shorter than this (length right - left, or bottom - top) are searched in narrow mode.
inline constexpr int32_t kWideCutLine = 65;
// A line is an ink line with this many ink pixels: narrow mode, wide mode.
inline constexpr int32_t kNarrowInkPixels = 1;
inline constexpr int32_t kWideInkPixels = 3;
// Least number of white lines of a gap: narrow mode, wide mode.
inline constexpr int32_t kNarrowMinGap = 20;
inline constexpr int32_t kWideMinGap = 6;
// Least distance of the gap from the block's first line and of its closing ink line from the last.
inline constexpr int32_t kGapMargin = 6;
// The shape test runs in narrow mode for gaps of at most this many lines ...
inline constexpr int32_t kShapeTestMaxGap = 30;
// ... probing with this many ink pixels per hit, over this many lines of the gap on each side,
inline constexpr int32_t kShapeHitPixels = 2;
inline constexpr int32_t kShapeGapLines = 2;
// ... ending a run of more than this many neighbouring hits at a miss,
inline constexpr int32_t kShapeMinRun = 2;
// ... and keeping a gap narrower than the wider shape if the widths differ by this much.
inline constexpr int32_t kShapeMinDifference = 4;

// find_row_gap: searches rows top to bottom - 1 of the block for its first white run of rows
// (probed over columns left to right - 1).  Returns 1 with *start (first row of the gap) and
// *length (its number of white rows) when that run is a gap; returns 0 and writes nothing otherwise.
int find_row_gap(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t* start,
                 int32_t* length);

// find_column_gap: the same between columns: columns left to right - 1, probed over rows top to
// bottom - 1; *start is a column.
int find_column_gap(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t* start,
                    int32_t* length);

BLOCKSEG_ISA_END
}  // namespace blockseg
