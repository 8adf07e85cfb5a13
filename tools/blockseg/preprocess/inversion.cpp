// inversion.cpp - shares of dark pixels over the page and its margin bands, read only as far as needed.
#include "preprocess/inversion.h"

#include <algorithm>
#include <array>

#include "preprocess/dark_pixels.h"

namespace blockseg::host {

namespace {

// Margin band: this fraction of the page's width (or height) at each side.
constexpr int32_t kMarginBandDivisor = 20;  // 1/20 = 5 %

// dark_at_least: whether at least `share` of the rectangle x, y, w, h (inside the page) is dark.
bool dark_at_least(PIX* page, int32_t x, int32_t y, int32_t w, int32_t h, double share) {
    if (w <= 0 || h <= 0) return false;
    const double area = double(w) * double(h);
    const int64_t needed =
        least_count(int64_t(w) * h, share, [&](int64_t dark) { return double(dark) / area >= share; });
    return needed <= int64_t(w) * h && dark_pixels_reach(page, x, y, w, h, needed, kDarkGreyLevel);
}

}  // namespace

bool looks_inverted(PIX* page) {
    const int32_t depth = pixGetDepth(page);
    if (depth != 1 && depth != 8) return false;
    const int32_t w = pixGetWidth(page), h = pixGetHeight(page);
    const int32_t bx = std::max(1, w / kMarginBandDivisor), by = std::max(1, h / kMarginBandDivisor);
    // The bands first, and only until the answer is known: a page with light margins is settled
    // after a few rows of two bands.
    constexpr int32_t kBands = 4;
    int32_t dark_bands = 0, light_bands = 0;
    for (const auto& [x, y, bw, bh] : {std::array{0, 0, w, by}, std::array{0, h - by, w, by}, std::array{0, 0, bx, h},
                                       std::array{w - bx, 0, bx, h}}) {
        if (dark_at_least(page, x, y, bw, bh, kInvertedMinDarkMargin))
            ++dark_bands;
        else if (++light_bands > kBands - kInvertedMinDarkBands)
            return false;
    }
    return dark_bands >= kInvertedMinDarkBands &&
           dark_at_least(page, w / 4, h / 4, w - w / 2, h - h / 2, kInvertedMinDark);
}

bool invert_page(PIX* page) {
    if (pixInvert(page, page) == nullptr) return false;
    if (pixGetDepth(page) == 1) pixSetPadBits(page, 0);
    return true;
}

}  // namespace blockseg::host
