// column_image.cpp - building the transposed copy of the working image: 32 x 128 pixels at a time
// with AVX2, 16 x 128 with SSE2 (every x86-64), else 8 x 8 at a time.
#include "image/column_image.h"

#include <algorithm>
#include <cstring>

#include "image/bit_span.h"
#include "image/working_image.h"
#include "platform/platform.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define BLOCKSEG_HAVE_AVX2_PATH 1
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

// A tile transposer: writes into bits (lines of bytes_per_line bytes, cleared) the transpose of the
// tile of the working image whose first row is y0 and first byte b0.
using TileTransposer = void (*)(uint8_t* bits, int32_t bytes_per_line, int32_t y0, int32_t b0);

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

#if defined(__SSE2__)
// vector_tile: the tile of 16 rows and 16 bytes (128 columns) at y0, b0.  The 16 x 16 bytes are
// transposed by four rounds of unpacking, so that vector k holds byte k of the 16 rows; the rows are
// taken bottom first, so that a byte mask of the top bits of vector k is column 8k of the 16 rows
// with the top row in the highest bit, which is the order of a column line.
void vector_tile(uint8_t* bits, int32_t bytes_per_line, int32_t y0, int32_t b0) {
    const int32_t h = g_work.work_height, bytes_per_row = g_work.work_bytes_per_row;
    __m128i a[16];
    __m128i any = _mm_setzero_si128();
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t y = y0 + 15 - i;
        a[i] = y < h ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(g_work.work_rows[y] + b0))
                     : _mm_setzero_si128();
        any = _mm_or_si128(any, a[i]);
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF) return;
    __m128i b[16], c[16];
    for (int32_t j = 0; j < 8; ++j) {  // pairs of rows, byte by byte
        b[j] = _mm_unpacklo_epi8(a[2 * j], a[2 * j + 1]);
        b[j + 8] = _mm_unpackhi_epi8(a[2 * j], a[2 * j + 1]);
    }
    for (int32_t half = 0; half < 16; half += 8)  // quads of rows
        for (int32_t j = 0; j < 4; ++j) {
            c[half + j] = _mm_unpacklo_epi16(b[half + 2 * j], b[half + 2 * j + 1]);
            c[half + j + 4] = _mm_unpackhi_epi16(b[half + 2 * j], b[half + 2 * j + 1]);
        }
    for (int32_t q = 0; q < 16; q += 4)  // eights of rows
        for (int32_t j = 0; j < 2; ++j) {
            b[q + j] = _mm_unpacklo_epi32(c[q + 2 * j], c[q + 2 * j + 1]);
            b[q + j + 2] = _mm_unpackhi_epi32(c[q + 2 * j], c[q + 2 * j + 1]);
        }
    // b[q + j] for q = 0, 4, 8, 12 now holds, as two 64-bit halves, byte columns q and q + 1
    // (j = 0, 1) or q + 2 and q + 3 (j = 2, 3), of rows 0-7 (even j) or 8-15 (odd j).
    for (int32_t q = 0; q < 16; q += 4) {
        for (int32_t j = 0; j < 2; ++j) {
            const __m128i rows_lo = b[q + 2 * j], rows_hi = b[q + 2 * j + 1];
            const __m128i pair[2] = {_mm_unpacklo_epi64(rows_lo, rows_hi),
                                     _mm_unpackhi_epi64(rows_lo, rows_hi)};
            for (int32_t e = 0; e < 2; ++e) {
                const int32_t k = q + 2 * j + e;  // the byte column this vector holds
                if (b0 + k >= bytes_per_row) continue;
                __m128i v = pair[e];
                uint8_t* line = bits + int64_t{b0 + k} * 8 * bytes_per_line + (y0 >> 3);
                // Every mask is stored, white or not: a test would cost more than the store when
                // ink and white alternate.
                for (int32_t bit = 0; bit < 8; ++bit, v = _mm_add_epi8(v, v)) {
                    const uint32_t m = uint32_t(_mm_movemask_epi8(v));
                    const uint16_t bytes = uint16_t((m >> 8) | (m << 8));  // top row first
                    std::memcpy(line + int64_t{bit} * bytes_per_line, &bytes, sizeof bytes);
                }
            }
        }
    }
}
#endif

