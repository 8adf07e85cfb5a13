// gap_span.h - measuring the region of a block in which an inner gap holds.
//
//   find_gap_row_span()      rows over which a gap between columns holds
//   find_gap_column_span()   columns over which a gap between rows holds
#pragma once

#include "platform/isa.h"

#include <cstdint>

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// Ink pixels (working-image pixels, about 1/100 inch across) that make a line blocked (in the gap
// interior) or an ink line (across the block).
inline constexpr int32_t kSpanInkPixels = 2;

// find_gap_row_span: the gap interior is columns x_from to x_from + x_count - 1 of the block
// {left, top, right, bottom}; *sec_top and *sec_bottom give the section of rows in which the gap was
// found.  Upwards from *sec_top and downwards from *sec_bottom it finds the first row that blocks the
// gap, walks through the band of ink rows behind it and stops at the first row without ink; the new
// *sec_top is the row after that one and the new *sec_bottom the row before its twin.  Results may
// lie one row outside the block (bottom + 1, top - 1).
void find_gap_row_span(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x_from,
                       int32_t x_count, int32_t* sec_top, int32_t* sec_bottom);

// find_gap_column_span: the same with rows and columns exchanged; the gap interior is rows y_from to
// y_from + y_count - 1.
void find_gap_column_span(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t y_from,
                          int32_t y_count, int32_t* sec_left, int32_t* sec_right);

BLOCKSEG_ISA_END
}  // namespace blockseg
