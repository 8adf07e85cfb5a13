// three_way_cut_test.cpp - cuts at a break of the band regularity: the worked example of the cut
// into four parts between rows and its quarter turn, the cut between columns into four parts, a
// region that reaches the image's last row or column, and the bounded block table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "split/band_analysis.h"
#include "split/decide_block.h"
#include "split/gap_search.h"
#include "split/gap_span.h"
#include "support/unit_fixture.h"

namespace blockseg::testing {
namespace {

// The worked example, described along the rows in the block {0, 0, 159, 99}: a full-width title in
// rows 0 to 3; in two columns (0 to 63 and 96 to 159) lines of 8 rows at 8, 20 and 32, a band of 44
// rows at 44 and one more line at 92 (left out in the variant without the last line).
void draw_worked_example(Axis axis, bool last_line = true) {
    fill_along(Rect{0, 0, 159, 3}, axis);
    const int32_t bands[][2] = {{8, 15}, {20, 27}, {32, 39}, {44, 87}, {92, 99}};
    for (const auto& b : bands) {
        if (!last_line && b[0] == 92) continue;
        fill_along(Rect{0, b[0], 63, b[1]}, axis);
        fill_along(Rect{96, b[0], 159, b[1]}, axis);
    }
}

struct ExampleCase {
    const char* name;
    bool transposed;
    bool last_line;
    int32_t region_end;        // B (or R)
    std::vector<Rect> cut;     // the parts as cut, in table order
    std::vector<Rect> fitted;  // the same parts fitted to their ink, where given
};

const ExampleCase kExampleCases[] = {
    // Four parts: upper part, left column, right column, lower part.
    {"BetweenRows",
     false,
     true,
     90,
     {{0, 0, 159, 3}, {0, 3, 66, 92}, {94, 3, 159, 92}, {0, 92, 159, 99}},
     {{159, 3, 159, 3}, {0, 6, 65, 89}, {94, 6, 161, 89}, {0, 90, 161, 101}}},
    // Turned by a quarter: right part, upper middle, lower middle, left part.  Fitting takes the
    // rows first, so here the title's last column, which holds every row, keeps the middle parts
    // two rows beyond their cut lines.
    {"BetweenColumns",
     true,
     true,
     90,
     {{92, 0, 99, 159}, {3, 0, 92, 66}, {3, 94, 92, 159}, {0, 0, 3, 159}},
     {{90, 0, 101, 161}, {6, 0, 89, 68}, {6, 92, 89, 161}, {3, 0, 3, 161}}},
    // Without the last line the region reaches the block's last row but one: B = 98 and
    // bottom - B < 4, so the region's columns run down to the bottom.
    {"BetweenRowsRegionToTheBottom",
     false,
     false,
     98,
     {{0, 0, 159, 3}, {0, 3, 66, 99}, {94, 3, 159, 99}},
     {}},
    // Turned: left part first, then upper right and lower right.
    {"BetweenColumnsRegionToTheRight",
     true,
     false,
     98,
     {{0, 0, 3, 159}, {3, 0, 99, 66}, {3, 94, 99, 159}},
     {}},
};

class WorkedExampleTest : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(WorkedExampleTest, CutAtTheBreak) {
    const ExampleCase& c = GetParam();
    const Axis axis = axis_of(c.transposed);
    make_working_image(176, 176);
    draw_worked_example(axis, c.last_line);
    const Rect r = along(Rect{0, 0, 159, 99}, axis);

    // The steps: a break at rc = 43 with last line re = 87, one band of 160 lines across, the inner
    // gap s = 64, n = 32 in the breaking band, and the region from T = 5.
    const BandOutcome along = c.transposed ? analyse_column_bands(r.left, r.top, r.right, r.bottom)
                                           : analyse_row_bands(r.left, r.top, r.right, r.bottom);
    const BandOutcome across = c.transposed
                                   ? analyse_row_bands(r.left, r.top, r.right, r.bottom)
                                   : analyse_column_bands(r.left, r.top, r.right, r.bottom);
    ASSERT_EQ(along.broke, 1);
    EXPECT_EQ(along.break_line, 43);
    EXPECT_EQ(along.last_line, 87);
    ASSERT_EQ(across.broke, 0);
    EXPECT_EQ(across.height, 160);
    int32_t s = -1, n = -1;
    const int found = c.transposed ? find_row_gap(43, 0, 87, 159, &s, &n)
                                   : find_column_gap(0, 43, 159, 87, &s, &n);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(s, 64);
    EXPECT_EQ(n, 32);
    int32_t lo = 43, hi = 87;
    if (c.transposed)
        find_gap_column_span(0, 0, 99, 159, 66, 28, &lo, &hi);
    else
        find_gap_row_span(0, 0, 159, 99, 66, 28, &lo, &hi);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, c.region_end);

