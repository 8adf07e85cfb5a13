// ink_probes.h - the ink probes of the working image, a 64-bit word at a time.
//
//   row_has_ink()       does a stretch of a row hold at least n ink pixels
//   column_has_ink()    does a stretch of a column hold at least n ink pixels
//
// The probes are the innermost loops of the segmentation: their bodies are inline.
#pragma once

#include "platform/isa.h"

#include <cstdint>

#include "probes/bit_span.h"
#include "image/column_image.h"
#include "image/working_image.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// column_walk_has_ink: column_has_ink read straight from the working image, one row at a time, for
// when there is no transposed copy.
int column_walk_has_ink(int32_t x, int32_t y_from, int32_t y_end, int32_t n);

// row_has_ink: 1 when row y holds at least n ink pixels among columns x_from to x_end - 1, else 0
// (also for an empty range or n <= 0).  The stretch must lie inside the working image.
inline int row_has_ink(int32_t y, int32_t x_from, int32_t x_end, int32_t n) {
    return span_reaches(g_work.work_rows[y], x_from, x_end, n);
}

// column_has_ink: 1 when column x holds at least n ink pixels among rows y_from to y_end - 1, else 0.
inline int column_has_ink(int32_t x, int32_t y_from, int32_t y_end, int32_t n) {
    if (const uint8_t* line = column_line(x)) return span_reaches(line, y_from, y_end, n);
    return column_walk_has_ink(x, y_from, y_end, n);
}

BLOCKSEG_ISA_END
}  // namespace blockseg
