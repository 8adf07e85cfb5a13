// resample_impl.h - the x86 kernels of the planned row resampling and the choice among them.
//
//   gather_pair()                 two working bytes from one pair's recipe, with a 16-byte shuffle
//   resample_pairs()              a run of pair recipes one at a time (SSSE3)
//   resample_pairs_by_two()       the same two at a time, in the halves of a 32-byte vector (AVX2)
//   resample_shared_pairs_by_two()  the same with one load for both pairs of a record (AVX2)
//   extract_bytes()               working bytes one at a time by bit-field extraction (BMI2)
//   arch_select_byte_extractor()  that kernel when a feature word allows it
//   arch_select_pair_resampler()  the fastest of them that a feature word allows
//   arch_shared_pair_resampler()  the one for records that share their source bytes
//
// Included by image/row_resampler.cpp alone.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "image/row_resampler.h"
#include "platform/cpu_features.h"

namespace blockseg {
namespace {

// gather_pair: the two working bytes of pair j of the recipes, from the 16 source bytes at src plus
// the pair's offset.
__attribute__((target("ssse3"))) uint32_t gather_pair(const PairRecipes* pairs, int32_t j,
                                                      const uint8_t* src) {
    const PairRecipes& r = pairs[j >> 1];
    const int32_t h = 16 * (j & 1);
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + r.offset[j & 1]));
    const __m128i picked =
        _mm_shuffle_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(r.index + h)));
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(r.mask + h));
    // A byte equals its mask exactly when the source pixel under the mask is ink.
    return uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(picked, mask), mask)));
}

// resample_pairs: a PairResampler, one pair at a time.
__attribute__((target("ssse3"))) void resample_pairs(const PairRecipes* pairs, int32_t first,
                                                     int32_t count, const uint8_t* src,
                                                     uint8_t* dst_row) {
    for (int32_t j = first; j < first + count; ++j) {
        const uint32_t both = gather_pair(pairs, j, src);
        dst_row[2 * j] = uint8_t(both);  // low byte: the first working byte
        dst_row[2 * j + 1] = uint8_t(both >> 8);
    }
}

// gather_four: the four working bytes of the two pairs of record r, from the source bytes at src
// plus each pair's offset; the lowest byte is the first working byte.
__attribute__((target("avx2"), always_inline)) inline uint32_t gather_four(const PairRecipes& r,
                                                                         const uint8_t* src) {
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + r.offset[0]))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + r.offset[1])), 1);
    const __m256i picked =
        _mm256_shuffle_epi8(bytes, _mm256_load_si256(reinterpret_cast<const __m256i*>(r.index)));
    const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(r.mask));
    return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(picked, mask), mask)));
}

// gather_four_shared: gather_four for a record whose two pairs share their 16 source bytes (both
// offsets equal): one load, broadcast to both halves.
__attribute__((target("avx2"), always_inline)) inline uint32_t gather_four_shared(const PairRecipes& r,
                                                                                const uint8_t* src) {
    const __m256i bytes = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + r.offset[0])));
    const __m256i picked =
        _mm256_shuffle_epi8(bytes, _mm256_load_si256(reinterpret_cast<const __m256i*>(r.index)));
    const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(r.mask));
    return uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(picked, mask), mask)));
}

// gather_record: gather_four, or gather_four_shared when kShared.
template <bool kShared>
__attribute__((target("avx2"), always_inline)) inline uint32_t gather_record(const PairRecipes& r,
                                                                           const uint8_t* src) {
    if constexpr (kShared) return gather_four_shared(r, src);
    else return gather_four(r, src);
}

// resample_records_by_two: a PairResampler, the two pairs of a record at a time, one in each half
// of a 32-byte vector, their four bytes from gather_four (kShared: gather_four_shared); a pair
// without its partner in the run goes through resample_pairs.
template <bool kShared>
__attribute__((target("avx2"), always_inline)) inline void resample_records_by_two(const PairRecipes* pairs,
                                                                                 int32_t first, int32_t count,
                                                                                 const uint8_t* src,
                                                                                 uint8_t* dst_row) {
    const int32_t end = first + count;
    int32_t j = first;
    if ((j & 1) != 0 && j < end) resample_pairs(pairs, j++, 1, src, dst_row);
    for (; j + 3 < end; j += 4) {
        const uint64_t eight = uint64_t{gather_record<kShared>(pairs[j >> 1], src)} |
                               uint64_t{gather_record<kShared>(pairs[(j >> 1) + 1], src)} << 32;
        std::memcpy(dst_row + 2 * j, &eight, sizeof eight);  // x86 stores the lowest byte first
    }
    for (; j + 1 < end; j += 2) {
        const uint32_t four = gather_record<kShared>(pairs[j >> 1], src);
        std::memcpy(dst_row + 2 * j, &four, sizeof four);
    }
    resample_pairs(pairs, j, end - j, src, dst_row);
}

