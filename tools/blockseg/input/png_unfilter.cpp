// png_unfilter.cpp - PNG row filters undone row by row (Sub and Up sixteen bytes at a time), or sixteen
// rows at a time with SSE2 where Average and Paeth rows are many.
#include "input/png_unfilter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blockseg::host {

namespace {

enum Filter : uint8_t { kFilterNone = 0, kFilterSub, kFilterUp, kFilterAverage, kFilterPaeth, kFilterKinds };

uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int p = int{a} + int{b} - int{c};
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

#if defined(__SSE2__)

using V = __m128i;

// Rows of Average or Paeth among a run's sixteen from which undoing them together beats one by one
// (measured on 1-bit and 8-bit pages: a run costs about as much as this many such rows alone).
constexpr uint32_t kSerialRowsForRun = 4;

// transpose: the 16 x 16 bytes of r with rows and columns exchanged (r[j] byte k becomes r[k] byte j),
// by interleaving bytes, then pairs, quadruples and halves of rows.
void transpose(V r[16]) {
    V t[16];
    for (int i = 0; i < 8; ++i) {
        t[i] = _mm_unpacklo_epi8(r[2 * i], r[2 * i + 1]);
        t[i + 8] = _mm_unpackhi_epi8(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 4; ++i) {
        r[i] = _mm_unpacklo_epi16(t[2 * i], t[2 * i + 1]);
        r[i + 4] = _mm_unpackhi_epi16(t[2 * i], t[2 * i + 1]);
        r[i + 8] = _mm_unpacklo_epi16(t[2 * i + 8], t[2 * i + 9]);
        r[i + 12] = _mm_unpackhi_epi16(t[2 * i + 8], t[2 * i + 9]);
    }
    for (int g = 0; g < 4; ++g)
        for (int i = 0; i < 2; ++i) {
            t[4 * g + i] = _mm_unpacklo_epi32(r[4 * g + 2 * i], r[4 * g + 2 * i + 1]);
            t[4 * g + i + 2] = _mm_unpackhi_epi32(r[4 * g + 2 * i], r[4 * g + 2 * i + 1]);
        }
    for (int m = 0; m < 8; ++m) {
        r[2 * m] = _mm_unpacklo_epi64(t[2 * m], t[2 * m + 1]);
        r[2 * m + 1] = _mm_unpackhi_epi64(t[2 * m], t[2 * m + 1]);
    }
}

// blend: x where m is set, y elsewhere.
V blend(V m, V x, V y) { return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y)); }

// at_most: lanes where x <= y, unsigned.
V at_most(V x, V y) { return _mm_cmpeq_epi8(_mm_subs_epu8(x, y), _mm_setzero_si128()); }

// paeth16: Paeth's predictor of 16 lanes.  With pa = |b - c| and pb = |a - c|, pc = |a + b - 2c| is
// pa + pb when b - c and a - c have the same sign and |pa - pb| otherwise; the sum saturates at 255,
// which changes no comparison with pa or pb.
V paeth16(V a, V b, V c) {
    const V zero = _mm_setzero_si128();
    const V bc = _mm_subs_epu8(b, c), cb = _mm_subs_epu8(c, b);
    const V ac = _mm_subs_epu8(a, c), ca = _mm_subs_epu8(c, a);
    const V pa = _mm_or_si128(bc, cb), pb = _mm_or_si128(ac, ca);
    const V same = _mm_cmpeq_epi8(_mm_cmpeq_epi8(cb, zero), _mm_cmpeq_epi8(ca, zero));
    const V apart = _mm_or_si128(_mm_subs_epu8(pa, pb), _mm_subs_epu8(pb, pa));
    const V pc = blend(same, _mm_adds_epu8(pa, pb), apart);
    const V take_a = _mm_and_si128(at_most(pa, pb), at_most(pa, pc));
    return blend(take_a, a, blend(at_most(pb, pc), b, c));
}

// Masks of valid lanes at the ends of the run: lanes k <= s from kHeadMask + 15 - s, lanes k >= d from
// kTailMask + 16 - d.
alignas(16) constexpr uint8_t kHeadMask[32] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                              0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
alignas(16) constexpr uint8_t kTailMask[32] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                              0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

