// sauvola.cpp - reduction, sliding window sums, Sauvola's thresholds and packing of the ink.
#include "input/sauvola.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace blockseg::host {

namespace {

constexpr int32_t kMinHalf = 2;          // reduced pixels; Leptonica's smallest window half side
constexpr int32_t kReduction = 2;        // page pixels per reduced pixel, each way
constexpr int32_t kMaxGrey = 255;
constexpr int32_t kSquares = 1 << 16;    // entries of the gain table: every possible variance
constexpr double kHalfRange = 128.0;     // Sauvola's dynamic range of the deviation, grey levels
constexpr int32_t kGroup = 32;           // pixels per word of the bitmap
// Pixel x of a row of an 8-bit Leptonica image is byte x ^ kSwap of the row: its words are in the
// machine's byte order, the first pixel in the most significant byte.
constexpr int32_t kSwap = std::endian::native == std::endian::little ? 3 : 0;

const uint8_t* grey_row(PIX* pix, int32_t y) {
    return reinterpret_cast<const uint8_t*>(pixGetData(pix) + size_t(y) * size_t(pixGetWpl(pix)));
}

// mirror: the index that a window reaching past either end of 0 .. n-1 reads (Leptonica's mirrored
// border: -1 reads 0, n reads n - 1); |x| and x - n stay within n.
int32_t mirror(int32_t x, int32_t n) { return x < 0 ? -1 - x : x >= n ? 2 * n - 1 - x : x; }

// Gains of Sauvola's threshold, 1 - k (1 - sd / 128) with sd the float square root of the variance,
// for every variance, in the arithmetic of Leptonica's threshold so that mean x gain truncates alike.
class Gains {
public:
    explicit Gains(float k) : table_(kSquares), k_(static_cast<double>(k)) {
        for (int32_t v = 0; v < kSquares; ++v) {
            const float sd = std::sqrt(static_cast<float>(v));
            table_[size_t(v)] = 1.0 - static_cast<double>(k) * (1.0 - static_cast<double>(sd) / kHalfRange);
        }
    }
    // gain: the gain of variance var.  The mean is truncated and the mean square rounded, so
    // var >= 0; it is held within the table all the same.
    double gain(int32_t var) const { return table_[size_t(std::clamp(var, 0, kSquares - 1))]; }
    double k() const { return k_; }

private:
    std::vector<double> table_;
    double k_;
};

#if defined(__GNUC__) && defined(__x86_64__)
#define BLOCKSEG_SAUVOLA_AVX2 1
// threshold_avx2: threshold_row's thresholds eight pixels at a time with AVX2 (the same conversions
// and operations in the same order, no fused multiply-add); returns the pixels done, a multiple of
// eight.
__attribute__((target("avx2"))) int32_t threshold_avx2(const uint32_t* s1, const uint32_t* s2, int32_t n,
                                                      float norm_mean, double norm, double k, uint8_t* out) {
    const __m256 vnorm_mean = _mm256_set1_ps(norm_mean);
    const __m256d vnorm = _mm256_set1_pd(norm), half = _mm256_set1_pd(0.5);
    const __m256d one = _mm256_set1_pd(1.0), vk = _mm256_set1_pd(k), inverse = _mm256_set1_pd(1.0 / kHalfRange);
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi32(kSquares - 1);
    int32_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i sums = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s1 + x));
        const __m128i squares_low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + x));
        const __m128i squares_high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + x + 4));
        const __m256i mean = _mm256_cvttps_epi32(_mm256_mul_ps(vnorm_mean, _mm256_cvtepi32_ps(sums)));
        const __m128i sq_low = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(vnorm, _mm256_cvtepi32_pd(squares_low)), half));
        const __m128i sq_high = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(vnorm, _mm256_cvtepi32_pd(squares_high)), half));
        const __m256i mean_sq = _mm256_set_m128i(sq_high, sq_low);
        const __m256i var = _mm256_sub_epi32(mean_sq, _mm256_mullo_epi32(mean, mean));
        const __m256i held = _mm256_min_epi32(_mm256_max_epi32(var, zero), top);
        const __m256 sd = _mm256_sqrt_ps(_mm256_cvtepi32_ps(held));
        const __m256d sd_low = _mm256_cvtps_pd(_mm256_castps256_ps128(sd));
        const __m256d sd_high = _mm256_cvtps_pd(_mm256_extractf128_ps(sd, 1));
        const __m256d gain_low = _mm256_sub_pd(one, _mm256_mul_pd(vk, _mm256_sub_pd(one, _mm256_mul_pd(sd_low, inverse))));
        const __m256d gain_high = _mm256_sub_pd(one, _mm256_mul_pd(vk, _mm256_sub_pd(one, _mm256_mul_pd(sd_high, inverse))));
        const __m128i t_low = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(mean)), gain_low));
        const __m128i t_high =
            _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(mean, 1)), gain_high));
        const __m128i words = _mm_packs_epi32(t_low, t_high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(words, words));
    }
    return x;
}
#endif

