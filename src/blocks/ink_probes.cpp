// ink_probes.cpp - the ink probes: does a stretch of a row or a column hold at least n ink pixels.
#include "blocks/block_table.h"
#include "image/working_image.h"

namespace blockseg {

int row_has_ink(int32_t y, int32_t x_from, int32_t x_end, int32_t n) {
    if (x_from >= x_end) return 0;
    const uint8_t* row = g_work.work_rows[y];
    int32_t count = 0;
    for (int32_t x = x_from; x < x_end; ++x) {
        if (row[x >> 3] & kPixelMask[x & 7]) {
            if (++count == n) return 1;
        }
    }
    return 0;
}

int column_has_ink(int32_t x, int32_t y_from, int32_t y_end, int32_t n) {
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

}  // namespace blockseg
