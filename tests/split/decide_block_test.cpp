// decide_block_test.cpp - the block decision on small drawn blocks: the size test, the gap cut
// (longer gap, column preference on ties, direction hints, part rectangles) and the leaf rules.
#include "split/decide_block.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "split/band_analysis.h"
#include "support/unit_fixture.h"

namespace blockseg::testing {
namespace {

// Words of a one-line text block: rows 10 to 29, 8 columns wide with 3 white columns between them,
// from column 0; `wide_word` makes the fourth word 40 columns wide.
void draw_text_line(bool wide_word) {
    int32_t x = 0;
    for (int32_t k = 0; x + 7 <= 194; ++k) {
        const int32_t w = (wide_word && k == 3) ? 40 : 8;
        ink_rect(x, 10, x + w - 1, 29);
        x += w + 3;
    }
}

struct LeafCase {
    const char* name;
    void (*draw)();
    Rect block;
    uint8_t type;
    int column_break;  // -1: not looked at; 0 or 1: whether the column analysis breaks
};

const LeafCase kLeafCases[] = {
    {"solid_66_square_is_irregular",
     [] { ink_rect(0, 0, 65, 65); },
     {0, 0, 65, 65},
     BT_IRREGULAR,
     -1},
    {"solid_66_square_fitted_to_its_ink_is_irregular",
     [] { ink_rect(10, 10, 75, 75); },
     {8, 8, 77, 77},
     BT_IRREGULAR,
     -1},
    {"solid_65_square_is_hbands", [] { ink_rect(0, 0, 64, 64); }, {0, 0, 64, 64}, BT_HBANDS, -1},
    {"bar_20_high_60_wide_is_hbands_by_shape",
     [] { ink_rect(0, 0, 59, 19); },
     {0, 0, 59, 19},
     BT_HBANDS,
     -1},
    {"solid_20_square_is_vbands_by_shape",
     [] { ink_rect(0, 0, 19, 19); },
     {0, 0, 19, 19},
     BT_VBANDS,
     -1},
    {"bar_60_high_20_wide_is_vbands_by_shape",
     [] { ink_rect(0, 0, 19, 59); },
     {0, 0, 19, 59},
     BT_VBANDS,
     -1},
    {"solid_bar_20_high_200_wide_is_irregular",
     [] { ink_rect(0, 10, 199, 29); },
     {0, 8, 199, 31},
     BT_IRREGULAR,
     0},
    {"one_line_of_text_is_hbands", [] { draw_text_line(false); }, {0, 8, 199, 31}, BT_HBANDS, 0},
    {"one_line_of_text_whose_columns_break_is_hbands",
     [] { draw_text_line(true); },
     {0, 8, 199, 31},
     BT_HBANDS,
     1},
};

class LeafTypeTest : public ::testing::TestWithParam<LeafCase> {};

TEST_P(LeafTypeTest, LeafGetsItsType) {
    const LeafCase& c = GetParam();
    make_working_image(216, 96);
    c.draw();
    const Rect& r = c.block;
    if (c.column_break >= 0) {
        EXPECT_EQ(analyse_column_bands(r.left, r.top, r.right, r.bottom).broke, c.column_break);
    }
    put_blocks({block(r.left, r.top, r.right, r.bottom)});
    EXPECT_EQ(decide_block(0), 1);
    ASSERT_EQ(g_table.count, 1);
    EXPECT_EQ(g_table.blocks[0].type, c.type);
    EXPECT_EQ(bounds(g_table.blocks[0]), r);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeafTypeTest, ::testing::ValuesIn(kLeafCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Rule 1 (rows break) and rule 2 (columns break) at a band height across of 64 and 65: lines of 8
// rows and a band of 44 break the rows; the ink is one band of `width` columns across.  At 64 the
// block is a leaf, at 65 it is cut at the break (there is no inner gap).
TEST(DecideBlock, BandHeight65CutsAtABreak) {
    for (const bool transposed : {false, true}) {
        for (const int32_t width : {64, 65}) {
            SCOPED_TRACE(::testing::Message()
                         << (transposed ? "columns" : "rows") << " break, " << width << " across");
            make_working_image(112, 112);
            const Axis axis = axis_of(transposed);
            for (const auto& b : {std::pair{8, 15}, {20, 27}, {32, 39}, {44, 87}})
                fill_along(Rect{0, b.first, width - 1, b.second}, axis);
            const Rect r = along(Rect{0, 0, width + 9, 99}, axis);
            put_blocks({block(r.left, r.top, r.right, r.bottom)});
            if (width == 64) {
                EXPECT_EQ(decide_block(0), 1);
                EXPECT_EQ(g_table.blocks[0].type, transposed ? BT_HBANDS : BT_VBANDS);
            } else {
                EXPECT_EQ(decide_block(0), 0);
                // The two-way cut at break line 43: the parts share the line 41.
                EXPECT_EQ(table_rects(),
                          (std::vector<Rect>{tightened(along(Rect{0, 0, 74, 41}, axis)),
                                             tightened(along(Rect{0, 41, 74, 99}, axis))}));
                EXPECT_EQ(g_table.blocks[0].type, BT_UNDECIDED);
            }
        }
    }
}

// A block 9 pixels wide (or high) is BT_TINY even across a good gap; 10 is examined and cut.
TEST(DecideBlock, SizeTestComesBeforeTheGapCut) {
    for (const bool transposed : {false, true}) {
        for (const int32_t size : {9, 10}) {
            SCOPED_TRACE(::testing::Message()
                         << (transposed ? "columns" : "rows") << ", size " << size);
            make_working_image(112, 112);
            const Axis axis = axis_of(transposed);
            fill_along(Rect{0, 0, 10, 29}, axis);  // 31 white lines between: a gap in the narrow mode
            fill_along(Rect{0, 61, 10, 99}, axis);
            const Rect r = along(Rect{0, 0, size, 99}, axis);
            put_blocks({block(r.left, r.top, r.right, r.bottom)});
            if (size == 9) {
                EXPECT_EQ(decide_block(0), 1);
                EXPECT_EQ(g_table.count, 1);
                EXPECT_EQ(g_table.blocks[0].type, BT_TINY);
            } else {
                EXPECT_EQ(decide_block(0), 0);
                EXPECT_EQ(g_table.count, 2);
                EXPECT_EQ(g_table.blocks[0].type,
                          transposed ? kHintCutBetweenColumns : kHintCutBetweenRows);
            }
        }
    }
}

// Four solid quarters of {0, 0, 209, 209} with a white gap of `row_gap` rows at row 90 and of
// `column_gap` columns at column 90.
void draw_quarters(int32_t row_gap, int32_t column_gap) {
    const int32_t r = 90 + row_gap, c = 90 + column_gap;
    ink_rect(0, 0, 89, 89);
    ink_rect(c, 0, 209, 89);
    ink_rect(0, r, 89, 209);
    ink_rect(c, r, 209, 209);
}

struct GapCase {
    const char* name;
    int32_t row_gap, column_gap;
    bool between_rows;
};

const GapCase kGapCases[] = {
    {"equal_gaps_cut_between_columns", 10, 10, false},
    {"longer_row_gap_cuts_between_rows", 11, 10, true},
    {"longer_column_gap_cuts_between_columns", 10, 11, false},
};

class GapCutTest : public ::testing::TestWithParam<GapCase> {};

// The longer gap wins and equal lengths go to the columns.  The first part keeps the gap's first
// three lines (to s + 2), the second starts at s + n - 2; both are then fitted to their ink.
TEST_P(GapCutTest, LongerGapWins) {
    const GapCase& c = GetParam();
    make_working_image(224, 224);
    draw_quarters(c.row_gap, c.column_gap);
    put_blocks({block(0, 0, 209, 209)});
    ASSERT_EQ(decide_block(0), 0);
    ASSERT_EQ(g_table.count, 2);
    const int32_t n = c.between_rows ? c.row_gap : c.column_gap;
    if (c.between_rows) {
        EXPECT_EQ(g_table.blocks[0].type, kHintCutBetweenRows);
        EXPECT_EQ(table_rects(), (std::vector<Rect>{tightened({0, 0, 209, 92}),
                                                    tightened({0, 90 + n - 2, 209, 209})}));
    } else {
        EXPECT_EQ(g_table.blocks[0].type, kHintCutBetweenColumns);
        EXPECT_EQ(table_rects(), (std::vector<Rect>{tightened({0, 0, 92, 209}),
                                                    tightened({90 + n - 2, 0, 209, 209})}));
    }
    EXPECT_EQ(g_table.blocks[1].type, BT_UNDECIDED);
    EXPECT_EQ(g_table.blocks[0].group_open, 1);
    EXPECT_EQ(g_table.blocks[0].group_close, 0);
    EXPECT_EQ(g_table.blocks[1].group_open, 0);
    EXPECT_EQ(g_table.blocks[1].group_close, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, GapCutTest, ::testing::ValuesIn(kGapCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

enum class Picture { kRowGapOnly, kColumnGapOnly, kBothRowLonger };

struct HintCase {
    const char* name;
    Picture picture;
    uint8_t type_on_entry;
    int result;          // 0: cut, 1: leaf
    uint8_t type_after;  // of record 0: the hint of the cut, or the leaf type
};

const HintCase kHintCases[] = {
    {"row_gap_undecided_is_cut", Picture::kRowGapOnly, BT_UNDECIDED, 0, kHintCutBetweenRows},
    {"row_gap_hint_1_skips_the_row_search", Picture::kRowGapOnly, 1, 1, BT_HBANDS},
    {"row_gap_hint_2_still_searches_rows", Picture::kRowGapOnly, 2, 0, kHintCutBetweenRows},
    {"row_gap_trimmed_irregular_searches_both", Picture::kRowGapOnly, BT_IRREGULAR, 0,
     kHintCutBetweenRows},
    {"column_gap_undecided_is_cut", Picture::kColumnGapOnly, BT_UNDECIDED, 0,
     kHintCutBetweenColumns},
    {"column_gap_hint_2_skips_the_column_search", Picture::kColumnGapOnly, 2, 1, BT_VBANDS},
    {"column_gap_hint_1_still_searches_columns", Picture::kColumnGapOnly, 1, 0,
     kHintCutBetweenColumns},
    {"column_gap_trimmed_irregular_searches_both", Picture::kColumnGapOnly, BT_IRREGULAR, 0,
     kHintCutBetweenColumns},
    {"longer_row_gap_wins_without_hint", Picture::kBothRowLonger, BT_UNDECIDED, 0,
     kHintCutBetweenRows},
    {"hint_1_leaves_only_the_column_gap", Picture::kBothRowLonger, 1, 0, kHintCutBetweenColumns},
};

class DirectionHintTest : public ::testing::TestWithParam<HintCase> {};

TEST_P(DirectionHintTest, HintSkipsOneSearch) {
    const HintCase& c = GetParam();
    make_working_image(224, 224);
    switch (c.picture) {
        case Picture::kRowGapOnly:  // two solid slabs, white rows 90 to 99 between them
            ink_rect(0, 0, 209, 89);
            ink_rect(0, 100, 209, 209);
            break;
        case Picture::kColumnGapOnly:
            ink_rect(0, 0, 89, 209);
            ink_rect(100, 0, 209, 209);
            break;
        case Picture::kBothRowLonger:
            draw_quarters(20, 10);
            break;
    }
    put_blocks({block(0, 0, 209, 209, c.type_on_entry)});
    EXPECT_EQ(decide_block(0), c.result);
    EXPECT_EQ(g_table.count, c.result == 1 ? 1 : 2);
    EXPECT_EQ(g_table.blocks[0].type, c.type_after);
}

INSTANTIATE_TEST_SUITE_P(Cases, DirectionHintTest, ::testing::ValuesIn(kHintCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Gap cut between rows with s = 40 and n = 10 in {0, 0, 199, 99}: the parts before fitting are
// {0, 0, 199, 42} (hint 1) and {0, 48, 199, 99}.  A stroke of 2 pixels per row runs down through
// the gap (still white for the gap search, but ink for the fitting), so that the fitted edges show
// the exact cut lines: 42 + 2 and 48 - 2.
TEST(DecideBlock, GapCutPartRectangles) {
    make_working_image(208, 104);
    ink_rect(0, 0, 199, 39);
    ink_rect(100, 40, 101, 49);
    ink_rect(0, 50, 199, 99);
    put_blocks({block(0, 0, 199, 99)});
    ASSERT_EQ(decide_block(0), 0);
    EXPECT_EQ(table_rects(), (std::vector<Rect>{{0, 0, 201, 44}, {0, 46, 201, 101}}));
    EXPECT_EQ(g_table.blocks[0].type, kHintCutBetweenRows);
    EXPECT_EQ(g_table.blocks[1].type, BT_UNDECIDED);
}

}  // namespace
}  // namespace blockseg::testing
