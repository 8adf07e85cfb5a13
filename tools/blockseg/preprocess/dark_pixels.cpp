// dark_pixels.cpp - counting dark pixels of a rectangle row by row, stopped once the answer is known.
#include "preprocess/dark_pixels.h"

#include <bit>

namespace blockseg::host {

namespace {

constexpr int32_t kWordPixels = 32;  // pixels of a 1-bit page in one 32-bit word of a row

// ink_in_row: the set pixels of columns x .. x + w - 1 of one row of a 1-bit page (Leptonica's
// order: the leftmost pixel of a word is its most significant bit).
int64_t ink_in_row(const l_uint32* line, int32_t x, int32_t w) {
    int64_t count = 0;
    const int32_t end = x + w;
    for (int32_t word = x / kWordPixels; word * kWordPixels < end; ++word) {
        const int32_t base = word * kWordPixels;
        const int32_t lo = std::max(x, base), hi = std::min(end, base + kWordPixels);
        const int32_t bits = hi - lo;
        const uint32_t mask = bits == kWordPixels ? ~0u : ((1u << bits) - 1u) << (base + kWordPixels - hi);
        count += std::popcount(uint32_t(line[word]) & mask);
    }
    return count;
}

// dark_in_row: the grey pixels of columns x .. x + w - 1 of one row darker than `dark_below`.
int64_t dark_in_row(const l_uint32* line, int32_t x, int32_t w, int32_t dark_below) {
    int64_t count = 0;
    for (int32_t col = x; col < x + w; ++col) count += int32_t(GET_DATA_BYTE(line, col)) < dark_below;
    return count;
}

}  // namespace

bool dark_pixels_reach(PIX* page, int32_t x, int32_t y, int32_t w, int32_t h, int64_t needed, int32_t dark_below) {
    if (needed <= 0) return true;
    if (w <= 0 || h <= 0) return false;
    const bool binary = pixGetDepth(page) == 1;
    const l_int32 wpl = pixGetWpl(page);
    const l_uint32* data = pixGetData(page);
    int64_t dark = 0;
    for (int32_t row = y; row < y + h; ++row) {
        if (dark + int64_t(y + h - row) * w < needed) return false;  // even all dark would not do
        const l_uint32* line = data + int64_t(row) * wpl;
        dark += binary ? ink_in_row(line, x, w) : dark_in_row(line, x, w, dark_below);
        if (dark >= needed) return true;
    }
    return false;
}

}  // namespace blockseg::host
