// pathological_pages_test.cpp - pages no scanner should produce, and pages that push the bounds of
// the block table: every one gives a defined result inside the page.
//
//   UniformAndPatternedPages        all white, all black, checkerboards, one-pixel lines and dots
//   RandomNoiseAtSeveralDensities   noise from almost white to almost black, twice alike
//   MoreThanTenThousandBlocks       a grid of marks that would need more blocks than the table
//   holds
#include <gtest/gtest.h>

#include <functional>

#include "support/host_call.h"

namespace blockseg::reliability {
namespace {

using testing::PackedPage;

struct PageCase {
    const char* name;
    int32_t width, height, dpi;
    std::function<void(PackedPage&)> paint;
    int32_t expected_blocks;  // -1: any number
};

void checkerboard(PackedPage& p, int32_t cell) {
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
            if (((x / cell) + (y / cell)) % 2 == 0) p.set(x, y);
}

void every_nth_row(PackedPage& p, int32_t n) {
    for (int32_t y = 0; y < p.height; y += n) p.fill(0, y, p.width - 1, y);
}

void every_nth_column(PackedPage& p, int32_t n) {
    for (int32_t x = 0; x < p.width; x += n) p.fill(x, 0, x, p.height - 1);
}

TEST(PathologicalPages, UniformAndPatternedPages) {
    const std::vector<PageCase> cases = {
        {"all white", 850, 1100, 100, [](PackedPage&) {}, 0},
        {"all white 300 dpi", 2480, 3508, 300, [](PackedPage&) {}, 0},
        {"all black", 848, 1100, 100,
         [](PackedPage& p) { p.fill(0, 0, p.width - 1, p.height - 1); }, 1},
        {"all black 150 dpi", 1240, 1754, 150,
         [](PackedPage& p) { p.fill(0, 0, p.width - 1, p.height - 1); }, 1},
        {"checkerboard 1 px", 800, 1000, 100, [](PackedPage& p) { checkerboard(p, 1); }, -1},
        {"checkerboard 1 px at 300 dpi", 1200, 1500, 300, [](PackedPage& p) { checkerboard(p, 1); },
         -1},
        {"checkerboard 3 px at 300 dpi", 1200, 1500, 300, [](PackedPage& p) { checkerboard(p, 3); },
         -1},
        {"checkerboard 8 px", 800, 1000, 100, [](PackedPage& p) { checkerboard(p, 8); }, -1},
        {"checkerboard 40 px", 800, 1000, 100, [](PackedPage& p) { checkerboard(p, 40); }, -1},
        {"one-pixel rows, every 2nd", 800, 1000, 100, [](PackedPage& p) { every_nth_row(p, 2); },
         -1},
        {"one-pixel rows, every 7th", 800, 1000, 100, [](PackedPage& p) { every_nth_row(p, 7); },
         -1},
        {"one-pixel rows at 300 dpi", 1200, 1500, 300, [](PackedPage& p) { every_nth_row(p, 3); },
         -1},
        {"one-pixel columns, every 2nd", 800, 1000, 100,
         [](PackedPage& p) { every_nth_column(p, 2); }, -1},
        {"one-pixel columns, every 9th", 800, 1000, 100,
         [](PackedPage& p) { every_nth_column(p, 9); }, -1},
        {"one-pixel grid", 800, 1000, 100,
         [](PackedPage& p) {
             every_nth_row(p, 20);
             every_nth_column(p, 20);
         },
         -1},
        {"one row across the page", 800, 1000, 100, [](PackedPage& p) { p.fill(0, 500, 799, 500); },
         0},
        {"one column down the page", 800, 1000, 100,
         [](PackedPage& p) { p.fill(400, 0, 400, 999); }, 0},
        {"a frame one pixel wide", 800, 1000, 100,
         [](PackedPage& p) {
             p.fill(0, 0, 799, 0);
             p.fill(0, 999, 799, 999);
             p.fill(0, 0, 0, 999);
             p.fill(799, 0, 799, 999);
         },
         -1},
        {"one pixel", 800, 1000, 100, [](PackedPage& p) { p.set(400, 500); }, 0},
        {"a diagonal", 800, 1000, 100,
         [](PackedPage& p) {
             for (int32_t y = 0; y < 1000; ++y) p.set(y * 799 / 999, y);
         },
         -1},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        PackedPage page(c.width, c.height);
        c.paint(page);
        const HostCall call = call_checked(page, c.dpi);
        EXPECT_EQ(call.rc, BLOCKSEG_OK);
        EXPECT_EQ(call.broken, "");
        if (c.expected_blocks >= 0) {
            EXPECT_EQ(int32_t(call.blocks.size()), c.expected_blocks);
        }
    }
}

TEST(PathologicalPages, RandomNoiseAtSeveralDensities) {
    for (uint32_t density : {1u, 8u, 32u, 64u, 128u, 192u, 250u, 256u}) {
        SCOPED_TRACE(density);
        const PackedPage page = noise_page(816, 1056, density, density * 7919u);
        const HostCall first = call_checked(page, 100);
        EXPECT_EQ(first.rc, BLOCKSEG_OK);
        EXPECT_EQ(first.broken, "");
        // The same page gives the same blocks, also on the image kept from the call before.
        const HostCall again = call_checked(page, 100);
        EXPECT_EQ(again.blocks, first.blocks);
        const HostCall reused = call_checked(page, 100, nullptr, 1);
        EXPECT_EQ(reused.broken, "");
        EXPECT_EQ(reused.blocks, first.blocks);
    }
}

// A grid of solid bars, 64 by 12 pixels with 7 white pixels between them: wide enough for gaps to
// be searched in wide mode in every column of bars, so that each bar is cut out as a block of its
// own: 112 x 100 bars, more than the table's 10000 blocks.
TEST(PathologicalPages, MoreThanTenThousandBlocks) {
    constexpr int32_t kBarWidth = 64, kBarHeight = 12, kGap = 7, kColumns = 112, kRows = 100;
    constexpr int32_t kMargin = 16;
    PackedPage page(2 * kMargin + kColumns * (kBarWidth + kGap),
                    2 * kMargin + kRows * (kBarHeight + kGap));
    for (int32_t r = 0; r < kRows; ++r)
        for (int32_t c = 0; c < kColumns; ++c) {
            const int32_t x = kMargin + c * (kBarWidth + kGap),
                          y = kMargin + r * (kBarHeight + kGap);
            page.fill(x, y, x + kBarWidth - 1, y + kBarHeight - 1);
        }
    const HostCall call = call_checked(page, 100);
    ASSERT_EQ(call.rc, BLOCKSEG_OK);
    EXPECT_EQ(call.broken, "");
    // The table fills: almost 10000 bars come back one by one, the rest as larger blocks.
    EXPECT_GT(call.blocks.size(), 9900u);
    EXPECT_LE(call.blocks.size(), size_t(kResultRoom));
}

}  // namespace
}  // namespace blockseg::reliability
