// pix_rows.cpp - rows of bytes into Leptonica's words.
#include "input/pix_rows.h"

#include <bit>
#include <cstring>

namespace blockseg::host {

namespace {

constexpr int32_t kWordBits = 32;
constexpr size_t kWordBytes = 4;

// word_of: four bytes of a row as one of Leptonica's words.
uint32_t word_of(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, kWordBytes);
    if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap32(w);
    return w;
}

}  // namespace

void store_pix_row(const uint8_t* src, size_t n, int64_t bits, bool invert, PIX* pix, int32_t y) {
    const int32_t wpl = pixGetWpl(pix);
    l_uint32* line = pixGetData(pix) + size_t(y) * size_t(wpl);
    const uint32_t flip = invert ? ~0u : 0u;
    const size_t whole = n / kWordBytes;
    for (size_t i = 0; i < whole; ++i) line[i] = word_of(src + i * kWordBytes) ^ flip;
    size_t at = whole;
    if (n % kWordBytes != 0) {
        uint8_t tail[kWordBytes] = {};
        std::memcpy(tail, src + whole * kWordBytes, n % kWordBytes);
        line[at++] = word_of(tail) ^ flip;
    }
    for (; at < size_t(wpl); ++at) line[at] = 0;
    const int32_t used = int32_t(bits % kWordBits);
    if (used != 0) line[bits / kWordBits] &= ~0u << (kWordBits - used);
}

}  // namespace blockseg::host