// unfilter_run: undoes 16 rows starting at row `first` (> 0 or with prior = null) of n >= 16 bytes.
// Step s undoes byte s - k of row k of the run: its left neighbour is lane k's result of step s - 1,
// the byte above lane k - 1's result of step s - 1 (the row above the run for lane 0), the byte
// above left lane k - 1's result of step s - 2.  Sixteen steps at a time are read and written as
// a 16 x 16 block, row k shifted k bytes back and transposed.
void unfilter_run(uint8_t* raw, size_t line, uint32_t first, const uint8_t* filters) {
    const size_t n = line - 1;
    uint8_t* rows[kUnfilterRun];
    for (uint32_t k = 0; k < kUnfilterRun; ++k) rows[k] = raw + size_t(first + k) * line + 1;
    const uint8_t* prior = first > 0 ? rows[0] - line : nullptr;
    alignas(16) uint8_t kind[kFilterKinds][kUnfilterRun] = {};
    for (uint32_t k = 0; k < kUnfilterRun; ++k) kind[filters[k]][k] = 0xff;
    const V sub = _mm_load_si128(reinterpret_cast<const V*>(kind[kFilterSub]));
    const V up = _mm_load_si128(reinterpret_cast<const V*>(kind[kFilterUp]));
    const V average = _mm_load_si128(reinterpret_cast<const V*>(kind[kFilterAverage]));
    const V by_paeth = _mm_load_si128(reinterpret_cast<const V*>(kind[kFilterPaeth]));
    const V one = _mm_set1_epi8(1);
    V left = _mm_setzero_si128();      // each lane's result of the previous step
    V above_left = _mm_setzero_si128();  // the byte above of the previous step
    const size_t steps = n + kUnfilterRun - 1;
    for (size_t s0 = 0; s0 < steps; s0 += kUnfilterRun) {
        V block[kUnfilterRun];
        for (uint32_t k = 0; k < kUnfilterRun; ++k)
            block[k] = _mm_loadu_si128(reinterpret_cast<const V*>(rows[k] + s0 - k));
        transpose(block);
        const bool edge = s0 < kUnfilterRun - 1 || s0 + kUnfilterRun > n;
        for (uint32_t j = 0; j < kUnfilterRun; ++j) {
            const size_t s = s0 + j;
            const V in = block[j];
            const int top = prior != nullptr && s < n ? prior[s] : 0;
            const V above = _mm_or_si128(_mm_slli_si128(left, 1), _mm_cvtsi32_si128(top));
            const V avg = _mm_sub_epi8(_mm_avg_epu8(left, above), _mm_and_si128(_mm_xor_si128(left, above), one));
            const V predicted = _mm_or_si128(
                _mm_or_si128(_mm_and_si128(sub, left), _mm_and_si128(up, above)),
                _mm_or_si128(_mm_and_si128(average, avg), _mm_and_si128(by_paeth, paeth16(left, above, above_left))));
            V out = _mm_add_epi8(in, predicted);
            above_left = above;
            if (edge) {
                // Lanes before their row's first byte carry zeros; lanes before it or past its end
                // write back the bytes they read.
                V valid = _mm_set1_epi8(-1);
                if (s < kUnfilterRun - 1)
                    valid = _mm_loadu_si128(reinterpret_cast<const V*>(kHeadMask + kUnfilterRun - 1 - s));
                if (s >= n) {
                    const size_t done = s - n + 1;  // lanes past their row's end
                    valid = done >= kUnfilterRun ? _mm_setzero_si128()
                                                 : _mm_and_si128(valid, _mm_loadu_si128(reinterpret_cast<const V*>(
                                                                            kTailMask + kUnfilterRun - done)));
                }
                out = _mm_and_si128(out, valid);
                block[j] = blend(valid, out, in);
            } else {
                block[j] = out;
            }
            left = out;
        }
        transpose(block);
        for (uint32_t k = 0; k < kUnfilterRun; ++k)
            _mm_storeu_si128(reinterpret_cast<V*>(rows[k] + s0 - k), block[k]);
    }
}

