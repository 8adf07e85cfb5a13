// source_page.cpp - painting the source page of a fuzz call.
#include "source_page.h"

#include <algorithm>

namespace blockseg::fuzz {

namespace {

// The page being painted: pixel access through the row pointers, so shared rows stay shared.
struct Canvas {
    std::vector<uint8_t*> rows;
    int32_t width;
    int32_t height;

    void put(int32_t x, int32_t y, bool ink) {
        uint8_t& byte = rows[size_t(y)][x >> 3];
        const auto mask = static_cast<uint8_t>(0x80u >> (x & 7));
        byte = ink ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }
    // fill: paints the rectangle from (left, top), w by h pixels, clipped to the page.
    void fill(int64_t left, int64_t top, int64_t w, int64_t h, bool ink) {
        const int64_t x1 = std::min<int64_t>(left + w, width),
                      y1 = std::min<int64_t>(top + h, height);
        for (int64_t y = std::max<int64_t>(top, 0); y < y1; ++y)
            for (int64_t x = std::max<int64_t>(left, 0); x < x1; ++x)
                put(int32_t(x), int32_t(y), ink);
    }
};

// Xorshift generator for the noise pages: the same seed gives the same page.
uint32_t next_random(uint32_t* state) {
    uint32_t x = *state != 0 ? *state : 0x9E3779B9u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    *state = x;
    return x;
}

void paint_text(const TextLayout& t, Canvas& c) {
    const int32_t columns = 1 + t.columns % 4;
    const int32_t usable = c.width - 2 * t.margin - (columns - 1) * t.column_gap;
    if (usable < columns) return;
    const int32_t column_width = usable / columns;
    const int32_t line_height = 1 + t.line_height, word_width = 1 + t.word_width;
    for (int32_t k = 0; k < columns; ++k) {
        const int32_t x0 = t.margin + k * (column_width + t.column_gap);
        const int32_t x_end = x0 + column_width;
        for (int32_t y = t.margin; y + line_height <= c.height - t.margin;
             y += line_height + t.line_gap) {
            for (int32_t x = x0; x < x_end; x += word_width + t.word_gap)
                c.fill(x, y, std::min(word_width, x_end - x), line_height, true);
        }
    }
}

}  // namespace

void paint_page(const PagePlan& plan, int32_t width, int32_t height, SourcePage* page) {
    const size_t row_bytes = (size_t(width) + 7) / 8;
    const size_t buffers = plan.row_period == 0 ? size_t(height) : size_t(plan.row_period);
    page->buffers.assign(std::min(buffers, size_t(height)), std::vector<uint8_t>(row_bytes, 0));
    Canvas canvas{{}, width, height};
    for (int32_t y = 0; y < height; ++y)
        canvas.rows.push_back(page->buffers[size_t(y) % page->buffers.size()].data());

    switch (plan.fill) {
        case Fill::kBlack:
            for (auto& b : page->buffers) std::fill(b.begin(), b.end(), uint8_t{0xFF});
            break;
        case Fill::kRawBytes:
            if (!plan.raw.empty()) {
                size_t k = 0;
                for (auto& b : page->buffers)
                    for (uint8_t& byte : b) byte = plan.raw[k++ % plan.raw.size()];
            }
            break;
        case Fill::kNoise: {
            uint32_t state = plan.seed;
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    if ((next_random(&state) & 0xFF) < plan.density) canvas.put(x, y, true);
            break;
        }
        case Fill::kRectangles:
            for (const PaintedRect& r : plan.rects)
                canvas.fill(r.x % (width + 1), r.y % (height + 1), r.w, r.h, !r.erase);
            break;
        case Fill::kText:
            paint_text(plan.text, canvas);
            break;
        default:
            break;
    }

    // The bits behind the last pixel of a row: ink or white as asked, whatever the fill left there.
    const int32_t tail = width % 8;
    if (tail != 0) {
        const auto tail_mask = static_cast<uint8_t>(0xFFu >> tail);
        for (auto& b : page->buffers)
            b.back() =
                plan.tail_bits ? uint8_t(b.back() | tail_mask) : uint8_t(b.back() & ~tail_mask);
    }
    page->rows.assign(canvas.rows.begin(), canvas.rows.end());
}

}  // namespace blockseg::fuzz