// threshold_row: Sauvola's thresholds of n reduced pixels from the sums s1 and squares s2 over their
// windows (below 2^31): the mean is norm_mean x s1 in float, truncated; the mean square norm x s2 in
// double, rounded; the threshold mean x gain(mean square - mean^2), truncated.  Four pixels at a time
// where the processor has SSE2 (eight with AVX2), with the same conversions.
void threshold_row(const uint32_t* s1, const uint32_t* s2, int32_t n, float norm_mean, double norm,
                   const Gains& gains, uint8_t* out) {
    int32_t x = 0;
#if defined(BLOCKSEG_SAUVOLA_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) x = threshold_avx2(s1, s2, n, norm_mean, norm, gains.k(), out);
#endif
#if defined(__SSE2__)
    const __m128 vnorm_mean = _mm_set1_ps(norm_mean);
    const __m128d vnorm = _mm_set1_pd(norm), half = _mm_set1_pd(0.5);
    for (; x + 4 <= n; x += 4) {
        const __m128i sums = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + x));
        const __m128i squares = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + x));
        const __m128i mean = _mm_cvttps_epi32(_mm_mul_ps(vnorm_mean, _mm_cvtepi32_ps(sums)));
        const __m128i low = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(vnorm, _mm_cvtepi32_pd(squares)), half));
        const __m128i high = _mm_cvttpd_epi32(
            _mm_add_pd(_mm_mul_pd(vnorm, _mm_cvtepi32_pd(_mm_srli_si128(squares, 8))), half));
        const __m128i mean_sq = _mm_unpacklo_epi64(low, high);
        // mean < 256: its square fits the low 16 bits of each lane.
        const __m128i var = _mm_sub_epi32(mean_sq, _mm_mullo_epi16(mean, mean));
        // The gains computed as the table holds them: the float square root of the variance (held
        // within the table's range), then 1 - k (1 - sd / 128) in double.
        const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi32(kSquares - 1);
        __m128i held = _mm_and_si128(var, _mm_cmpgt_epi32(var, zero));
        held = _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi32(held, top), top), _mm_andnot_si128(_mm_cmpgt_epi32(held, top), held));
        const __m128 sd = _mm_sqrt_ps(_mm_cvtepi32_ps(held));
        // Dividing by 128, a power of two, is multiplying by its exact inverse.
        const __m128d one = _mm_set1_pd(1.0), vk = _mm_set1_pd(gains.k()), inverse = _mm_set1_pd(1.0 / kHalfRange);
        const auto gain_of = [&](__m128d sd2) {
            return _mm_sub_pd(one, _mm_mul_pd(vk, _mm_sub_pd(one, _mm_mul_pd(sd2, inverse))));
        };
        const __m128d gain_low = gain_of(_mm_cvtps_pd(sd));
        const __m128d gain_high = gain_of(_mm_cvtps_pd(_mm_movehl_ps(sd, sd)));
        const __m128i t_low = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(mean), gain_low));
        const __m128i t_high = _mm_cvttpd_epi32(_mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(mean, 8)), gain_high));
        const __m128i t = _mm_unpacklo_epi64(t_low, t_high);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(t, t), _mm_setzero_si128());
        const int32_t four = _mm_cvtsi128_si32(bytes);
        std::memcpy(out + x, &four, 4);
    }
