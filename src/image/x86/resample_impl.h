// resample_impl.h - the x86 kernels of the planned row resampling and the choice among them.
//
//   gather_pair()                 two working bytes from one pair recipe, with a 16-byte shuffle
//   resample_pairs()              the usable pair recipes of a row one at a time (SSSE3)
//   resample_pairs_by_two()       the same two at a time, in the halves of a 32-byte vector (AVX2)
//   arch_select_pair_resampler()  the fastest of them that a feature word allows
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

// gather_pair: the two working bytes of one pair recipe, from 16 source bytes at src.
__attribute__((target("ssse3"))) uint32_t gather_pair(const uint8_t* src, const PairRecipe& r) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i picked =
        _mm_shuffle_epi8(bytes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.index)));
    const __m128i bits = _mm_and_si128(picked, _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.mask)));
    const uint32_t white = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bits, _mm_setzero_si128())));
    return ~white & 0xFFFFu;  // low byte: the first working byte
}

// resample_pairs_from: the working bytes of the usable pair recipes from pair `first` on; *done is
// the number of working bytes written from the row's start.
__attribute__((target("ssse3"))) void resample_pairs_from(const RowResamplingPlan& plan,
                                                          const uint8_t* src_row, uint8_t* dst_row,
                                                          int32_t first, int32_t* done) {
    const int32_t pairs = plan.dst_bytes / 2;
    const PairRecipe* const recipes = plan.pairs;  // held here: the byte stores may alias the plan
    int32_t j = first;
    for (; j < pairs; ++j) {
        const PairRecipe& r = recipes[j];
        if (r.offset < 0) break;
        const uint32_t both = gather_pair(src_row + r.offset, r);
        dst_row[2 * j] = uint8_t(both);
        dst_row[2 * j + 1] = uint8_t(both >> 8);
    }
    *done = 2 * j;
}

// resample_pairs: a PairResampler, every usable pair recipe one at a time.
__attribute__((target("ssse3"))) void resample_pairs(const RowResamplingPlan& plan,
                                                     const uint8_t* src_row, uint8_t* dst_row,
                                                     int32_t* done) {
    resample_pairs_from(plan, src_row, dst_row, 0, done);
}

// load_two: the 16 bytes at first in the lower half of a 32-byte vector, those at second in the upper.
__attribute__((target("avx2"))) __m256i load_two(const uint8_t* first, const uint8_t* second) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(second)), 1);
}

// resample_pairs_by_two: a PairResampler, two pairs at a time, one in each half of a 32-byte
// vector; the last usable pair, when it has no partner, goes through resample_pairs_from.
__attribute__((target("avx2"))) void resample_pairs_by_two(const RowResamplingPlan& plan,
                                                           const uint8_t* src_row, uint8_t* dst_row,
                                                           int32_t* done) {
    const int32_t pairs = plan.dst_bytes / 2;
    const PairRecipe* const recipes = plan.pairs;  // held here: the byte stores may alias the plan
    int32_t j = 0;
    for (; j + 1 < pairs; j += 2) {
        const PairRecipe& r0 = recipes[j];
        const PairRecipe& r1 = recipes[j + 1];
        if (r1.offset < 0) break;  // usable recipes come first: r0 is usable too
        const __m256i picked = _mm256_shuffle_epi8(load_two(src_row + r0.offset, src_row + r1.offset),
                                                   load_two(r0.index, r1.index));
        const __m256i bits = _mm256_and_si256(picked, load_two(r0.mask, r1.mask));
        const uint32_t white =
            uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bits, _mm256_setzero_si256())));
        const uint32_t four = ~white;  // lowest byte: working byte 2j
        std::memcpy(dst_row + 2 * j, &four, sizeof four);  // x86 stores the lowest byte first
    }
    resample_pairs_from(plan, src_row, dst_row, j, done);
}

// arch_select_pair_resampler: the fastest pair resampler that `features` allows, or nullptr when
// the word has no byte shuffle (the plan then has no pair recipes).
PairResampler arch_select_pair_resampler(uint32_t features) {
    if (has_cpu_features(features, kSsse3 | kAvx2)) return resample_pairs_by_two;
    if (has_cpu_features(features, kSsse3)) return resample_pairs;
    return nullptr;
}

}  // namespace
}  // namespace blockseg
