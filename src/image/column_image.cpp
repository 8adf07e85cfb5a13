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
    // Strips of 8 rows, 8 bytes (64 columns) at a time: a white stretch of a strip, the common case,
    // costs eight loads.  The rows are padded, so a load may run past a row's end; what it reads
    // there is masked off.
    for (int32_t y0 = 0; y0 < h; y0 += 8) {
        const int32_t rows = h - y0 < 8 ? h - y0 : 8;
        for (int32_t b0 = 0; b0 < bytes_per_row; b0 += 8) {
            const int32_t bytes = bytes_per_row - b0 < 8 ? bytes_per_row - b0 : 8;
            const uint64_t keep = ~uint64_t{0} << (64 - 8 * bytes);
            uint64_t words[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            uint64_t any = 0;
            for (int32_t r = 0; r < rows; ++r) {
                words[r] = load_msb_first(g_work.work_rows[y0 + r] + b0) & keep;
                any |= words[r];
            }
            if (any == 0) continue;  // the storage starts cleared
            for (int32_t k = 0; k < bytes; ++k) {
                uint64_t block = 0;
                for (int32_t r = 0; r < 8; ++r) block |= ((words[r] >> (56 - 8 * k)) & 0xFF) << (56 - 8 * r);
                if (block == 0) continue;
                block = transpose8(block);
                uint8_t* out = bits + int64_t{b0 + k} * 8 * bytes_per_line + (y0 >> 3);
                for (int32_t c = 0; c < 8; ++c)
                    out[int64_t{c} * bytes_per_line] = uint8_t(block >> (56 - 8 * c));
            }
        }
    }
    g_columns = ColumnImage{bytes_per_line, w, bits, 1};
    return 1;
}

}  // namespace blockseg
