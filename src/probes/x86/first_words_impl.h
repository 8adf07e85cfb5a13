// first_words_impl.h - the x86 first-words kernel of the batched probes and the choice of it.
//
//   first_words_by_four()       four lines at a time in a 32-byte vector (AVX2)
//   arch_select_first_words()   that kernel when a feature word allows it, else nullptr
//
// Included by probes/first_words.cpp alone.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/cpu_features.h"
#include "probes/first_words.h"

namespace blockseg {
namespace {

// Lines tested together: the 64-bit lanes of one vector.
constexpr int32_t kLinesPerVector = 4;

// lane_counts: the number of set bits of each 64-bit lane of w, by a table of the bits of each
// nibble and a sum of the bytes of each lane.
__attribute__((target("avx2"), always_inline)) inline __m256i lane_counts(__m256i w) {
    const __m256i nibble_bits =
        _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2,
                         3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0f);
    const __m256i lo = _mm256_shuffle_epi8(nibble_bits, _mm256_and_si256(w, low));
    const __m256i hi = _mm256_shuffle_epi8(nibble_bits, _mm256_and_si256(_mm256_srli_epi16(w, 4), low));
    return _mm256_sad_epu8(_mm256_add_epi8(lo, hi), _mm256_setzero_si256());
}

// load_word: the 8 bytes at p as they lie in memory, in the low half of a vector.  Four separate
// loads cost less than one gather instruction on the processors measured.
__attribute__((target("avx2"), always_inline)) inline __m128i load_word(const uint8_t* p) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// first_words_by_four: a FirstWordsKernel, four lines a vector.  The words are loaded as they lie
// in memory (x86 stores the first byte lowest), so the mask is byte-swapped to match.
__attribute__((target("avx2,popcnt"))) uint64_t first_words_by_four(const uint8_t* first,
                                                                    int64_t stride, int32_t count,
                                                                    uint64_t mask, int32_t n) {
    const uint64_t memory_mask = __builtin_bswap64(mask);
    const __m256i lane_mask = _mm256_set1_epi64x(static_cast<long long>(memory_mask));
    const __m256i below = _mm256_set1_epi64x(n - 1);
    uint64_t ink = 0;
    int32_t i = 0;
    for (; i + kLinesPerVector <= count; i += kLinesPerVector) {
        const uint8_t* p = first + i * stride;
        const __m128i w01 = _mm_unpacklo_epi64(load_word(p), load_word(p + stride));
        const __m128i w23 = _mm_unpacklo_epi64(load_word(p + 2 * stride), load_word(p + 3 * stride));
        const __m256i w = _mm256_and_si256(
            _mm256_inserti128_si256(_mm256_castsi128_si256(w01), w23, 1), lane_mask);
        // One ink pixel is asked for most often: any set bit answers it without a count.
        const __m256i hit = n == 1 ? _mm256_xor_si256(_mm256_cmpeq_epi64(w, _mm256_setzero_si256()),
                                                      _mm256_set1_epi64x(-1))
                                   : _mm256_cmpgt_epi64(lane_counts(w), below);
        ink |= uint64_t(uint32_t(_mm256_movemask_pd(_mm256_castsi256_pd(hit)))) << i;
    }
    for (; i < count; ++i) {
        uint64_t w;
        std::memcpy(&w, first + i * stride, sizeof w);
        ink |= uint64_t(__builtin_popcountll(w & memory_mask) >= n) << i;
    }
    return ink;
}

// arch_select_first_words: the vector kernel when `features` has AVX2 and the population count,
// else nullptr.
FirstWordsKernel arch_select_first_words(uint32_t features) {
    if (has_cpu_features(features, kAvx2 | kPopcnt)) return first_words_by_four;
    return nullptr;
}

}  // namespace
}  // namespace blockseg
