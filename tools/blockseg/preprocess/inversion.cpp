// inversion.cpp - shares of dark pixels over the page and its margin bands.
#include "preprocess/inversion.h"

#include <algorithm>
#include <array>

namespace blockseg::host {

namespace {

// Margin band: this fraction of the page's width (or height) at each side.
constexpr int32_t kMarginBandDivisor = 20;  // 1/20 = 5 %

// dark_share: the share of dark pixels of the rectangle x, y, w, h (inside the page).
double dark_share(PIX* page, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w <= 0 || h <= 0) return 0.0;
    int64_t dark = 0;
    if (pixGetDepth(page) == 1) {
        BOX* box = boxCreate(x, y, w, h);
        l_int32 count = 0;
        pixCountPixelsInRect(page, box, &count, nullptr);
        boxDestroy(&box);
        dark = count;
    } else {
        const l_int32 wpl = pixGetWpl(page);
        const l_uint32* data = pixGetData(page);
        for (int32_t row = y; row < y + h; ++row) {
            const l_uint32* line = data + int64_t(row) * wpl;
            for (int32_t col = x; col < x + w; ++col) dark += GET_DATA_BYTE(line, col) < kDarkGreyLevel;
        }
    }
    return double(dark) / (double(w) * double(h));
}

}  // namespace

bool looks_inverted(PIX* page) {
    const int32_t depth = pixGetDepth(page);
    if (depth != 1 && depth != 8) return false;
    const int32_t w = pixGetWidth(page), h = pixGetHeight(page);
    const int32_t bx = std::max(1, w / kMarginBandDivisor), by = std::max(1, h / kMarginBandDivisor);
    // The bands first: a page with light margins is settled after a few rows.
    int32_t dark_bands = 0;
    for (const auto& [x, y, bw, bh] : {std::array{0, 0, w, by}, std::array{0, h - by, w, by}, std::array{0, 0, bx, h},
                                       std::array{w - bx, 0, bx, h}})
        dark_bands += dark_share(page, x, y, bw, bh) >= kInvertedMinDarkMargin;
    return dark_bands >= kInvertedMinDarkBands && dark_share(page, w / 4, h / 4, w - w / 2, h - h / 2) >= kInvertedMinDark;
}

bool invert_page(PIX* page) {
    if (pixInvert(page, page) == nullptr) return false;
    if (pixGetDepth(page) == 1) pixSetPadBits(page, 0);
    return true;
}

}  // namespace blockseg::host
