// tighten_test.cpp - fitting blocks to their ink (tighten_block) and cutting thin bands off their
// edges (trim_block_margins), as tables of drawn blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/unit_fixture.h"
#include "blocks/tighten.h"

namespace blockseg::testing {
namespace {

// Rectangles are left, top, right, bottom with both ends included, so {20, 20, 29, 29} is ten by
// ten pixels. `before` is the block handed to tighten_block and `after` the exact record expected
// back.
struct TightenCase {
    const char* name;
    std::vector<Rect> ink;
    Rect before, after;
};

// The table pins three rules: ink must reach five lines to count, the fitted edge lies two lines
// outside it, and the result is clamped to the image but not to the old block. An axis with
// nothing to fit collapses to its right or bottom coordinate.
TEST(TightenBlock, SmallImageTable) {
    // With the block ending at row 40, ink in rows 36 to 40 is dropped but rows 35 to 40 are
    // fitted: row 40 does not count towards the five, yet once 35 to 39 qualify the edge becomes
    // 40 + 2 = 42, below the old bottom. The axes are judged separately: a stroke in column 25
    // alone, rows 20 to 29, fits to rows 18 to 31 while its columns collapse to 40.
    const TightenCase cases[] = {
        {"no ink", {}, {10, 10, 40, 40}, {40, 40, 40, 40}},
        {"ten by ten square", {{20, 20, 29, 29}}, {10, 10, 40, 40}, {18, 18, 31, 31}},
        {"five ink rows", {{20, 20, 29, 24}}, {10, 10, 40, 40}, {18, 18, 31, 26}},
        {"four ink rows count as nothing", {{20, 20, 29, 23}}, {10, 10, 40, 40}, {40, 40, 40, 40}},
        {"fifth ink row is the limit row", {{20, 36, 29, 40}}, {10, 10, 40, 40}, {40, 40, 40, 40}},
        {"bottom two rows beyond the block", {{20, 35, 29, 40}}, {10, 10, 40, 40}, {18, 33, 31, 42}},
        {"top above the block", {{20, 10, 29, 19}}, {10, 10, 40, 40}, {18, 8, 31, 21}},
        {"clamped at the top left corner", {{0, 0, 9, 9}}, {0, 0, 40, 40}, {0, 0, 11, 11}},
        {"clamped at the bottom right corner", {{55, 55, 63, 63}}, {40, 40, 63, 63}, {53, 53, 63, 63}},
        {"only ink in column right", {{40, 10, 40, 40}}, {10, 10, 40, 40}, {40, 40, 40, 40}},
        {"only ink in row bottom", {{10, 40, 40, 40}}, {10, 10, 40, 40}, {40, 40, 40, 40}},
        {"ink runs reach column right only", {{36, 20, 40, 29}}, {10, 10, 40, 40}, {40, 18, 40, 31}},
        {"vertical stroke one pixel wide", {{25, 20, 25, 29}}, {10, 10, 40, 40}, {40, 18, 40, 31}},
        {"three rows, a gap, six rows",
         {{20, 12, 29, 14}, {20, 20, 29, 25}}, {10, 10, 40, 40}, {18, 18, 31, 27}},
        {"ink outside the block is not seen",
         {{0, 20, 9, 29}, {41, 20, 50, 29}}, {10, 10, 40, 40}, {40, 40, 40, 40}},
        {"single point stays", {}, {40, 40, 40, 40}, {40, 40, 40, 40}},
    };
    // The same expectations serve both column sources, so a result that depends on the source
    // fails under its name in the trace.
    for (const ColumnSource source : kBothColumnSources) {
        for (const TightenCase& c : cases) {
            SCOPED_TRACE(std::string(source_name(source)) + ": " + c.name);
            make_working_image(64, 64);
            draw_along(c.ink, Axis::kRows);
            use_columns(source);
            // Record 0 spans the image and must come out unchanged, which shows that only the
            // record at the given index is refitted.
            put_blocks({block(0, 0, 63, 63, BT_VBANDS), block(c.before.left, c.before.top, c.before.right,
                                                              c.before.bottom, BT_IRREGULAR)});
            // Nonzero counters reveal a record that is rebuilt rather than having just its
            // rectangle changed.
            g_table.blocks[1].group_open = 2;
            g_table.blocks[1].group_close = 3;
            tighten_block(1);
            const CBlock& b = g_table.blocks[1];
            EXPECT_EQ(rect_of(b), rect_of(c.after));
            EXPECT_EQ(b.type, BT_IRREGULAR);
            EXPECT_EQ(b.group_open, 2);
            EXPECT_EQ(b.group_close, 3);
            EXPECT_EQ(rect_of(g_table.blocks[0]), "{0, 0, 63, 63}");
        }
    }
}

// A frame of thickness t (t >= 1) inside the rectangle r: its outer edge is r.
void frame(std::vector<Rect>* ink, const Rect& r, int32_t t, bool right_side = true) {
    // The bands overlap at the corners, which only sets the same ink twice. Without the right
    // side, the top and bottom bands still run to r.right.
    ink->push_back({r.left, r.top, r.right, r.top + t - 1});
    ink->push_back({r.left, r.bottom - t + 1, r.right, r.bottom});
    ink->push_back({r.left, r.top, r.left + t - 1, r.bottom});
    if (right_side) ink->push_back({r.right - t + 1, r.top, r.right, r.bottom});
}

// `result` is the expected return value: 1 when the block was cut to `after`, 0 when the record
// must stay exactly as it was.
struct TrimCase {
    std::string name;
    std::vector<Rect> ink;
    int result;
    Rect after;  // when result is 1
};

// Trimming is all or nothing: either the four edges move in past their bands, or the call returns
// 0 and none moves.
TEST(TrimBlockMargins, LargeImageTable) {
    const Rect box{10, 10, 110, 110};
    const Rect square{40, 40, 80, 80};
    std::vector<TrimCase> cases;
    // The cut lands on the first line inside the band: for t = 11 the frame fills 10 to 20 and 100
    // to 110, leaving 21 to 99.
    for (int32_t t : {1, 2, 5, 11}) {
        TrimCase c{"frame of thickness " + std::to_string(t), {square}, 1,
                   {10 + t, 10 + t, 110 - t, 110 - t}};
        frame(&c.ink, box, t);
        cases.push_back(c);
    }
    // At t = 12 the band ends at 21 and white follows up to the square at 40, so it is the
    // thickness that rules out the cut, not touching content.
    for (int32_t t : {12, 13}) {
        TrimCase c{"frame of thickness " + std::to_string(t), {square}, 0, {}};
        frame(&c.ink, box, t);
        cases.push_back(c);
    }
    {
        TrimCase c{"frame on three sides: the right side meets the square", {square}, 0, {}};
        frame(&c.ink, box, 3, false);
        cases.push_back(c);
    }
    // White lines before the band go with it: five white and three inked lines move the edge from
    // 10 to 18. The square makes no difference, so a frame with an empty interior is cut too.
    for (bool with_square : {false, true}) {
        TrimCase c{with_square ? "frame inside the block, square" : "frame inside the block", {}, 1,
                   {18, 18, 102, 102}};
        if (with_square) c.ink.push_back(square);
        frame(&c.ink, {15, 15, 105, 105}, 3);
        cases.push_back(c);
    }
    {
        // The band fills rows 10 to 20 and the content starts at row 21, so no light line
        // separates them and the block is refused, although the other three sides could be cut.
        TrimCase c{"top band runs on into content", {{40, 21, 80, 80}}, 0, {}};
        frame(&c.ink, box, 11);
        cases.push_back(c);
    }
    {
        // A line inside the frame with 5 ink pixels near one end, 4 of them in the inner span
        // (columns left + 12 to right - 13): it is not dense inside, so the cut stops at it.
        for (const Rect& near_end : {Rect{94, 11, 98, 11}, Rect{21, 11, 25, 11}}) {
            // The inner span is columns 22 to 97, so ink at 94 to 98 loses column 98 and ink at 21
            // to 25 loses column 21.
            TrimCase c{"4 of 5 pixels in the inner span, from column " + std::to_string(near_end.left),
                       {square, near_end}, 1, {11, 11, 109, 109}};
            frame(&c.ink, box, 1);
            cases.push_back(c);
        }
    }
    cases.push_back({"solid block", {box}, 0, {}});
    {
        TrimCase c{"four ink pixels per line at most", {}, 0, {}};
        // The marks are two by two pixels on a diagonal, at 20, 40, 60 and 80, so no two share a
        // row or column.
        for (int32_t i = 0; i < 4; ++i) c.ink.push_back({20 + 20 * i, 20 + 20 * i, 21 + 20 * i, 21 + 20 * i});
        cases.push_back(c);
    }
    cases.push_back({"no ink", {}, 0, {}});
    // Each edge line holds 6 ink pixels, all within 12 pixels of its ends: nothing to cut.
    cases.push_back({"dense edge lines, not dense inside",
                     {{10, 10, 15, 10}, {10, 10, 10, 15}, {105, 110, 110, 110}, {110, 105, 110, 110}},
                     0,
                     {}});

    for (const ColumnSource source : kBothColumnSources) {
        for (const TrimCase& c : cases) {
            SCOPED_TRACE(std::string(source_name(source)) + ": " + c.name);
            make_working_image(128, 128);
            draw_along(c.ink, Axis::kRows);
            use_columns(source);
            put_blocks({block(box.left, box.top, box.right, box.bottom, BT_IRREGULAR)});
            g_table.blocks[0].group_close = 1;
            const CBlock before = g_table.blocks[0];
            // A wrong result ends the whole test here, because the checks below depend on which
            // outcome occurred.
            ASSERT_EQ(trim_block_margins(0), c.result);
            const CBlock& b = g_table.blocks[0];
            if (c.result == 1) {
                EXPECT_EQ(rect_of(b), rect_of(c.after));
                EXPECT_EQ(b.type, BT_IRREGULAR);
                EXPECT_EQ(b.group_close, 1);
            } else {
                // Comparing the whole record also covers the type and both group counters.
                EXPECT_EQ(std::memcmp(&b, &before, sizeof(CBlock)), 0) << "record changed: " << rect_of(b);
            }
        }
    }
}

// After the first cut the edges sit at 18 and 102, just inside the frame's ink at 17 and 103, so
// the second call finds no band to remove.
TEST(TrimBlockMargins, SecondTrimOfAnInnerFrameChangesNothing) {
    for (bool with_square : {false, true}) {
        SCOPED_TRACE(with_square ? "with square" : "without square");
        make_working_image(128, 128);
        std::vector<Rect> ink;
        if (with_square) ink.push_back({40, 40, 80, 80});
        frame(&ink, {15, 15, 105, 105}, 3);
        draw_along(ink, Axis::kRows);
        put_blocks({block(10, 10, 110, 110, BT_IRREGULAR)});
        ASSERT_EQ(trim_block_margins(0), 1);
        EXPECT_EQ(trim_block_margins(0), 0);
        EXPECT_EQ(rect_of(g_table.blocks[0]), "{18, 18, 102, 102}");
    }
}

TEST(TrimBlockMargins, DegenerateBlocksAreRefused) {
    make_working_image(128, 128);
    ink_rect(0, 0, 127, 127);
    // One column wide, one row high, and with both pairs of edges reversed: each must return 0 and
    // keep its rectangle.
    for (const CBlock& b : {block(50, 50, 50, 90), block(50, 50, 90, 50), block(60, 60, 50, 50)}) {
        SCOPED_TRACE(rect_of(b));
        put_blocks({b});
        EXPECT_EQ(trim_block_margins(0), 0);
        EXPECT_EQ(rect_of(g_table.blocks[0]), rect_of(b));
    }
}

}  // namespace
}  // namespace blockseg::testing
