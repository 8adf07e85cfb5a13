// band_analysis_test.cpp - the band analysis along rows and along columns: equal, merged and
// irregular band sizes, the break and its lines, the break ignored near the first line, bridged
// white lines and the single-band flag.
#include "split/band_analysis.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "support/unit_fixture.h"

namespace blockseg::testing {
namespace {

// Lines of ink across the whole block; the block's first line is 0 and its cross extent 0 to 63.
struct BandCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> bands;  // first line, number of lines
    int32_t last_line;                               // the block's last line
    bool broke;
    int32_t break_line, band_last_line;  // when broke
    int32_t height;                      // when not broke
    int single;                          // when not broke
};

const BandCase kBandCases[] = {
    // A reference of 10 and the closing band that follows it.
    {"ref10_then_14_counts_as_equal_and_becomes_the_reference",
     {{10, 10}, {24, 14}},
     45,
     false,
     0,
     0,
     14,
     0},
    {"ref10_then_20_is_a_merged_double_line_and_10_stays",
     {{10, 10}, {24, 20}},
     50,
     false,
     0,
     0,
     10,
     0},
    {"ref10_then_30_is_still_compatible", {{10, 10}, {24, 30}}, 60, false, 0, 0, 10, 0},
    {"ref10_then_31_breaks", {{10, 10}, {24, 31}}, 60, true, 23, 54, 0, 0},
    {"ref10_then_40_breaks", {{10, 10}, {24, 40}}, 70, true, 23, 63, 0, 0},
    // The smaller size of 25 or more makes any unequal pair irregular.
    {"ref25_then_30_breaks", {{10, 25}, {40, 30}}, 75, true, 39, 69, 0, 0},
    {"ref25_then_50_breaks_though_twice_the_size", {{10, 25}, {40, 50}}, 95, true, 39, 89, 0, 0},
    {"ref24_then_48_is_merged_and_24_stays", {{10, 24}, {40, 48}}, 95, false, 0, 0, 24, 0},
    // The break line is the line in front of the breaking band; it must lie more than 5 lines
    // after the first line.  When it does not, H is the larger of that band and the reference.
    {"break_line_at_first_plus_5_is_ignored", {{0, 3}, {6, 30}}, 60, false, 0, 0, 30, 0},
    {"break_line_at_first_plus_6_counts", {{0, 3}, {7, 30}}, 60, true, 6, 36, 0, 0},
    // Two-line runs never open a band.
    {"lines_two_high_open_nothing", {{5, 2}, {10, 2}, {15, 2}}, 30, false, 0, 0, 0, 0},
    // One white line inside a band is bridged and counted in its size.
    {"single_white_line_is_bridged", {{5, 10}, {16, 10}}, 40, false, 0, 0, 21, 0},
    // Single band: the extent exceeds H by at most 10.
    {"closed_band_10_short_of_the_extent_is_single", {{2, 40}}, 50, false, 0, 0, 40, 1},
    {"band_still_open_at_the_end_gives_H", {{5, 38}}, 42, false, 0, 0, 38, 1},
    {"closed_band_11_short_of_the_extent_is_not_single", {{2, 40}}, 51, false, 0, 0, 40, 0},
};

class BandAnalysisTest : public ::testing::TestWithParam<std::tuple<BandCase, bool>> {};

TEST_P(BandAnalysisTest, OutcomeAlongEitherAxis) {
    const auto& [c, transposed] = GetParam();
    make_working_image(128, 128);
    const Axis axis = axis_of(transposed);
    for (const auto& [first, lines] : c.bands)
        fill_along(Rect{0, first, 63, first + lines - 1}, axis);
    const Rect r = along(Rect{0, 0, 63, c.last_line}, axis);
    const BandOutcome out = transposed ? analyse_column_bands(r.left, r.top, r.right, r.bottom)
                                       : analyse_row_bands(r.left, r.top, r.right, r.bottom);
    ASSERT_EQ(out.broke != 0, c.broke);
    if (c.broke) {
        EXPECT_EQ(out.break_line, c.break_line);
        EXPECT_EQ(out.last_line, c.band_last_line);
    } else {
        EXPECT_EQ(out.height, c.height);
        EXPECT_EQ(out.single, c.single);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BandAnalysisTest,
                         ::testing::Combine(::testing::ValuesIn(kBandCases), ::testing::Bool()),
                         [](const auto& param_info) {
                             return std::string(std::get<0>(param_info.param).name) +
                                    (std::get<1>(param_info.param) ? "_columns" : "_rows");
                         });

// Only lines with 2 ink pixels count, and the row analysis probes columns left to right - 1.
TEST(BandAnalysis, InkLineNeedsTwoPixelsWithinTheProbedColumns) {
    make_working_image(64, 64);
    for (int32_t y = 10; y < 40; ++y) {
        ink(5, y);   // one pixel in every row: no ink line
        ink(63, y);  // the block's last column is not probed
    }
    const BandOutcome rows = analyse_row_bands(0, 0, 63, 50);
    EXPECT_EQ(rows.broke, 0);
    EXPECT_EQ(rows.height, 0);
    for (int32_t y = 10; y < 40; ++y) ink(6, y);  // now two pixels per row
    EXPECT_EQ(analyse_row_bands(0, 0, 63, 50).height, 30);
}

}  // namespace
}  // namespace blockseg::testing