// add_above: row[i] += prior[i] for the n bytes, sixteen at a time.
void add_above(uint8_t* row, const uint8_t* prior, size_t n) {
    size_t i = 0;
    for (; i + sizeof(V) <= n; i += sizeof(V)) {
        const V v = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const V*>(row + i)),
                                 _mm_loadu_si128(reinterpret_cast<const V*>(prior + i)));
        _mm_storeu_si128(reinterpret_cast<V*>(row + i), v);
    }
    for (; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
}

// add_left: row[i] += row[i - 1] along the n bytes (a running sum mod 256), sixteen at a time: the
// sums inside a block by four shifted additions, plus the last sum of the block before.
void add_left(uint8_t* row, size_t n) {
    size_t i = 0;
    V carry = _mm_setzero_si128();  // every lane: the running sum before the block
    for (; i + sizeof(V) <= n; i += sizeof(V)) {
        V v = _mm_loadu_si128(reinterpret_cast<const V*>(row + i));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
        v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
        v = _mm_add_epi8(v, carry);
        _mm_storeu_si128(reinterpret_cast<V*>(row + i), v);
        // Lane 15 into every lane: to the top 16 bits, then across the 32-bit lanes.
        const V top = _mm_unpackhi_epi8(v, v);
        carry = _mm_shuffle_epi32(_mm_shufflehi_epi16(top, 0xff), 0xff);
    }
    for (i = i == 0 ? 1 : i; i < n; ++i) row[i] = uint8_t(row[i] + row[i - 1]);
}

#endif

}  // namespace

bool unfilter_row(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t n) {
    switch (filter) {
        case kFilterNone:
            return true;
        case kFilterSub:
#if defined(__SSE2__)
            add_left(row, n);
#else
            for (size_t i = 1; i < n; ++i) row[i] = uint8_t(row[i] + row[i - 1]);
#endif
            return true;
        case kFilterUp:
            if (prior == nullptr) return true;
#if defined(__SSE2__)
            add_above(row, prior, n);
#else
            for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
#endif
            return true;
        case kFilterAverage:
            if (prior == nullptr) {
                for (size_t i = 1; i < n; ++i) row[i] = uint8_t(row[i] + (row[i - 1] >> 1));
            } else {
                row[0] = uint8_t(row[0] + (prior[0] >> 1));
                for (size_t i = 1; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - 1] + prior[i]) >> 1));
            }
            return true;
        case kFilterPaeth:
            if (prior == nullptr) {  // Paeth of (left, 0, 0) is the left neighbour
                for (size_t i = 1; i < n; ++i) row[i] = uint8_t(row[i] + row[i - 1]);
            } else {
                row[0] = uint8_t(row[0] + prior[0]);
                for (size_t i = 1; i < n; ++i) row[i] = uint8_t(row[i] + paeth(row[i - 1], prior[i], prior[i - 1]));
            }
            return true;
        default:
            return false;
    }
}

bool unfilter_rows(uint8_t* raw, size_t line, uint32_t first, uint32_t count) {
    const size_t n = line - 1;
    uint32_t y = first;
#if defined(__SSE2__)
    // A run pays where many of its rows wait byte by byte on their left neighbours (Average and
    // Paeth); rows of None, Sub and Up, and a few others, are undone faster one by one.  Rows
    // shorter than a run would overlap their neighbours' blocks.
    for (; n >= kUnfilterRun && y + kUnfilterRun <= first + count; y += kUnfilterRun) {
        uint8_t filters[kUnfilterRun];
        uint32_t serial = 0;
        for (uint32_t k = 0; k < kUnfilterRun; ++k) {
            filters[k] = raw[size_t(y + k) * line];
            if (filters[k] >= kFilterKinds) return false;
            serial += filters[k] == kFilterAverage || filters[k] == kFilterPaeth ? 1 : 0;
        }
        if (serial >= kSerialRowsForRun) {
            unfilter_run(raw, line, y, filters);
            continue;
        }
        for (uint32_t k = 0; k < kUnfilterRun; ++k) {
            uint8_t* row = raw + size_t(y + k) * line;
            unfilter_row(row[0], row + 1, y + k > 0 ? row + 1 - line : nullptr, n);
        }
    }
#endif
    for (; y < first + count; ++y) {
        uint8_t* row = raw + size_t(y) * line;
        if (!unfilter_row(row[0], row + 1, y > 0 ? row + 1 - line : nullptr, n)) return false;
    }
    return true;
}

}  // namespace blockseg::host
