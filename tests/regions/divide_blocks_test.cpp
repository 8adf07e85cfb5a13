// divide_blocks_test.cpp - a rectangle's blank strips told from a few of its rows, against the widest
// blank strip counted through all of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "input/pix_ptr.h"
#include "regions/divide_blocks.h"
#include "regions/ink_rows.h"

namespace blockseg::host {
namespace {

constexpr int32_t kWidth = 300;   // pixels of a row: no multiple of 32
constexpr int32_t kHeight = 120;  // rows
constexpr int32_t kMarkRows = 3;  // inked pixels a column needs in a band (not in the strips' count)

PixPtr page_of(const std::vector<Rect>& ink) {
    PixPtr pix(pixCreate(kWidth, kHeight, 1));
    for (const Rect& r : ink) pixRasterop(pix.get(), r.left, r.top, width(r), height(r), PIX_SET, nullptr, 0, 0);
    return pix;
}

TEST(NoBlankAsWide, TheRowsLookedAtSettleOnlyWhatTheirInkCovers) {
    // A block of a first line (rows 10..20) above two columns (rows 30..100) with a gutter at
    // 121..159; its middle rows are looked at, for a strip of 30 columns.
    constexpr Rect kBox{10, 10, 280, 100};
    constexpr int32_t kWide = 30;
    const Rect left_column{10, 30, 120, 100};
    const Rect right_column{160, 30, 280, 100};
    struct Case {
        const char* what;
        std::vector<Rect> ink;
        bool shown;
    };
    const Case cases[] = {
        {"a first line across the gutter", {{10, 10, 280, 20}, left_column, right_column}, true},
        {"a gutter beyond a first line that ends short", {{10, 10, 120, 20}, left_column, right_column}, false},
        {"a gutter before an indented first line", {{170, 10, 280, 20}, left_column, right_column}, false},
        {"a first line ending short over one column", {{10, 10, 200, 20}, {10, 30, 280, 100}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixPtr pix = page_of(c.ink);
        const InkRows ink(pix.get(), kMarkRows);
        int32_t start = 0;
        const bool gap = ink.widest_blank_columns(kBox.left, kBox.top, kBox.right, kBox.bottom, 1, &start) >= kWide;
        EXPECT_EQ(no_blank_as_wide(ink, kBox, 13, 17, kWide), c.shown);
        EXPECT_NE(c.shown, gap);
    }
}

TEST(NoBlankAsWide, NeverShowsWhatAllTheRowsDeny) {
    // Random words and specks on random lines; whatever rows and width are asked about, a box shown
    // to hold no wide blank holds none when every row is counted.
    std::mt19937 random(5);
    auto pick = [&](int32_t lo, int32_t hi) { return lo + int32_t(random() % uint32_t(hi - lo + 1)); };
    int32_t shown = 0;
    for (int32_t p = 0; p < 40; ++p) {
        std::vector<Rect> ink;
        for (int32_t y = pick(0, 10); y < kHeight - 12; y += pick(12, 30))
            for (int32_t x = pick(0, 60); x < kWidth - 10; x += pick(8, p % 2 == 0 ? 50 : 90))
                ink.push_back(Rect{x, y, x + pick(2, 30), y + pick(1, 10)});
        for (int32_t s = 0; s < 20; ++s) {
            const int32_t x = pick(0, kWidth - 1);
            const int32_t y = pick(0, kHeight - 1);
            ink.push_back(Rect{x, y, x, y});
        }
        const PixPtr pix = page_of(ink);
        const InkRows ink_rows(pix.get(), kMarkRows);
        for (int32_t q = 0; q < 50; ++q) {
            const int32_t left = pick(0, kWidth - 40);
            const int32_t top = pick(0, kHeight - 20);
            const Rect box{left, top, pick(left + 20, kWidth - 1), pick(top + 10, kHeight - 1)};
            const int32_t rows_top = pick(box.top, box.bottom);
            const int32_t rows_bottom = pick(rows_top, std::min(box.bottom, rows_top + 12));
            const int32_t wide = pick(1, 60);
            int32_t start = 0;
            const int32_t widest = ink_rows.widest_blank_columns(box.left, box.top, box.right, box.bottom, 1, &start);
            if (!no_blank_as_wide(ink_rows, box, rows_top, rows_bottom, wide)) continue;
            ++shown;
            EXPECT_LT(widest, wide) << "box " << box.left << "," << box.top << "," << box.right << "," << box.bottom
                                    << " rows " << rows_top << ".." << rows_bottom << " wide " << wide;
        }
    }
    EXPECT_GT(shown, 0);  // the question was settled from the few rows often enough to be tried
}

}  // namespace
}  // namespace blockseg::host