#endif
    for (; x < n; ++x) {
        const int32_t mean = static_cast<uint8_t>(norm_mean * static_cast<float>(s1[x]));
        const auto mean_sq = static_cast<int32_t>(norm * static_cast<double>(s2[x]) + 0.5);
        out[x] = static_cast<uint8_t>(static_cast<int32_t>(static_cast<double>(mean) * gains.gain(mean_sq - mean * mean)));
    }
}

// swap_rows: the column sums and sums of squares of a window moved down by one row: row `in`
// added, row `out` (when not null) taken away, n columns (arithmetic modulo 2^32, as the sums
// themselves).  Sixteen columns at a time where the processor has SSE2 (a square of a grey level
// fits 16 bits).
void swap_rows(const uint8_t* in, const uint8_t* out, int32_t n, uint32_t* sum, uint32_t* sum_sq) {
    int32_t c = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto add4 = [](uint32_t* at, __m128i plus, __m128i minus) {
        __m128i* p = reinterpret_cast<__m128i*>(at);
        _mm_storeu_si128(p, _mm_sub_epi32(_mm_add_epi32(_mm_loadu_si128(p), plus), minus));
    };
    for (; c + 16 <= n; c += 16) {
        const __m128i vin = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + c));
        const __m128i vout = out != nullptr ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + c)) : zero;
        for (int32_t half = 0; half < 2; ++half) {
            const __m128i a = half == 0 ? _mm_unpacklo_epi8(vin, zero) : _mm_unpackhi_epi8(vin, zero);
            const __m128i r = half == 0 ? _mm_unpacklo_epi8(vout, zero) : _mm_unpackhi_epi8(vout, zero);
            const __m128i a2 = _mm_mullo_epi16(a, a), r2 = _mm_mullo_epi16(r, r);
            uint32_t* s1 = sum + c + 8 * half;
            uint32_t* s2 = sum_sq + c + 8 * half;
            add4(s1, _mm_unpacklo_epi16(a, zero), _mm_unpacklo_epi16(r, zero));
            add4(s1 + 4, _mm_unpackhi_epi16(a, zero), _mm_unpackhi_epi16(r, zero));
            add4(s2, _mm_unpacklo_epi16(a2, zero), _mm_unpacklo_epi16(r2, zero));
            add4(s2 + 4, _mm_unpackhi_epi16(a2, zero), _mm_unpackhi_epi16(r2, zero));
        }
    }
#endif
    for (; c < n; ++c) {
        const uint32_t a = in[c], r = out != nullptr ? out[c] : 0;
        sum[c] += a - r;
        sum_sq[c] += a * a - r * r;
    }
}

// slide_row: the sums over a window of `side` columns slid along a row: out[0] given, out[x] =
// out[x - 1] + column[x + side - 1] - column[x - 1] for 0 < x < n (arithmetic modulo 2^32, as the
// sums themselves).  Four windows at a time where the processor has SSE2: the four differences
// summed up within the vector, plus the last window before them.
void slide_row(const uint32_t* column, int32_t side, int32_t n, uint32_t* out) {
    int32_t x = 1;
#if defined(__SSE2__)
    __m128i last = _mm_set1_epi32(static_cast<int>(out[0]));
    for (; x + 4 <= n; x += 4) {
        __m128i d = _mm_sub_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(column + x + side - 1)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + x - 1)));
        d = _mm_add_epi32(d, _mm_slli_si128(d, 4));
        d = _mm_add_epi32(d, _mm_slli_si128(d, 8));
        const __m128i v = _mm_add_epi32(d, last);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), v);
        last = _mm_shuffle_epi32(v, 0xff);
    }
