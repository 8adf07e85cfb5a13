// segment_page_test.cpp - the segmentation driver: removal of the small blocks, irregular leaves
// with fine strokes kept whole, other irregular leaves trimmed and decided again, an empty root.
#include "split/segment_page.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/unit_fixture.h"

namespace blockseg::testing {
namespace {

// On a white image every block is decided as it stands (only the root, record 0, is fitted first,
// which shrinks it to a point).  Blocks with right - left or bottom - top below 10 are removed,
// several in a row and the last record too; the others keep their order.
TEST(SegmentPage, RemovesExactlyTheSmallBlocks) {
    make_working_image(64, 64);
    put_blocks({block(0, 0, 40, 40), block(0, 0, 10, 10), block(0, 0, 9, 20), block(0, 0, 20, 9),
                block(0, 0, 5, 5), block(10, 10, 30, 30), block(0, 0, 9, 9)});
    segment_page();
    EXPECT_EQ(table_rects(), (std::vector<Rect>{{0, 0, 10, 10}, {10, 10, 30, 30}}));
    for (const CBlock& b : table_blocks()) EXPECT_NE(b.type, BT_TINY);
}

TEST(SegmentPage, EmptyRootIsRemoved) {
    make_working_image(64, 64);
    ink_rect(0, 0, 63, 63);
    put_blocks({block(0, 0, 0, 0)});
    segment_page();
    EXPECT_EQ(g_table.count, 0);
}

// A frame one pixel wide at {20, 20, 107, 107}, white lines just inside it, and content from 22 to
// 105.  The frame makes every row and column an ink line, so the fitted root {18, 18, 109, 109} is
// one band of 88 lines both ways: an irregular leaf.  Trimming would cut the frame off, leaving
// {21, 21, 106, 106}.
void draw_frame() {
    ink_rect(20, 20, 107, 20);
    ink_rect(20, 107, 107, 107);
    ink_rect(20, 20, 20, 107);
    ink_rect(107, 20, 107, 107);
}

// Inside the frame: a dot pattern (short runs both ways) with five horizontal runs of 40 pixels, a
// share of long runs between 1/1000 and 1/100 of the horizontal ones.
TEST(SegmentPage, FineStrokeLeafIsNeverTrimmed) {
    make_working_image(128, 128);
    draw_frame();
    for (int32_t y = 22; y <= 105; ++y)
        for (int32_t x = 22; x <= 105; ++x)
            if ((x + y) % 4 == 0) ink(x, y);
    for (int32_t y = 40; y <= 80; y += 10) ink_rect(40, y, 79, y);
    put_blocks({block(0, 0, 127, 127)});
    segment_page();
    ASSERT_EQ(g_table.count, 1);
    EXPECT_EQ(bounds(g_table.blocks[0]), (Rect{18, 18, 109, 109}));
    EXPECT_EQ(g_table.blocks[0].type, BT_FINE_STROKES);
}

// Inside the frame: solid text lines of 7 rows with 3 white rows between them.  Their long runs
// fail the fine-stroke test, so the leaf is trimmed to the inside of the frame and decided again,
// now as lines of text.
TEST(SegmentPage, TrimmedLeafIsDecidedAgain) {
    make_working_image(128, 128);
    draw_frame();
    for (int32_t y = 22; y <= 92; y += 10) ink_rect(22, y, 105, y + 6);
    put_blocks({block(0, 0, 127, 127)});
    segment_page();
    ASSERT_EQ(g_table.count, 1);
    EXPECT_EQ(bounds(g_table.blocks[0]), (Rect{21, 21, 106, 106}));
    EXPECT_EQ(g_table.blocks[0].type, BT_HBANDS);
}

}  // namespace
}  // namespace blockseg::testing
