// transpose_impl.h - the x86 tile transposers of the column image and the choice among them.
//
//   Sse2Lanes / Avx2Lanes        the vector operations of the tile template, 16 and 32 rows a tile
//   vector_tile()                16 x 128 pixels a tile with SSE2
//   wide_vector_tile()           32 x 128 pixels a tile with AVX2
//   arch_select_tile_kernel()    the fastest of them that a feature word allows
//
// Included by image/column_image.cpp alone, after the working image's declarations.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "image/tile_kernel.h"
#include "image/working_image.h"
#include "platform/cpu_features.h"

#define BLOCKSEG_SSE2_LANE __attribute__((target("sse2"), always_inline)) static inline
#define BLOCKSEG_AVX2_LANE __attribute__((target("avx2"), always_inline)) static inline

namespace blockseg {
namespace {

// Bytes of the working image across one vector tile: one 16-byte load per row.
constexpr int32_t kVectorTileBytes = 16;

// The rows of row y of the working image from byte b0 on, or white below the image.
BLOCKSEG_SSE2_LANE __m128i load_row_bytes(int32_t y, int32_t b0, int32_t h) {
    return y < h ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(g_work.work_rows[y] + b0))
                 : _mm_setzero_si128();
}

// 16-byte lanes: vector i is row y0 + 15 - i.
struct Sse2Lanes {
    using V = __m128i;
    static constexpr int32_t kRows = 16;
    BLOCKSEG_SSE2_LANE V load_rows(int32_t y0, int32_t b0, int32_t i, int32_t h) {
        return load_row_bytes(y0 + 15 - i, b0, h);
    }
    BLOCKSEG_SSE2_LANE V or_(V a, V b) { return _mm_or_si128(a, b); }
    BLOCKSEG_SSE2_LANE bool is_white(V v) {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
    }
    template <int kBits>
    BLOCKSEG_SSE2_LANE V unpack_lo(V a, V b) {
        if constexpr (kBits == 8) return _mm_unpacklo_epi8(a, b);
        else if constexpr (kBits == 16) return _mm_unpacklo_epi16(a, b);
        else if constexpr (kBits == 32) return _mm_unpacklo_epi32(a, b);
        else return _mm_unpacklo_epi64(a, b);
    }
    template <int kBits>
    BLOCKSEG_SSE2_LANE V unpack_hi(V a, V b) {
        if constexpr (kBits == 8) return _mm_unpackhi_epi8(a, b);
        else if constexpr (kBits == 16) return _mm_unpackhi_epi16(a, b);
        else if constexpr (kBits == 32) return _mm_unpackhi_epi32(a, b);
        else return _mm_unpackhi_epi64(a, b);
    }
    BLOCKSEG_SSE2_LANE V add(V a, V b) { return _mm_add_epi8(a, b); }
    // store_mask: the 16 top bits of v as the 2 bytes of a column line, top row first.
    BLOCKSEG_SSE2_LANE void store_mask(uint8_t* out, V v) {
        const uint32_t m = uint32_t(_mm_movemask_epi8(v));
        const uint16_t bytes = uint16_t((m >> 8) | (m << 8));
        std::memcpy(out, &bytes, sizeof bytes);
    }
};

// 32-byte lanes: the upper half of vector i is row y0 + 15 - i, the lower half row y0 + 31 - i, and
// the unpacking works on both halves alike.
struct Avx2Lanes {
    using V = __m256i;
    static constexpr int32_t kRows = 32;
    BLOCKSEG_AVX2_LANE V load_rows(int32_t y0, int32_t b0, int32_t i, int32_t h) {
        return _mm256_inserti128_si256(_mm256_castsi128_si256(load_row_bytes(y0 + 31 - i, b0, h)),
                                       load_row_bytes(y0 + 15 - i, b0, h), 1);
    }
    BLOCKSEG_AVX2_LANE V or_(V a, V b) { return _mm256_or_si256(a, b); }
    BLOCKSEG_AVX2_LANE bool is_white(V v) { return _mm256_testz_si256(v, v) != 0; }
    template <int kBits>
    BLOCKSEG_AVX2_LANE V unpack_lo(V a, V b) {
        if constexpr (kBits == 8) return _mm256_unpacklo_epi8(a, b);
        else if constexpr (kBits == 16) return _mm256_unpacklo_epi16(a, b);
        else if constexpr (kBits == 32) return _mm256_unpacklo_epi32(a, b);
        else return _mm256_unpacklo_epi64(a, b);
    }
    template <int kBits>
    BLOCKSEG_AVX2_LANE V unpack_hi(V a, V b) {
        if constexpr (kBits == 8) return _mm256_unpackhi_epi8(a, b);
        else if constexpr (kBits == 16) return _mm256_unpackhi_epi16(a, b);
        else if constexpr (kBits == 32) return _mm256_unpackhi_epi32(a, b);
        else return _mm256_unpackhi_epi64(a, b);
    }
    BLOCKSEG_AVX2_LANE V add(V a, V b) { return _mm256_add_epi8(a, b); }
    // store_mask: the 32 top bits of v as the 4 bytes of a column line, top row first.
    BLOCKSEG_AVX2_LANE void store_mask(uint8_t* out, V v) {
        const uint32_t m = __builtin_bswap32(uint32_t(_mm256_movemask_epi8(v)));
        std::memcpy(out, &m, sizeof m);
    }
};

#define TILE_FUNCTION vector_tile
#define TILE_ATTRIBUTES __attribute__((target("sse2")))
#define TILE_LANES Sse2Lanes
#include "image/x86/transpose_template.h"
#undef TILE_FUNCTION
#undef TILE_ATTRIBUTES
#undef TILE_LANES

#define TILE_FUNCTION wide_vector_tile
#define TILE_ATTRIBUTES __attribute__((target("avx2")))
#define TILE_LANES Avx2Lanes
#include "image/x86/transpose_template.h"
#undef TILE_FUNCTION
#undef TILE_ATTRIBUTES
#undef TILE_LANES

// arch_select_tile_kernel: the fastest vector transposer that `features` allows, or one with a null
// transposer when the word allows none.
TileKernel arch_select_tile_kernel(uint32_t features) {
    if (has_cpu_features(features, kAvx2))
        return TileKernel{Avx2Lanes::kRows, kVectorTileBytes, wide_vector_tile};
    if (has_cpu_features(features, kSse2))
        return TileKernel{Sse2Lanes::kRows, kVectorTileBytes, vector_tile};
    return TileKernel{0, 0, nullptr};
}

}  // namespace
}  // namespace blockseg

#undef BLOCKSEG_SSE2_LANE
#undef BLOCKSEG_AVX2_LANE
