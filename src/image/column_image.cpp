// column_image.cpp - building the transposed copy of the working image, 8 x 8 pixels at a time.
#include "image/column_image.h"

#include "image/bit_span.h"
#include "image/working_image.h"
#include "platform/platform.h"

namespace blockseg {

thread_local ColumnImage g_columns;

namespace {

// transpose8: the 8 x 8 bit block whose row r is byte r of x (most significant byte first, most
// significant bit = leftmost pixel), transposed so that row c of the result is column c of the block.
uint64_t transpose8(uint64_t x) {
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

}  // namespace

void drop_column_image() {
    global_free(g_columns.bits);
    g_columns = ColumnImage{};
}

int build_column_image() {
    drop_column_image();
    const int32_t w = g_work.work_width, h = g_work.work_height;
    if (w <= 0 || h <= 0 || g_work.work_rows == nullptr) return 0;
    const int32_t bytes_per_line = ((h + 63) / 64) * 8;
    auto* bits = static_cast<uint8_t*>(
        global_alloc(size_t(bytes_per_line) * size_t(w) + size_t(kLinePadding)));
    if (bits == nullptr) return 0;
    const int32_t bytes_per_row = g_work.work_bytes_per_row;
    for (int32_t y0 = 0; y0 < h; y0 += 8) {
        const int32_t rows = h - y0 < 8 ? h - y0 : 8;
        for (int32_t bx = 0; bx < bytes_per_row; ++bx) {
            uint64_t block = 0;
            for (int32_t r = 0; r < rows; ++r)
                block |= uint64_t{g_work.work_rows[y0 + r][bx]} << (56 - 8 * r);
            if (block == 0) continue;  // the storage starts cleared
            block = transpose8(block);
            uint8_t* out = bits + int64_t{bx} * 8 * bytes_per_line + (y0 >> 3);
            for (int32_t c = 0; c < 8; ++c)
                out[int64_t{c} * bytes_per_line] = uint8_t(block >> (56 - 8 * c));
        }
    }
    g_columns = ColumnImage{bytes_per_line, w, bits, 1};
    return 1;
}

}  // namespace blockseg
