// ink_probes.h - the bodies of the ink probes, a 64-bit word at a time.
#pragma once

#include "platform/isa.h"

#include "blocks/block_table.h"
#include "image/bit_span.h"
#include "image/column_image.h"
#include "image/working_image.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// column_walk_has_ink: column_has_ink read straight from the working image, one row at a time, for
// when there is no transposed copy.
int column_walk_has_ink(int32_t x, int32_t y_from, int32_t y_end, int32_t n);

inline int row_has_ink(int32_t y, int32_t x_from, int32_t x_end, int32_t n) {
    return span_reaches(g_work.work_rows[y], x_from, x_end, n);
}

inline int column_has_ink(int32_t x, int32_t y_from, int32_t y_end, int32_t n) {
    if (const uint8_t* line = column_line(x)) return span_reaches(line, y_from, y_end, n);
    return column_walk_has_ink(x, y_from, y_end, n);
}

BLOCKSEG_ISA_END
}  // namespace blockseg
