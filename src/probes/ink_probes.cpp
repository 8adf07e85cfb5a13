// ink_probes.cpp - the column probe for a working image without its transposed copy.
#include "probes/ink_probes.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

int column_walk_has_ink(int32_t x, int32_t y_from, int32_t y_end, int32_t n) {
    if (y_from >= y_end) return 0;
    uint8_t* const* rows = g_work.work_rows;
    const int32_t byte = x >> 3;
    const uint8_t mask = kPixelMask[x & 7];
    int32_t count = 0;
    for (int32_t y = y_from; y < y_end; ++y) {
        if (rows[y][byte] & mask) {
            if (++count == n) return 1;
        }
    }
    return 0;
}

BLOCKSEG_ISA_END
}  // namespace blockseg