// resample_pairs_by_two: resample_records_by_two with a load for each pair.
__attribute__((target("avx2"))) void resample_pairs_by_two(const PairRecipes* pairs, int32_t first,
                                                           int32_t count, const uint8_t* src,
                                                           uint8_t* dst_row) {
    resample_records_by_two<false>(pairs, first, count, src, dst_row);
}

// resample_shared_pairs_by_two: resample_records_by_two for recipes whose every record that lies
// whole in the run shares its source bytes (plan_row_resampling makes them so where it can).
__attribute__((target("avx2"))) void resample_shared_pairs_by_two(const PairRecipes* pairs, int32_t first,
                                                                  int32_t count, const uint8_t* src,
                                                                  uint8_t* dst_row) {
    resample_records_by_two<true>(pairs, first, count, src, dst_row);
}

// extract_window: the 8 source bytes from offset on as one word, first byte most significant,
// zero beyond the row's last byte.
inline uint64_t extract_window(const uint8_t* src, int32_t src_bytes, int32_t offset) {
    uint8_t bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (offset + 8 <= src_bytes)
        std::memcpy(bytes, src + offset, sizeof bytes);
    else
        std::memcpy(bytes, src + offset, size_t(src_bytes - offset));
    uint64_t w;
    std::memcpy(&w, bytes, sizeof w);
    return __builtin_bswap64(w);  // x86 stores the lowest byte first
}

// pext64: the bits of w under mask m gathered into the low bits, in their order.
__attribute__((target("bmi2,popcnt"), always_inline)) inline uint64_t pext64(uint64_t w, uint64_t m) {
#if defined(__x86_64__)
    return _pext_u64(w, m);
#else
    // 32-bit x86 extracts from 32-bit halves.
    const uint32_t lo = _pext_u32(uint32_t(w), uint32_t(m));
    const uint32_t hi = _pext_u32(uint32_t(w >> 32), uint32_t(m >> 32));
    return (uint64_t{hi} << __builtin_popcount(uint32_t(m))) | lo;
#endif
}

// extract_bytes: a ByteExtractor.  pext gathers the marked bits of a window in their order, the
// first pixel (the highest bit) ending highest, which is the order of a working byte.
__attribute__((target("bmi2,popcnt"))) void extract_bytes(const BitRecipe* bits, int32_t from, int32_t end,
                                                   const uint8_t* src, int32_t src_bytes, uint8_t* dst_row) {
    for (int32_t j = from; j < end; ++j) {
        const BitRecipe& r = bits[j];
        uint64_t byte = pext64(extract_window(src, src_bytes, r.offset[0]), r.mask[0]);
        if (r.offset[1] >= 0)
            byte = (byte << 4) | pext64(extract_window(src, src_bytes, r.offset[1]), r.mask[1]);
        dst_row[j] = uint8_t(byte);
    }
}

// arch_select_byte_extractor: extract_bytes when `features` has BMI2 and the population count,
// else nullptr.
ByteExtractor arch_select_byte_extractor(uint32_t features) {
    return has_cpu_features(features, kBmi2 | kPopcnt) ? extract_bytes : nullptr;
}

// arch_select_pair_resampler: the fastest pair resampler that `features` allows, or nullptr when
// the word has no byte shuffle (the plan then has no pair recipes).
PairResampler arch_select_pair_resampler(uint32_t features) {
    if (has_cpu_features(features, kSsse3 | kAvx2)) return resample_pairs_by_two;
    if (has_cpu_features(features, kSsse3)) return resample_pairs;
    return nullptr;
}

// arch_shared_pair_resampler: the pair resampler for recipes whose records share their source
// bytes, when it is faster than `chosen` (the one arch_select_pair_resampler gave); else `chosen`.
PairResampler arch_shared_pair_resampler(PairResampler chosen) {
    return chosen == resample_pairs_by_two ? resample_shared_pairs_by_two : chosen;
}

}  // namespace
}  // namespace blockseg
