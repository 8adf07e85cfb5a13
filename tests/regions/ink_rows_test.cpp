// ink_rows_test.cpp - the word-at-a-time ink questions of InkRows against a pixel-by-pixel reading
// of the same page, on random pages whose width is no multiple of 32 and whose pad bits are set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "input/pix_ptr.h"
#include "regions/ink_rows.h"

namespace blockseg::host {
namespace {

constexpr int32_t kHeight = 240;  // rows
constexpr int32_t kMarkRows = 3;  // inked pixels a column needs in a band
constexpr int32_t kQueries = 3000;

// NaivePage: the same questions answered one pixel at a time.
struct NaivePage {
    PIX* pix;
    int32_t width;  // pixels of a row
    bool at(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width || y >= kHeight) return false;
        l_uint32 v = 0;
        pixGetPixel(pix, x, y, &v);
        return v != 0;
    }
    int32_t row(int32_t y, int32_t left, int32_t right) const {
        int32_t n = 0;
        for (int32_t x = left; x <= right; ++x) n += at(x, y) ? 1 : 0;
        return n;
    }
    // column: the rule of a band's column, sampled as a tall band is.
    bool column(int32_t x, int32_t y0, int32_t y1, int32_t mark) const {
        y0 = std::max(y0, 0);
        y1 = std::min(y1, kHeight - 1);
        const int32_t rows = y1 - y0 + 1;
        if (mark <= 1) {
            for (int32_t y = y0; y <= y1; ++y)
                if (at(x, y)) return true;
            return false;
        }
        if (rows < mark) return false;
        const int32_t step = std::max(1, rows / 64);
        const int32_t need = std::max(1, (mark + step - 1) / step);
        int32_t n = 0;
        for (int32_t y = y0; y <= y1; y += step) n += at(x, y) ? 1 : 0;
        return n >= need;
    }
    int32_t band_mark(int32_t y0, int32_t y1) const {
        return std::max(kMarkRows, (std::min(y1, kHeight - 1) - std::max(y0, 0) + 1) / InkRows::kRowsPerSpeckPixel);
    }
};

// The page's width: ten words and part of one (rows of whole pairs of words), or nine words and
// part of one (rows ending in a single word).
class InkRowsTest : public ::testing::TestWithParam<int32_t> {
protected:
    InkRowsTest() : width(GetParam()), pix_(pixCreate(width, kHeight, 1)) {
        std::mt19937 random(7);
        // Rows of sparse specks, dense bars and blank rows, so that every count and run is met.
        for (int32_t y = 0; y < kHeight; ++y) {
            const int32_t kind = (y / 16) % 4;
            if (kind == 3) continue;
            const uint32_t per_mille = kind == 0 ? 20 : kind == 1 ? 300 : 900;
            for (int32_t x = 0; x < width; ++x)
                if (random() % 1000 < per_mille) pixSetPixel(pix_.get(), x, y, 1);
        }
        pixSetPadBits(pix_.get(), 1);
    }
    const int32_t width;
    PixPtr pix_;
};

TEST_P(InkRowsTest, AnswersAsThePixelsDo) {
    const InkRows ink(pix_.get(), kMarkRows);
    const NaivePage naive{pix_.get(), width};
    std::mt19937 random(11);
    auto pick = [&](int32_t lo, int32_t hi) { return lo + int32_t(random() % uint32_t(hi - lo + 1)); };
    for (int32_t q = 0; q < kQueries; ++q) {
        const int32_t left = pick(-40, width + 10);
        const int32_t right = left + pick(-2, q % 3 == 0 ? 8 : width);
        const int32_t top = pick(-20, kHeight + 5);
        const int32_t bottom = top + pick(-2, q % 2 == 0 ? 12 : kHeight);
        SCOPED_TRACE(::testing::Message() << "box " << left << "," << top << "," << right << "," << bottom);
        const int32_t x0 = std::max(left, 0);
        const int32_t x1 = std::min(right, width - 1);
        const int32_t y0 = std::max(top, 0);
        const int32_t y1 = std::min(bottom, kHeight - 1);

        const int32_t row_ink = top >= 0 && top < kHeight && x0 <= x1 ? naive.row(top, x0, x1) : 0;
        EXPECT_EQ(ink.any(top, left, right), row_ink > 0);
        EXPECT_EQ(ink.row_holds_ink(top, left, right), row_ink >= kMarkRows);

        if (q % 10 == 0 && bottom >= top) {
            // Asked twice: the second answer is the kept one.
            for (int32_t ask = 0; ask < 2; ++ask) {
                std::vector<int32_t> rows(size_t(bottom - top + 1), -1);
                ink.rows_pixels(top, bottom, left, right, rows.data());
                for (int32_t y = top; y <= bottom; ++y)
                    EXPECT_EQ(rows[size_t(y - top)], y >= 0 && y < kHeight && x0 <= x1 ? naive.row(y, x0, x1) : 0)
                        << "row " << y << ", asked " << ask + 1 << " times";
            }
        }

        int64_t total = 0;
        for (int32_t y = y0; y <= y1 && x0 <= x1; ++y) total += naive.row(y, x0, x1);
        EXPECT_EQ(ink.count(left, top, right, bottom), total);

        if (x0 > x1 || y0 > y1) continue;
        const int32_t mark = naive.band_mark(top, bottom);
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t x = x0; x <= x1; ++x)
            if (naive.column(x, top, bottom, mark)) {
                if (first < 0) first = x;
                last = x;
            }
        int32_t got_first = -1;
        int32_t got_last = -1;
        EXPECT_EQ(ink.inked_columns(left, top, right, bottom, &got_first, &got_last), first >= 0);
        if (first >= 0) {
            EXPECT_EQ(got_first, first);
            EXPECT_EQ(got_last, last);
        }

        int32_t longest = 0;
        for (int32_t x = left, run = 0; x <= right; ++x) {
            run = x >= 0 && x < width && naive.column(x, top, bottom, mark) ? 0 : run + 1;
            longest = std::max(longest, run);
        }
        EXPECT_EQ(ink.longest_blank_columns(left, top, right, bottom), longest);

        for (const int32_t wide_mark : {1, mark}) {
            int32_t widest = 0;
            int32_t start = -1;
            for (int32_t x = x0, ink_at = -1; x <= x1; ++x) {
                if (!naive.column(x, top, bottom, wide_mark)) continue;
                if (ink_at >= 0 && x - ink_at - 1 > widest) {
                    widest = x - ink_at - 1;
                    start = ink_at + 1;
                }
                ink_at = x;
            }
            int32_t got_start = -1;
            EXPECT_EQ(ink.widest_blank_columns(left, top, right, bottom, wide_mark, &got_start), widest);
            if (widest > 0) {
                EXPECT_EQ(got_start, start);
            }
        }

        const int32_t space = pick(0, 12);
        for (const int32_t step : {1, -1}) {
            const int32_t from = step > 0 ? left : right;
            const int32_t limit = step > 0 ? right : left;
            int32_t reached = from - step;
            for (int32_t x = from, blank = 0; step > 0 ? x <= limit : x >= limit; x += step) {
                if (x < 0 || x >= width) break;
                if (naive.column(x, top, bottom, mark)) {
                    reached = x;
                    blank = 0;
                } else if (++blank > space) {
                    break;
                }
            }
            EXPECT_EQ(ink.reach(top, bottom, from, step, limit, space), reached);

            int32_t inked = limit + step;
            for (int32_t x = from; step > 0 ? x <= limit : x >= limit; x += step)
                if (x >= 0 && x < width && naive.column(x, top, bottom, 1)) {
                    inked = x;
                    break;
                }
            EXPECT_EQ(ink.first_inked_column(top, bottom, from, step, limit), inked);
        }
    }
}

