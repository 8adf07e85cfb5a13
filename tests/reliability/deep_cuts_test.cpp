// deep_cuts_test.cpp - pages whose tree of cuts is a chain a thousand cuts deep, within and beyond
// the depth that the grouping pass's stack of 2048 entries holds.
//
//   DeepChainOfCutsWithinTheGroupStack   1000 nested cuts: every group closes, one entry is left
//   DeepChainOfCutsFillsTheGroupStack    1100 nested cuts: the pass stops at the full stack
//   PictureCutIntoAChainFillsTheStack    a synthetic page whose pictures become ~10000 nested cuts
#include <gtest/gtest.h>

#include "grouping/build_groups.h"
#include "support/host_call.h"

namespace blockseg::reliability {
namespace {

using testing::PackedPage;

// The staircase, in pixels of a 100-dpi page (the working image is the page itself).
constexpr int32_t kBar = 5;  // thickness of a bar: a run of five ink lines counts as ink
constexpr int32_t kGap = 7;  // white between a bar and the rest: a gap needs 6 lines in wide mode
constexpr int32_t kMargin = 24;  // white border of the page
constexpr int32_t kCore = 100;   // side of the solid square the staircase ends in
// Every cut of the chain leaves a marker and a bar's entry on the stack: 1024 cuts fill its 2048
// entries.
constexpr int32_t kCutsWithinStack = 1000;
constexpr int32_t kCutsBeyondStack = 1100;

// The page: cut i (even) is a horizontal bar across the rest of the page, whose lower part is the
// rest; cut i (odd) is a vertical bar down the rest, whose right part is the rest.  The bar is the
// first part of every cut and the rest, cut again, the last: the rest's record closes one more
// group at every level and every bar opens one, so the grouping pass pushes a marker and an entry
// per level before it can close anything.  Row gaps only ever cross a horizontal bar's rest and
// column gaps a vertical bar's, so each cut is the one intended.
PackedPage staircase_page(int32_t cuts) {
    const int32_t steps = (cuts + 1) / 2;
    const int32_t side = ((2 * kMargin + steps * (kBar + kGap) + kCore) + 7) / 8 * 8;
    PackedPage page(side, side);
    const int32_t right = side - kMargin, bottom = side - kMargin;
    int32_t x = kMargin, y = kMargin;
    for (int32_t i = 0; i < cuts; ++i) {
        if (i % 2 == 0) {
            page.fill(x, y, right, y + kBar - 1);
            y += kBar + kGap;
        } else {
            page.fill(x, y, x + kBar - 1, bottom);
            x += kBar + kGap;
        }
    }
    page.fill(x, y, right, bottom);
    return page;
}

// The bars are too thin to be blocks; the square at the end of the staircase is the one block.
void expect_only_the_square(const HostCall& call, const PackedPage& page) {
    ASSERT_EQ(call.blocks.size(), 1u);
    EXPECT_GE(call.blocks[0].left, page.width - kMargin - kCore - 2 * kBar);
    EXPECT_GE(call.blocks[0].top, page.height - kMargin - kCore - 2 * kBar);
}

TEST(DeepCuts, DeepChainOfCutsWithinTheGroupStack) {
    const PackedPage page = staircase_page(kCutsWithinStack);
    const HostCall call = call_checked(page, 100);
    ASSERT_EQ(call.rc, BLOCKSEG_OK);
    EXPECT_EQ(call.broken, "");
    // Every group closed, into the entry of the whole page.
    EXPECT_EQ(g_groups.count, 1);
    expect_only_the_square(call, page);
}

// A record that opens a group right after an entry push has filled the last slot of the stack: the
// pass must end there instead of writing a marker past the stack.
TEST(DeepCuts, DeepChainOfCutsFillsTheGroupStack) {
    const PackedPage page = staircase_page(kCutsBeyondStack);
    const HostCall call = call_checked(page, 100);
    ASSERT_EQ(call.rc, BLOCKSEG_OK);
    EXPECT_EQ(call.broken, "");
    // The pass stopped at the full stack (what it left there is still in place).
    EXPECT_EQ(g_groups.count, kGroupStackCapacity);
    expect_only_the_square(call, page);
}

// The same on an ordinary page: a 75-dpi synthetic page of four text columns and two halftone
// pictures (page 33955 of blockseg_soak) fills the block table with a chain of cuts nested almost
// 10000 deep, which fills the grouping pass's stack.
TEST(DeepCuts, PictureCutIntoAChainFillsTheStack) {
    PackedPage page;
    ASSERT_TRUE(testing::read_pbm(BLOCKSEG_RELIABILITY_PAGES "/picture-chain-75dpi.pbm", &page));
    const HostCall call = call_checked(page, 75);
    ASSERT_EQ(call.rc, BLOCKSEG_OK);
    EXPECT_EQ(call.broken, "");
    EXPECT_EQ(g_groups.count, kGroupStackCapacity);
}

}  // namespace
}  // namespace blockseg::reliability