#endif
    for (; x < n; ++x) out[x] = out[x - 1] + column[x + side - 1] - column[x - 1];
}

// Bit orders of one byte of a comparison mask: bit j (byte j of the group in memory) is pixel
// j ^ kSwap, whose bit in the bitmap's word is 7 - (j ^ kSwap) of the same byte lane.
struct MaskOrder {
    uint8_t to_word_bits[256];
    MaskOrder() {
        for (int32_t v = 0; v < 256; ++v) {
            uint8_t out = 0;
            for (int32_t j = 0; j < 8; ++j)
                if ((v >> j) & 1) out = uint8_t(out | (0x80 >> (j ^ kSwap)));
            to_word_bits[v] = out;
        }
    }
};

// ink_word: the bitmap word of 32 pixels whose grey bytes (memory order) are g and thresholds t.
uint32_t ink_word(const uint8_t* g, const uint8_t* t, const MaskOrder& order) {
    uint32_t mask = 0;
#if defined(__SSE2__)
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));  // unsigned order as signed
    for (int32_t half = 0; half < 2; ++half) {
        const __m128i gv = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g + 16 * half)), flip);
        const __m128i tv = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + 16 * half)), flip);
        mask |= uint32_t(_mm_movemask_epi8(_mm_cmplt_epi8(gv, tv))) << (16 * half);
    }
#else
    for (int32_t j = 0; j < kGroup; ++j) mask |= uint32_t(g[j] < t[j]) << j;
#endif
    if constexpr (kSwap == 3) {
        // Byte j is pixel j ^ 3, whose bit in the word is 31 - (j ^ 3) = 4 (7 - j / 4) + j % 4: the
        // mask's nibbles in reverse order (its bytes reversed, then the two nibbles of each byte).
        const uint32_t bytes = __builtin_bswap32(mask);
        return (bytes & 0x0f0f0f0fu) << 4 | ((bytes >> 4) & 0x0f0f0f0fu);
    }
    return uint32_t{order.to_word_bits[mask & 0xff]} << 24 | uint32_t{order.to_word_bits[(mask >> 8) & 0xff]} << 16 |
           uint32_t{order.to_word_bits[(mask >> 16) & 0xff]} << 8 | uint32_t{order.to_word_bits[mask >> 24]};
}

// reduce_rows: out[x] for x < n, the floor of the mean of pixels 2x and 2x + 1 of the grey rows a and b
// (Leptonica's area-map reduction by two).
void reduce_rows(const uint8_t* a, const uint8_t* b, int32_t n, uint8_t* out) {
    // Whole words of four grey pixels give two reduced pixels each.
    const int32_t words = n / 2;
    int32_t m = 0;
#if defined(__SSE2__)
    if constexpr (kSwap == 3) {
        // Four words at a time: the sums of byte pairs, which in a word are pixels 3 + 2 and 1 + 0,
        // so each two neighbouring sums change places.
        const __m128i low = _mm_set1_epi16(0xff);
        const auto pairs = [&low](__m128i v) { return _mm_add_epi16(_mm_and_si128(v, low), _mm_srli_epi16(v, 8)); };
        for (; m + 4 <= words; m += 4) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 4 * m));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 4 * m));
            __m128i mean = _mm_srli_epi16(_mm_add_epi16(pairs(va), pairs(vb)), 2);
            mean = _mm_shufflehi_epi16(_mm_shufflelo_epi16(mean, 0xb1), 0xb1);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 2 * m), _mm_packus_epi16(mean, mean));
        }
    }
