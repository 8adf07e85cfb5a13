// run_histogram_test.cpp - the run-length histograms and the fine-stroke test: the long-run share
// and mean run length at their limits, along rows and along columns, the edges of the inner
// rectangle, an empty inner rectangle and storage that cannot be had.
#include "strokes/run_histogram.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "support/unit_fixture.h"

namespace blockseg::testing {
namespace {

// The block (0, 0, 255, 63) in a 256 x 64 image, or turned by a quarter: (0, 0, 63, 255) in 64 x
// 256. Its inner rectangle is lines 12 to 50 across and 12 to 242 along.
constexpr int32_t kLong = 256, kShort = 64;
constexpr int32_t kFirstInner = 12, kLastInnerLine = 50, kLastInnerAlong = 242;

void make_image(bool transposed) {
    if (transposed)
        make_working_image(kShort, kLong);
    else
        make_working_image(kLong, kShort);
}

CBlock test_block(bool transposed) {
    return transposed ? block(0, 0, kShort - 1, kLong - 1) : block(0, 0, kLong - 1, kShort - 1);
}

// place_runs: draws runs of the given lengths one after the other, a white pixel behind each, on
// the lines 12, 14, 16, ... of the inner rectangle (rows, or columns when transposed), so that no
// two ink lines touch and every run across them has length 1.
void place_runs(const std::vector<std::pair<int32_t, int32_t>>& groups, bool transposed) {
    int32_t line = kFirstInner, pos = kFirstInner;
    for (const auto& [count, length] : groups) {
        for (int32_t k = 0; k < count; ++k) {
            if (pos + length - 1 > kLastInnerAlong) {
                line += 2;
                pos = kFirstInner;
            }
            ASSERT_LE(line, kLastInnerLine) << "pattern does not fit";
            for (int32_t p = pos; p < pos + length; ++p) transposed ? ink(line, p) : ink(p, line);
            pos += length + 1;
        }
    }
}

struct RunCase {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> runs;  // (number of runs, length)
    int expected;
};

const RunCase kRunCases[] = {
    {"999_dots_and_one_run_of_33", {{999, 1}, {1, 33}}, 1},
    {"1000_dots_and_one_run_of_33", {{1000, 1}, {1, 33}}, 0},
    {"999_dots_and_one_run_of_32", {{999, 1}, {1, 32}}, 0},
    {"990_dots_and_10_runs_of_33", {{990, 1}, {10, 33}}, 1},
    {"991_dots_and_10_runs_of_33", {{991, 1}, {10, 33}}, 1},
    {"989_dots_and_11_runs_of_33", {{989, 1}, {11, 33}}, 0},
    {"one_dot", {{1, 1}}, 0},
    {"dots_only", {{500, 1}}, 0},
    {"mean_exactly_15", {{1, 33}, {81, 15}, {18, 14}}, 1},
    {"mean_15_01", {{1, 33}, {82, 15}, {17, 14}}, 0},
};

class FineStrokeTest : public ::testing::TestWithParam<std::tuple<RunCase, bool>> {};

TEST_P(FineStrokeTest, ShareAndMeanAtTheirLimits) {
    const auto& [c, transposed] = GetParam();
    make_image(transposed);
    place_runs(c.runs, transposed);
    EXPECT_EQ(has_fine_strokes(test_block(transposed)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FineStrokeTest,
                         ::testing::Combine(::testing::ValuesIn(kRunCases), ::testing::Bool()),
                         [](const auto& param_info) {
                             return std::string(std::get<0>(param_info.param).name) +
                                    (std::get<1>(param_info.param) ? "_columns" : "_rows");
                         });

TEST(RunHistogram, CountsEveryRunOnce) {
    make_image(false);
    place_runs({{999, 1}, {1, 33}}, false);
    std::vector<int32_t> rows(kLong, 0), columns(kShort, 0);
    row_run_histogram(rows.data(), 0, 0, kLong - 1, kShort - 1);
    column_run_histogram(columns.data(), 0, 0, kLong - 1, kShort - 1);
    EXPECT_EQ(rows[1], 999);
    EXPECT_EQ(rows[33], 1);
    EXPECT_EQ(std::accumulate(rows.begin(), rows.end(), 0), 1000);
    EXPECT_EQ(columns[1], 999 + 33);  // every ink pixel is a vertical run of its own
    EXPECT_EQ(std::accumulate(columns.begin(), columns.end(), 0), 999 + 33);
}

// Only the inner rectangle is read: a line right across the block is one run of right - left - 24
// (the 12 pixels at its start and the 13 at its end are left out), and lines 11 and 51 lie outside.
TEST(RunHistogram, InnerRectangleEdges) {
    for (const int32_t y : {11, 12, 50, 51}) {
        SCOPED_TRACE(::testing::Message() << "row " << y);
        make_image(false);
        ink_rect(0, y, kLong - 1, y);
        std::vector<int32_t> hist(kLong, 0);
        row_run_histogram(hist.data(), 0, 0, kLong - 1, kShort - 1);
        const bool inside = y >= 12 && y <= 50;
        EXPECT_EQ(hist[kLong - 1 - 24], inside ? 1 : 0);
        EXPECT_EQ(std::accumulate(hist.begin(), hist.end(), 0), inside ? 1 : 0);
    }
    for (const int32_t x : {11, 12, 242, 243}) {
        SCOPED_TRACE(::testing::Message() << "column " << x);
        make_image(false);
        ink_rect(x, 0, x, kShort - 1);
        std::vector<int32_t> hist(kShort, 0);
        column_run_histogram(hist.data(), 0, 0, kLong - 1, kShort - 1);
        const bool inside = x >= 12 && x <= 242;
        EXPECT_EQ(hist[kShort - 1 - 24], inside ? 1 : 0);
        EXPECT_EQ(std::accumulate(hist.begin(), hist.end(), 0), inside ? 1 : 0);
    }
}

// An empty inner rectangle (right - left <= 24 or bottom - top <= 24), or one without ink, passes;
// one line more and the solid ink inside it fails.
TEST(FineStrokes, EmptyOrInkFreeInnerRectanglePasses) {
    struct Case {
        CBlock b;
        bool solid;  // else: ink only in the outer 12 pixels
        int expected;
    };
    const Case cases[] = {
        {block(0, 0, 24, 63), true, 1},  {block(0, 0, 25, 63), true, 0},
        {block(0, 0, 255, 24), true, 1}, {block(0, 0, 255, 25), true, 0},
        {block(0, 0, 255, 63), true, 0}, {block(0, 0, 255, 63), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bounds(c.b));
        make_image(false);
        if (c.solid) {
            ink_rect(0, 0, kLong - 1, kShort - 1);
        } else {
            ink_rect(0, 0, kLong - 1, 11);
            ink_rect(0, 51, kLong - 1, kShort - 1);
            ink_rect(0, 0, 11, kShort - 1);
            ink_rect(243, 0, kLong - 1, kShort - 1);
        }
        EXPECT_EQ(has_fine_strokes(c.b), c.expected);
    }
}

// Without storage for either histogram the answer is 0 (and nothing stays allocated).
TEST(FineStrokes, StorageFailureGivesNo) {
    make_image(false);
    place_runs({{999, 1}, {1, 33}}, false);
    for (const int granted : {0, 1}) {
        platform_fail_allocations_after(granted);
        EXPECT_EQ(has_fine_strokes(test_block(false)), 0) << granted << " requests granted";
        platform_fail_allocations_after(-1);
    }
    EXPECT_EQ(has_fine_strokes(test_block(false)), 1);
}

}  // namespace
}  // namespace blockseg::testing