TEST_P(InkRowsTest, KeptCountsOfOneSpanOfColumnsAnswerAsThePixelsDo) {
    // Bands of the same columns asked in an order that finds the kept rows new, within, below,
    // above, apart from them (a hole between), across the hole, and past the page.
    const InkRows ink(pix_.get(), kMarkRows);
    const NaivePage naive{pix_.get(), width};
    const struct {
        int32_t top, bottom;
    } bands[] = {{60, 90}, {70, 80}, {85, 130}, {20, 65}, {200, 230}, {10, 235}, {-5, 250}, {100, 100}};
    for (const auto& columns : {std::pair{37, width - 20}, std::pair{-10, 40}}) {
        for (const auto& band : bands) {
            SCOPED_TRACE(::testing::Message() << "columns " << columns.first << ".." << columns.second << ", rows "
                                              << band.top << ".." << band.bottom);
            std::vector<int32_t> rows(size_t(band.bottom - band.top + 1), -1);
            ink.rows_pixels(band.top, band.bottom, columns.first, columns.second, rows.data());
            const int32_t x0 = std::max(columns.first, 0);
            const int32_t x1 = std::min(columns.second, width - 1);
            for (int32_t y = band.top; y <= band.bottom; ++y)
                EXPECT_EQ(rows[size_t(y - band.top)], y >= 0 && y < kHeight ? naive.row(y, x0, x1) : 0) << "row " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, InkRowsTest, ::testing::Values(301, 280));

TEST(InkRows, ASpeckLeavesTheColumnsOfATallBandBlank) {
    // A 3 x 3 speck in a band of 240 rows (a column needs 4 inked pixels there) between two
    // columns of ink.
    PixPtr pix(pixCreate(100, kHeight, 1));
    for (int32_t y = 0; y < kHeight; ++y) {
        pixSetPixel(pix.get(), 10, y, 1);
        pixSetPixel(pix.get(), 90, y, 1);
    }
    for (int32_t y = 120; y < 123; ++y)
        for (int32_t x = 50; x < 53; ++x) pixSetPixel(pix.get(), x, y, 1);
    const InkRows ink(pix.get(), kMarkRows);
    int32_t start = 0;
    EXPECT_EQ(ink.widest_blank_columns(0, 0, 99, kHeight - 1, 4, &start), 79);
    EXPECT_EQ(ink.longest_blank_columns(11, 0, 89, kHeight - 1), 79);
}

TEST(InkRows, AColumnHoldsInkWithTheMarkOfPixelsAndNotFewer) {
    // Columns 5, 10, 20 and 40 of a short band hold 4, 5, 6 and 7 inked pixels; with a mark of 5, 6
    // or 7 the first inked column moves right, the last stays.
    PixPtr pix(pixCreate(64, 40, 1));
    const struct {
        int32_t x, pixels;
    } columns[] = {{5, 4}, {10, 5}, {20, 6}, {40, 7}};
    for (const auto& column : columns)
        for (int32_t y = 0; y < column.pixels; ++y) pixSetPixel(pix.get(), column.x, 3 * y, 1);
    for (const auto& [mark, first] : {std::pair{5, 10}, std::pair{6, 20}, std::pair{7, 40}}) {
        const InkRows ink(pix.get(), mark);
        int32_t got_first = -1;
        int32_t got_last = -1;
        EXPECT_TRUE(ink.inked_columns(0, 0, 63, 39, &got_first, &got_last)) << "mark " << mark;
        EXPECT_EQ(got_first, first) << "mark " << mark;
        EXPECT_EQ(got_last, 40) << "mark " << mark;
        EXPECT_EQ(ink.reach(0, 39, 0, 1, 63, 64), 40) << "mark " << mark;
    }
}

TEST(InkRows, PageWithoutInk) {
    const InkRows none(nullptr, kMarkRows);
    EXPECT_FALSE(none.any(0, 0, 10));
    EXPECT_EQ(none.count(0, 0, 10, 10), 0);
    int32_t first = 0;
    int32_t last = 0;
    EXPECT_FALSE(none.inked_columns(0, 0, 10, 10, &first, &last));
}

}  // namespace
}  // namespace blockseg::host
