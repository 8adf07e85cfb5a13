// column_image.cpp - building the transposed copy of the working image: with the fastest tile
// transposer the processor allows (image/x86/transpose_impl.h on x86), else 8 x 8 pixels at a time.
#include "image/column_image.h"

#include <algorithm>
#include <cstring>

#include "probes/bit_span.h"
#include "image/tile_kernel.h"
#include "image/working_image.h"
#include "platform/cpu_features.h"
#include "platform/platform.h"

#if BLOCKSEG_X86
#include "image/x86/transpose_impl.h"
#endif

namespace blockseg {

constinit thread_local ColumnImage g_columns{};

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

// Rows of the bands in which the working image is transposed: within a band the tiles are visited
// column by column, so that on large images the rows being read and the column lines being written
// both stay in the cache.
constexpr int32_t kTransposeBandRows = 256;

// transpose_tiles: runs `tile` over the whole working image in tiles of `rows` rows (a divisor of
// kTransposeBandRows) by `bytes` bytes.
void transpose_tiles(uint8_t* bits, int32_t bytes_per_line, int32_t rows, int32_t bytes,
                     TileTransposer tile) {
    const int32_t h = g_work.work_height, bytes_per_row = g_work.work_bytes_per_row;
    for (int32_t band = 0; band < h; band += kTransposeBandRows) {
        const int32_t band_end = std::min(h, band + kTransposeBandRows);
        for (int32_t b0 = 0; b0 < bytes_per_row; b0 += bytes)
            for (int32_t y0 = band; y0 < band_end; y0 += rows) tile(bits, bytes_per_line, y0, b0);
    }
}

// Rows and bytes of the tiles of the portable transposer: an 8 x 8 bit block per byte.
constexpr int32_t kBlockTileRows = 8;
constexpr int32_t kBlockTileBytes = 8;

// block_tile: the tile of 8 rows and 8 bytes (64 columns) at y0, b0, with plain words.  A white
// tile costs eight loads.
void block_tile(uint8_t* bits, int32_t bytes_per_line, int32_t y0, int32_t b0) {
    const int32_t h = g_work.work_height, bytes_per_row = g_work.work_bytes_per_row;
    const int32_t rows = h - y0 < 8 ? h - y0 : 8;
    const int32_t bytes = bytes_per_row - b0 < 8 ? bytes_per_row - b0 : 8;
    const uint64_t keep = ~uint64_t{0} << (64 - 8 * bytes);
    uint64_t words[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    uint64_t any = 0;
    for (int32_t r = 0; r < rows; ++r) {
        words[r] = load_msb_first(g_work.work_rows[y0 + r] + b0) & keep;
        any |= words[r];
    }
    if (any == 0) return;
    for (int32_t k = 0; k < bytes; ++k) {
        uint64_t block = 0;
        for (int32_t r = 0; r < 8; ++r) block |= ((words[r] >> (56 - 8 * k)) & 0xFF) << (56 - 8 * r);
        if (block == 0) continue;
        block = transpose8(block);
        uint8_t* out = bits + int64_t{b0 + k} * 8 * bytes_per_line + (y0 >> 3);
        for (int32_t c = 0; c < 8; ++c) out[int64_t{c} * bytes_per_line] = uint8_t(block >> (56 - 8 * c));
    }
}

}  // namespace

void drop_column_image() {
    global_free(g_columns.bits);
    g_columns = ColumnImage{};
}

namespace {

// build_with: obtains cleared storage for the column image and fills it tile by tile.
int build_with(const TileKernel& kernel) {
    drop_column_image();
    const int32_t w = g_work.work_width, h = g_work.work_height;
    if (w <= 0 || h <= 0 || g_work.work_rows == nullptr) return 0;
    const int32_t bytes_per_line = ((h + 63) / 64) * 8;
    auto* bits = static_cast<uint8_t*>(
        global_alloc(size_t(bytes_per_line) * size_t(w) + size_t(kLinePadding)));
    if (bits == nullptr) return 0;
    transpose_tiles(bits, bytes_per_line, kernel.rows, kernel.bytes, kernel.transpose);
    g_columns = ColumnImage{bytes_per_line, w, bits, 1};
    return 1;
}

}  // namespace

int build_column_image() {
    TileKernel kernel{kBlockTileRows, kBlockTileBytes, block_tile};
#if BLOCKSEG_X86
    const TileKernel vectors = arch_select_tile_kernel(cpu_features());
    if (vectors.transpose != nullptr) kernel = vectors;
#endif
    return build_with(kernel);
}

}  // namespace blockseg