#endif
    for (; m < words; ++m) {
        const uint8_t* pa = a + 4 * m;
        const uint8_t* pb = b + 4 * m;
        out[2 * m] = uint8_t((pa[0 ^ kSwap] + pa[1 ^ kSwap] + pb[0 ^ kSwap] + pb[1 ^ kSwap]) >> 2);
        out[2 * m + 1] = uint8_t((pa[2 ^ kSwap] + pa[3 ^ kSwap] + pb[2 ^ kSwap] + pb[3 ^ kSwap]) >> 2);
    }
    for (int32_t x = 2 * words; x < n; ++x) {
        const int32_t p = kReduction * x;
        out[x] = uint8_t((a[p ^ kSwap] + a[(p + 1) ^ kSwap] + b[p ^ kSwap] + b[(p + 1) ^ kSwap]) >> 2);
    }
}

// expand_row: the thresholds of the n reduced pixels t laid out like a grey row of w pixels in memory
// (pixel x takes t[min(x / 2, n - 1)]); the bytes of pixels from w on are left as they are.
void expand_row(const uint8_t* t, int32_t n, int32_t w, uint8_t* out) {
    // Words of four pixels that lie wholly within the 2 n pixels that reduced pixels cover.
    const int32_t words = std::min(n / 2, w / 4);
    int32_t m = 0;
#if defined(__SSE2__)
    if constexpr (kSwap == 3) {
        // Four words at a time: each threshold twice, the two pairs of a word in reverse order.
        for (; m + 4 <= words; m += 4) {
            const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t + 2 * m));
            const __m128i twice = _mm_unpacklo_epi8(four, four);
            const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(twice, 0xb1), 0xb1);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * m), swapped);
        }
    }
#endif
    for (; m < words; ++m) {
        const uint8_t first = t[2 * m], second = t[2 * m + 1];
        uint8_t* q = out + 4 * m;
        q[0 ^ kSwap] = first;
        q[1 ^ kSwap] = first;
        q[2 ^ kSwap] = second;
        q[3 ^ kSwap] = second;
    }
    for (int32_t x = 4 * words; x < w; ++x) out[x ^ kSwap] = t[std::min(x / kReduction, n - 1)];
}

}  // namespace

int32_t sampled_grey_levels(PIX* grey, int32_t step, int32_t levels[3]) {
    const int32_t w = pixGetWidth(grey), h = pixGetHeight(grey);
    int32_t found = 0;
    for (int32_t y = 0; y < h; y += step) {
        const uint8_t* row = grey_row(grey, y);
        for (int32_t x = 0; x < w; x += step) {
            const int32_t v = row[x ^ kSwap];
            if ((found > 0 && levels[0] == v) || (found > 1 && levels[1] == v)) continue;
            if (found == 2) return 3;
            levels[found++] = v;
        }
    }
    if (found == 2 && levels[0] > levels[1]) std::swap(levels[0], levels[1]);
    return found;
}

