// band_analysis.h - the analysis of the bands of ink along the rows or the columns of a block.
//
//   analyse_row_bands()      bands of ink rows (text lines)
//   analyse_column_bands()   bands of ink columns (columns of text)
#pragma once

#include "platform/isa.h"

#include <cstdint>

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// Lengths are in working-image pixels, about 1/100 inch (kBandIrregularSize 25 is about 0.25 in); ink is counted in pixels.
// A line is an ink line with this many ink pixels.
inline constexpr int32_t kBandInkPixels = 2;
// The third consecutive ink line opens a band.
inline constexpr int32_t kBandOpenLines = 3;
// Two consecutive white lines close a band; a single white line is bridged.
inline constexpr int32_t kBandCloseLines = 2;
// Two band sizes that differ by at most this much count as equal.
inline constexpr int32_t kBandEqualSlack = 4;
// Two unequal sizes are irregular when the smaller is at least this large ...
inline constexpr int32_t kBandIrregularSize = 25;
// ... or when the larger is further than this from twice the smaller (else: merged double line).
inline constexpr int32_t kBandDoubleSlack = 10;
// A break counts only when its break line lies more than this many lines after the first line.
inline constexpr int32_t kBandBreakMargin = 5;
// The block is a single band when its extent exceeds the band height by at most this much.
inline constexpr int32_t kSingleBandSlack = 10;

// Outcome of one band analysis: a break (break_line is the line in front of the first line of the
// band that broke the regularity, last_line that band's last ink line), or no break with the band
// height and the single-band flag.
struct BandOutcome {
    int broke;
    int32_t break_line;
    int32_t last_line;
    int32_t height;
    int single;
};

// analyse_row_bands: rows top to bottom (the last included), each an ink line when it holds
// kBandInkPixels among columns left to right - 1.
BandOutcome analyse_row_bands(int32_t left, int32_t top, int32_t right, int32_t bottom);

// analyse_column_bands: columns left to right, each probed over rows top to bottom - 1.
BandOutcome analyse_column_bands(int32_t left, int32_t top, int32_t right, int32_t bottom);

BLOCKSEG_ISA_END
}  // namespace blockseg