#if defined(BLOCKSEG_HAVE_AVX2_PATH)
// wide_vector_tile: the same as vector_tile for 32 rows: the upper half of each 32-byte vector holds
// the first 16 rows (bottom first), the lower half the next 16, and the unpacking works on both
// halves alike, so that a byte mask holds 32 rows of a column with the top row in the highest bit.
__attribute__((target("avx2"))) void wide_vector_tile(uint8_t* bits, int32_t bytes_per_line,
                                                      int32_t y0, int32_t b0) {
    const int32_t h = g_work.work_height, bytes_per_row = g_work.work_bytes_per_row;
    __m256i a[16];
    __m256i any = _mm256_setzero_si256();
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t top = y0 + 15 - i, bottom = y0 + 31 - i;
        const __m128i upper =
            top < h ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(g_work.work_rows[top] + b0))
                    : _mm_setzero_si128();
        const __m128i lower =
            bottom < h ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(g_work.work_rows[bottom] + b0))
                       : _mm_setzero_si128();
        a[i] = _mm256_inserti128_si256(_mm256_castsi128_si256(lower), upper, 1);
        any = _mm256_or_si256(any, a[i]);
    }
    if (_mm256_testz_si256(any, any)) return;
    __m256i b[16], c[16];
    for (int32_t j = 0; j < 8; ++j) {
        b[j] = _mm256_unpacklo_epi8(a[2 * j], a[2 * j + 1]);
        b[j + 8] = _mm256_unpackhi_epi8(a[2 * j], a[2 * j + 1]);
    }
    for (int32_t half = 0; half < 16; half += 8)
        for (int32_t j = 0; j < 4; ++j) {
            c[half + j] = _mm256_unpacklo_epi16(b[half + 2 * j], b[half + 2 * j + 1]);
            c[half + j + 4] = _mm256_unpackhi_epi16(b[half + 2 * j], b[half + 2 * j + 1]);
        }
    for (int32_t q = 0; q < 16; q += 4)
        for (int32_t j = 0; j < 2; ++j) {
            b[q + j] = _mm256_unpacklo_epi32(c[q + 2 * j], c[q + 2 * j + 1]);
            b[q + j + 2] = _mm256_unpackhi_epi32(c[q + 2 * j], c[q + 2 * j + 1]);
        }
    for (int32_t q = 0; q < 16; q += 4) {
        for (int32_t j = 0; j < 2; ++j) {
            const __m256i rows_lo = b[q + 2 * j], rows_hi = b[q + 2 * j + 1];
            const __m256i pair[2] = {_mm256_unpacklo_epi64(rows_lo, rows_hi),
                                     _mm256_unpackhi_epi64(rows_lo, rows_hi)};
            for (int32_t e = 0; e < 2; ++e) {
                const int32_t k = q + 2 * j + e;
                if (b0 + k >= bytes_per_row) continue;
                __m256i v = pair[e];
                uint8_t* line = bits + int64_t{b0 + k} * 8 * bytes_per_line + (y0 >> 3);
                for (int32_t bit = 0; bit < 8; ++bit, v = _mm256_add_epi8(v, v)) {
                    const uint32_t m = __builtin_bswap32(uint32_t(_mm256_movemask_epi8(v)));
                    std::memcpy(line + int64_t{bit} * bytes_per_line, &m, sizeof m);
                }
            }
        }
    }
}
#endif

}  // namespace

void drop_column_image() {
    global_free(g_columns.bits);
    g_columns = ColumnImage{};
}

namespace {

// build_with: obtains cleared storage for the column image and fills it tile by tile.
int build_with(int32_t rows, int32_t bytes, TileTransposer tile) {
    drop_column_image();
    const int32_t w = g_work.work_width, h = g_work.work_height;
    if (w <= 0 || h <= 0 || g_work.work_rows == nullptr) return 0;
    const int32_t bytes_per_line = ((h + 63) / 64) * 8;
    auto* bits = static_cast<uint8_t*>(
        global_alloc(size_t(bytes_per_line) * size_t(w) + size_t(kLinePadding)));
    if (bits == nullptr) return 0;
    transpose_tiles(bits, bytes_per_line, rows, bytes, tile);
    g_columns = ColumnImage{bytes_per_line, w, bits, 1};
    return 1;
}

}  // namespace

int column_transpose_available(ColumnTranspose way) {
    switch (way) {
        case ColumnTranspose::kWideVectors:
#if defined(BLOCKSEG_HAVE_AVX2_PATH)
            return __builtin_cpu_supports("avx2") ? 1 : 0;
#else
            return 0;
#endif
        case ColumnTranspose::kVectors:
#if defined(__SSE2__)
            return 1;
#else
            return 0;
#endif
        case ColumnTranspose::kBlocks:
            return 1;
    }
    return 0;
}

int build_column_image_by(ColumnTranspose way) {
    if (!column_transpose_available(way)) return 0;
    switch (way) {
#if defined(BLOCKSEG_HAVE_AVX2_PATH)
        case ColumnTranspose::kWideVectors:
            return build_with(32, 16, wide_vector_tile);
#endif
#if defined(__SSE2__)
        case ColumnTranspose::kVectors:
            return build_with(16, 16, vector_tile);
#endif
        default:
            return build_with(8, 8, block_tile);
    }
}

int build_column_image() {
    static const ColumnTranspose fastest =
        column_transpose_available(ColumnTranspose::kWideVectors) ? ColumnTranspose::kWideVectors
        : column_transpose_available(ColumnTranspose::kVectors)   ? ColumnTranspose::kVectors
                                                                  : ColumnTranspose::kBlocks;
    return build_column_image_by(fastest);
}

}  // namespace blockseg