PixPtr sauvola_ink(PIX* grey, int32_t half, float k) {
    if (grey == nullptr || pixGetDepth(grey) != 8 || pixGetColormap(grey) != nullptr || half < kMinHalf) return nullptr;
    const int32_t w = pixGetWidth(grey), h = pixGetHeight(grey);
    const int32_t rw = w / kReduction, rh = h / kReduction;
    const int32_t side = 2 * half + 1;  // of the window, reduced pixels
    if (rw < side + 2 || rh < side + 2) return nullptr;
    // The window sums of squares are converted as signed 32-bit integers.
    if (int64_t{side} * side * kMaxGrey * kMaxGrey > std::numeric_limits<int32_t>::max()) return nullptr;

    // The reduced page, each row with `half` mirrored pixels on either side.
    const int32_t padded = rw + 2 * half;
    std::vector<uint8_t> reduced(size_t(padded) * size_t(rh));
    for (int32_t i = 0; i < rh; ++i) {
        const uint8_t* a = grey_row(grey, kReduction * i);
        const uint8_t* b = grey_row(grey, kReduction * i + 1);
        uint8_t* out = reduced.data() + size_t(i) * size_t(padded);
        reduce_rows(a, b, rw, out + half);
        for (int32_t c = 0; c < half; ++c) {
            out[c] = out[half + mirror(c - half, rw)];
            out[half + rw + c] = out[half + mirror(rw + c, rw)];
        }
    }

    // Leptonica's normalisations: 1 / (float side * side) in double, kept as float for the mean.
    const double norm = 1.0 / static_cast<double>(static_cast<float>(side) * static_cast<float>(side));
    const float norm_mean = static_cast<float>(norm);
    thread_local float gains_k = std::numeric_limits<float>::quiet_NaN();
    thread_local std::unique_ptr<Gains> gains;
    if (!gains || gains_k != k) {
        gains = std::make_unique<Gains>(k);
        gains_k = k;
    }

    // Thresholds of every reduced row: column sums over the window's rows slide down the page, row
    // sums over the window's columns slide along each row.
    std::vector<uint8_t> thresholds(size_t(rw) * size_t(rh));
    std::vector<uint32_t> sum(size_t(padded), 0), sum_sq(size_t(padded), 0);
    std::vector<uint32_t> window(static_cast<size_t>(rw)), window_sq(static_cast<size_t>(rw));  // per window
    const auto row_of = [&](int32_t r) { return reduced.data() + size_t(r) * size_t(padded); };
    for (int32_t r = -half; r <= half; ++r) swap_rows(row_of(mirror(r, rh)), nullptr, padded, sum.data(), sum_sq.data());
    for (int32_t i = 0; i < rh; ++i) {
        if (i > 0) {
            swap_rows(row_of(mirror(i + half, rh)), row_of(mirror(i - half - 1, rh)), padded, sum.data(),
                      sum_sq.data());
        }
        uint32_t s = 0, s2 = 0;
        for (int32_t c = 0; c < side; ++c) {
            s += sum[size_t(c)];
            s2 += sum_sq[size_t(c)];
        }
        window[0] = s;
        window_sq[0] = s2;
        slide_row(sum.data(), side, rw, window.data());
        slide_row(sum_sq.data(), side, rw, window_sq.data());
        threshold_row(window.data(), window_sq.data(), rw, norm_mean, norm, *gains,
                      thresholds.data() + size_t(i) * size_t(rw));
    }
    reduced = {};

    // Each reduced row's thresholds, laid out like the grey rows in memory, for the page rows it
    // covers; pixels past the page (pad) get 0, which nothing is darker than.
    PixPtr ink(pixCreateNoInit(w, h, 1));
    if (!ink) return nullptr;
    pixCopyResolution(ink.get(), grey);
    static const MaskOrder order;
    const int32_t words = pixGetWpl(ink.get());
    const size_t span = size_t(words) * kGroup;  // bytes of a group-aligned row
    const size_t grey_bytes = size_t(pixGetWpl(grey)) * 4;
    std::vector<uint8_t> expanded(span, 0);
    uint8_t tail_grey[kGroup];
    int32_t expanded_row = -1;
    for (int32_t y = 0; y < h; ++y) {
        const int32_t i = std::min(y / kReduction, rh - 1);
        if (i != expanded_row) {
            const uint8_t* t = thresholds.data() + size_t(i) * size_t(rw);
            expand_row(t, rw, w, expanded.data());
            expanded_row = i;
        }
        const uint8_t* g = grey_row(grey, y);
        l_uint32* line = pixGetData(ink.get()) + size_t(y) * size_t(words);
        for (int32_t m = 0; m < words; ++m) {
            const size_t at = size_t(m) * kGroup;
            const uint8_t* group = g + at;
            if (at + kGroup > grey_bytes) {  // the last group runs past the grey row
                std::memset(tail_grey, 0, sizeof tail_grey);
                std::memcpy(tail_grey, g + at, grey_bytes - at);
                group = tail_grey;
            }
            line[m] = ink_word(group, expanded.data() + at, order);
        }
    }
    return ink;
}

}  // namespace blockseg::host
