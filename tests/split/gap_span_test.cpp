// gap_span_test.cpp - measuring the region in which an inner gap holds (find_gap_row_span and
// find_gap_column_span): one table of drawn blocks, run for rows as drawn and for columns transposed.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "support/unit_fixture.h"
#include "split/gap_span.h"

namespace blockseg::testing {
namespace {

// Side of the square working image, pixels.
constexpr int32_t kSide = 128;
// The inner gap between two columns of text: its interior is columns 40 to 59.
constexpr int32_t kGapFrom = 40, kGapCount = 20;

// Ink rows y0 to y1 across the whole image, which block the gap.
Rect band(int32_t y0, int32_t y1) { return {0, y0, kSide - 1, y1}; }
// Two columns of text, rows y0 to y1, on either side of the gap: ink rows that do not block it.
std::vector<Rect> columns(int32_t y0, int32_t y1) { return {{5, y0, 35, y1}, {64, y0, 94, y1}}; }

// Single ink pixels in row y at the given columns.
std::vector<Rect> dots(int32_t y, std::initializer_list<int32_t> xs) {
    std::vector<Rect> out;
    for (int32_t x : xs) out.push_back({x, y, x, y});
    return out;
}

std::vector<Rect> join(std::vector<Rect> a, const std::vector<Rect>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct SpanCase {
    std::string name;
    Rect block;
    std::vector<Rect> ink;
    int32_t sec_top, sec_bottom;        // on entry
    int32_t new_top, new_bottom;        // on return
};

std::vector<SpanCase> span_cases() {
    const Rect block{0, 0, 99, 99};
    // Bands at rows 10-14 and 80-84 block the gap; the text columns run from row 20 to row 70.
    const std::vector<Rect> base = join({band(10, 14), band(80, 84)}, columns(20, 70));
    return {
        {"bands above and below", block, base, 30, 60, 16, 78},
        {"nothing blocks above: the first band of ink rows is passed",
         block, join({band(80, 84)}, columns(0, 70)), 30, 60, 72, 78},
        {"nothing blocks above, first row without ink",
         block, join({band(80, 84)}, columns(3, 70)), 30, 60, 1, 78},
        {"nothing blocks below: the last band of ink rows is passed",
         block, join({band(10, 14)}, columns(20, 99)), 30, 60, 16, 18},
        {"nothing blocks below, last row without ink",
         block, join({band(10, 14)}, columns(20, 96)), 30, 60, 16, 98},
        {"blocked at sec_top, the band runs into the section",
         block, join({band(10, 14), band(25, 34), band(80, 84)}, columns(40, 70)), 30, 60, 36, 78},
        {"section at the block's top: nothing probed upwards", block, base, 0, 60, 1, 78},
        {"ink rows from the blocked row down to bottom - 1",
         {0, 0, 99, 90}, {band(10, 14), {5, 10, 35, 89}}, 30, 60, 91, 89},
        {"ink rows from the blocked row up to top + 1",
         {0, 4, 99, 99}, {band(80, 84), {5, 5, 35, 84}}, 30, 60, 5, 3},
        {"2 ink pixels in the interior block the gap", block, join(base, dots(17, {45, 50})), 30, 60, 19, 78},
        {"1 ink pixel does not", block, join(base, dots(17, {45})), 30, 60, 16, 78},
        {"the interior's first and last column count", block, join(base, dots(17, {40, 59})), 30, 60, 19, 78},
        {"the column before the interior does not", block, join(base, dots(17, {39, 59})), 30, 60, 16, 78},
        {"the column after the interior does not", block, join(base, dots(17, {40, 60})), 30, 60, 16, 78},
        {"2 ink pixels below the section", block, join(base, dots(77, {45, 50})), 30, 60, 16, 75},
    };
}

TEST(GapSpan, RowAndColumnTable) {
    for (const ColumnSource source : kBothColumnSources) {
        for (const Axis axis : kBothAxes) {
            for (const SpanCase& c : span_cases()) {
                SCOPED_TRACE(std::string(axis_name(axis)) + ", " + source_name(source) + ": " + c.name);
                make_working_image(kSide, kSide);
                draw_along(c.ink, axis);
                use_columns(source);
                const Rect b = along(c.block, axis);
                int32_t lo = c.sec_top, hi = c.sec_bottom;
                if (axis == Axis::kRows)
                    find_gap_row_span(b.left, b.top, b.right, b.bottom, kGapFrom, kGapCount, &lo, &hi);
                else
                    find_gap_column_span(b.left, b.top, b.right, b.bottom, kGapFrom, kGapCount, &lo, &hi);
                EXPECT_EQ(lo, c.new_top);
                EXPECT_EQ(hi, c.new_bottom);
            }
        }
    }
}

}  // namespace
}  // namespace blockseg::testing
