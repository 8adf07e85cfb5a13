// pix_rows.cpp - rows of bytes into Leptonica's words, and 1-bit rows made ink in place.
#include "input/pix_rows.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blockseg::host {

namespace {

constexpr int32_t kWordBits = 32;
constexpr size_t kWordBytes = 4;
constexpr size_t kVectorBytes = 16;
constexpr int32_t kByteBits = 8;

// word_of: four bytes of a row as one of Leptonica's words.
uint32_t word_of(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, kWordBytes);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap32(w);
    return w;
}

#if defined(__SSE2__)
// swap_words: the bytes of each 32-bit lane of v reversed (its 16-bit halves swapped, then the bytes
// of each half).
__m128i swap_words(__m128i v) {
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xb1), 0xb1);
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}
#endif

// store_words: `words` whole words from src into line, each xor flip; sixteen bytes at a time where
// the processor has SSE2 (the bytes of each 32-bit lane reversed by swapping its 16-bit halves, then
// the bytes of each half).
void store_words(const uint8_t* src, size_t words, uint32_t flip, l_uint32* line) {
    size_t i = 0;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        const __m128i vflip = _mm_set1_epi32(static_cast<int>(flip));
        for (; i + kVectorBytes / kWordBytes <= words; i += kVectorBytes / kWordBytes) {
            const __m128i v = swap_words(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * kWordBytes)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), _mm_xor_si128(v, vflip));
        }
    }
#endif
    for (; i < words; ++i) line[i] = word_of(src + i * kWordBytes) ^ flip;
}

}  // namespace

void store_pix_row(const uint8_t* src, size_t n, int64_t bits, bool invert, PIX* pix, int32_t y) {
    const int32_t wpl = pixGetWpl(pix);
    l_uint32* line = pixGetData(pix) + size_t(y) * size_t(wpl);
    const uint32_t flip = invert ? ~0u : 0u;
    const size_t whole = n / kWordBytes;
    store_words(src, whole, flip, line);
    size_t at = whole;
    if (n % kWordBytes != 0) {
        // Byte by byte: a copy of variable length would be a call for every row.
        uint32_t last = 0;
        for (size_t k = 0; k < n % kWordBytes; ++k)
            last |= uint32_t{src[whole * kWordBytes + k]} << (kWordBits - kByteBits * int32_t(k + 1));
        line[at++] = last ^ flip;
    }
    for (; at < size_t(wpl); ++at) line[at] = 0;
    const int32_t used = int32_t(bits % kWordBits);
    if (used != 0) line[bits / kWordBits] &= ~0u << (kWordBits - used);
}

void make_ink_row(uint8_t* row, size_t n, int64_t bits, bool invert) {
    if (n == 0) return;
    if (invert) {
        size_t i = 0;
        for (; i + sizeof(uint64_t) <= n; i += sizeof(uint64_t)) {
            uint64_t v;
            std::memcpy(&v, row + i, sizeof v);
            v = ~v;
            std::memcpy(row + i, &v, sizeof v);
        }
        for (; i < n; ++i) row[i] = uint8_t(~row[i]);
    }
    const int32_t used = int32_t(bits % kByteBits);
    if (used != 0) row[bits / kByteBits] = uint8_t(row[bits / kByteBits] & (0xff << (kByteBits - used)));
}

void store_ink_row(uint8_t* row, size_t n, int64_t bits, bool invert, PIX* pix, int32_t y) {
    const int32_t wpl = pixGetWpl(pix);
    l_uint32* line = pixGetData(pix) + size_t(y) * size_t(wpl);
    const uint8_t flip = invert ? 0xff : 0;
    size_t i = 0;
#if defined(__SSE2__)
    if constexpr (std::endian::native == std::endian::little) {
        // Whole blocks before the last byte, which takes the pad bits' mask below.
        const __m128i vflip = _mm_set1_epi8(static_cast<char>(flip));
        for (; i + kVectorBytes < n; i += kVectorBytes) {
            const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)), vflip);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), v);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i / kWordBytes), swap_words(v));
        }
    }
#endif
    // Whole words before the last byte, four bytes at a time.
    for (; i + kWordBytes < n; i += kWordBytes) {
        uint32_t w;
        std::memcpy(&w, row + i, kWordBytes);
        w ^= flip * 0x01010101u;
        std::memcpy(row + i, &w, kWordBytes);
        line[i / kWordBytes] = word_of(row + i);
    }
    // The last one to four bytes, the bits past the row's pixels cleared, byte by byte (a copy of
    // a variable length would be a call for every row), then zero pad words.
    const size_t rest = n - i;
    const int32_t used = int32_t(bits % kByteBits);
    const uint8_t last_mask = used != 0 ? uint8_t(0xff << (kByteBits - used)) : uint8_t(0xff);
    uint32_t last = 0;  // the bytes as one of Leptonica's words, the first in the top bits
    for (size_t k = 0; k < rest; ++k) {
        uint8_t b = uint8_t(row[i + k] ^ flip);
        if (k + 1 == rest) b = uint8_t(b & last_mask);
        row[i + k] = b;
        last |= uint32_t{b} << (kWordBits - kByteBits * int32_t(k + 1));
    }
    size_t at = i / kWordBytes;
    line[at++] = last;
    for (; at < size_t(wpl); ++at) line[at] = 0;
}

}  // namespace blockseg::host
