// square_pixels.cpp - vertical resampling of a page and of its rectangles.
#include "preprocess/square_pixels.h"

#include <algorithm>
#include <cmath>

namespace blockseg::host {

namespace {

// scale_first: the first row, on a page `to` rows tall, of the span that row y of a page `from`
// rows tall stands for (floor(y * to / from)), clamped to the page.
int32_t scale_first(int32_t y, int32_t from, int32_t to) {
    return int32_t(std::clamp<int64_t>(int64_t(y) * to / from, 0, to - 1));
}

// scale_last: the last row of that span (ceil((y + 1) * to / from) - 1), clamped to the page.
int32_t scale_last(int32_t y, int32_t from, int32_t to) {
    return int32_t(std::clamp<int64_t>(((int64_t(y) + 1) * to + from - 1) / from - 1, 0, to - 1));
}

Rect scale_rows(const Rect& r, int32_t from, int32_t to) {
    Rect out = r;
    out.top = scale_first(r.top, from, to);
    out.bottom = std::max(out.top, scale_last(r.bottom, from, to));
    return out;
}

}  // namespace

bool needs_square_pixels(int32_t x_dpi, int32_t y_dpi) { return x_dpi > 0 && y_dpi > 0 && x_dpi != y_dpi; }

PixPtr square_pixels(PIX* page, int32_t x_dpi, int32_t y_dpi, int64_t max_height) {
    const int32_t h = pixGetHeight(page);
    const double height = std::max(1.0, std::round(double(h) * x_dpi / y_dpi));
    if (height > double(max_height) || height > double(INT32_MAX)) return nullptr;
    const auto scale = static_cast<l_float32>(height / h);
    PixPtr square(pixGetDepth(page) == 1 ? pixScaleBySampling(page, 1.0f, scale) : pixScale(page, 1.0f, scale));
    if (!square) return nullptr;
    pixSetResolution(square.get(), x_dpi, x_dpi);
    if (pixGetDepth(square.get()) == 1) pixSetPadBits(square.get(), 0);
    return square;
}

Rect rows_to_page(const Rect& r, int32_t square_height, int32_t page_height) {
    return scale_rows(r, square_height, page_height);
}

Rect rows_to_square(const Rect& r, int32_t page_height, int32_t square_height) {
    return scale_rows(r, page_height, square_height);
}

}  // namespace blockseg::host