    put_blocks({block(r.left, r.top, r.right, r.bottom)});
    ASSERT_EQ(decide_block(0), 0);
    std::vector<Rect> expected;
    for (const Rect& part : c.cut) expected.push_back(tightened(part));
    EXPECT_EQ(table_rects(), expected);
    if (!c.fitted.empty()) {
        EXPECT_EQ(table_rects(), c.fitted);
    }
    const int32_t k = int32_t(c.cut.size());
    ASSERT_EQ(g_table.count, k);
    for (int32_t i = 0; i < k; ++i) {
        EXPECT_EQ(g_table.blocks[i].type, BT_UNDECIDED);
        EXPECT_EQ(g_table.blocks[i].group_open, i == 0 ? 1 : 0);
        EXPECT_EQ(g_table.blocks[i].group_close, i == k - 1 ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Example, WorkedExampleTest, ::testing::ValuesIn(kExampleCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The cut between columns into four parts with L = 40, R = 120, s = 50 and n = 20 in the block
// {0, 0, 199, 149}: a solid part at columns 0 to 38, a middle band of columns 41 to 119 with white
// rows 50 to 69, and a solid part from column 122.  The columns break at the middle band (39
// against 79 columns), whose inner gap holds from the column after the left part to the one before
// the right part.
TEST(ThreeWayCut, FourPartsBetweenColumns) {
    make_working_image(208, 160);
    ink_rect(0, 0, 38, 149);
    ink_rect(41, 0, 119, 49);
    ink_rect(41, 70, 119, 149);
    ink_rect(122, 0, 199, 149);
    const BandOutcome columns = analyse_column_bands(0, 0, 199, 149);
    ASSERT_EQ(columns.broke, 1);
    EXPECT_EQ(columns.break_line, 40);
    EXPECT_EQ(columns.last_line, 119);
    int32_t s = -1, n = -1;
    ASSERT_EQ(find_row_gap(40, 0, 119, 149, &s, &n), 1);
    EXPECT_EQ(s, 50);
    EXPECT_EQ(n, 20);
    int32_t lo = 40, hi = 119;
    find_gap_column_span(0, 0, 199, 149, 52, 16, &lo, &hi);
    EXPECT_EQ(lo, 40);
    EXPECT_EQ(hi, 120);

    put_blocks({block(0, 0, 199, 149)});
    ASSERT_EQ(decide_block(0), 0);
    // Right part at the block's index, the left part last.  The solid parts make the fitted edges
    // follow the cut lines exactly.
    EXPECT_EQ(table_rects(),
              (std::vector<Rect>{tightened({122, 0, 199, 149}), tightened({38, 0, 122, 52}),
                                 tightened({38, 68, 122, 149}), tightened({0, 0, 38, 149})}));
    EXPECT_EQ(table_rects()[0].left, 120);
    EXPECT_EQ(table_rects()[1].bottom, 54);
    EXPECT_EQ(table_rects()[2].top, 66);
    EXPECT_EQ(g_table.blocks[0].group_open, 1);
    EXPECT_EQ(g_table.blocks[3].group_close, 1);
}

// A block whose inner gap holds from its first row to its last (T = top + 1, B = bottom - 1): the
// first case of the cut, whose lower line B + 2 is the row below the block.  Described along the
// rows in {0, 0, 191, 103}: two columns of text (8 to 80 and 113 to 185) with the lines of the
// worked example but no title, and a small mark at columns 0 and 1 that keeps the whole block from
// having a gap between columns (the first white run after it lies too close to the block's left
// edge).
void draw_open_region(Axis axis) {
    fill_along(Rect{0, 8, 1, 10}, axis);
    const int32_t bands[][2] = {{8, 15}, {20, 27}, {32, 39}, {44, 87}, {90, 97}};
    for (const auto& b : bands) {
        fill_along(Rect{8, b[0], 80, b[1]}, axis);
        fill_along(Rect{113, b[0], 185, b[1]}, axis);
    }
}

struct EdgeCase {
    const char* name;
    bool transposed;
    int32_t image_extent;   // working image height (rows) or width (columns)
    std::vector<Rect> cut;  // the parts as cut, in table order
};

const EdgeCase kEdgeCases[] = {
    // At the image's last row (column) the lower line is limited to it.
    {"BetweenRowsAtTheLastRow",
     false,
     104,
     {{0, 0, 83, 103}, {111, 0, 191, 103}, {0, 103, 191, 103}}},
    {"BetweenColumnsAtTheLastColumn",
     true,
     104,
     {{103, 0, 103, 191}, {0, 0, 103, 83}, {0, 111, 103, 191}}},
    // Inside the image the lines are as stated: B + 2 = bottom + 1.
    {"BetweenRowsInsideTheImage",
     false,
     112,
     {{0, 0, 83, 104}, {111, 0, 191, 104}, {0, 104, 191, 103}}},
    {"BetweenColumnsInsideTheImage",
     true,
     112,
     {{104, 0, 103, 191}, {0, 0, 104, 83}, {0, 111, 104, 191}}},
};

class RegionAtImageEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(RegionAtImageEdgeTest, PartsStayInsideTheImage) {
    const EdgeCase& c = GetParam();
    const Axis axis = axis_of(c.transposed);
    if (c.transposed)
        make_working_image(c.image_extent, 192);
    else
        make_working_image(192, c.image_extent);
    draw_open_region(axis);
    const Rect r = along(Rect{0, 0, 191, 103}, axis);
    int32_t lo = 0, hi = 43;
    if (c.transposed)
        find_gap_column_span(r.left, r.top, r.right, r.bottom, 83, 28, &lo, &hi);
    else
        find_gap_row_span(r.left, r.top, r.right, r.bottom, 83, 28, &lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 102);

    put_blocks({block(r.left, r.top, r.right, r.bottom)});
    ASSERT_EQ(decide_block(0), 0);
    std::vector<Rect> expected;
    for (const Rect& part : c.cut) expected.push_back(tightened(part));
    EXPECT_EQ(table_rects(), expected);
    for (const Rect& part : table_rects()) {
        EXPECT_GE(part.left, 0);
        EXPECT_GE(part.top, 0);
        EXPECT_LT(part.right, g_work.work_width) << part;
        EXPECT_LT(part.bottom, g_work.work_height) << part;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegionAtImageEdgeTest, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The table holds 10000 records: a block met with fewer than 3 free slots becomes an irregular leaf
// without a cut (after the size test); with 3 free slots the cut into four parts fills the table.
TEST(ThreeWayCut, BoundedTable) {
    struct Case {
        int32_t free_slots;
        int32_t width;
        int result;
        int32_t count_after;
        uint8_t type;
    };
    const Case cases[] = {
        {3, 159, 0, kBlockTableCapacity, BT_UNDECIDED},
        {2, 159, 1, kBlockTableCapacity - 2, BT_IRREGULAR},
        {0, 159, 1, kBlockTableCapacity, BT_IRREGULAR},
        {2, 9, 1, kBlockTableCapacity - 2, BT_TINY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.free_slots << " free slots, width " << c.width);
        make_working_image(176, 176);
        draw_worked_example(Axis::kRows);
        const CBlock filler = block(170, 170, 175, 175, BT_TINY);
        g_table.blocks[0] = block(0, 0, c.width, 99);
        for (int32_t i = 1; i < kBlockTableCapacity - c.free_slots; ++i) g_table.blocks[i] = filler;
        g_table.count = kBlockTableCapacity - c.free_slots;
        EXPECT_EQ(decide_block(0), c.result);
        EXPECT_EQ(g_table.count, c.count_after);
        EXPECT_EQ(g_table.blocks[0].type, c.type);
        if (c.result == 1) {
            EXPECT_EQ(bounds(g_table.blocks[0]), (Rect{0, 0, c.width, 99}));
        }
        EXPECT_EQ(bounds(g_table.blocks[g_table.count - 1]), bounds(filler));
    }
}

}  // namespace
}  // namespace blockseg::testing
