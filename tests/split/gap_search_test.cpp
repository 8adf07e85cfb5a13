// gap_search_test.cpp - the search for a white gap between rows (find_row_gap) and between columns
// (find_column_gap): one table of drawn blocks, run for rows as drawn and for columns transposed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/unit_fixture.h"
#include "split/gap_search.h"

namespace blockseg::testing {
namespace {

// Side of the square working image, pixels.
constexpr int32_t kSide = 128;
// Value the out-parameters hold before a search; a search that finds nothing must leave it.
constexpr int32_t kUntouched = -777;

// Ink rows y0 to y1 across the whole image.
Rect band(int32_t y0, int32_t y1) { return {0, y0, kSide - 1, y1}; }

struct GapCase {
    std::string name;
    Rect block;
    std::vector<Rect> ink;
    int found;
    int32_t start, length;  // when found
};

// Narrow block (right - left = 40) for the shape test: ink rows 0 to 9 above a gap of n rows from
// row 10, then 16 rows of ink below it, and 5 more rows to the block's bottom.  Above, columns
// 0 to c1 - 1 are ink; below, columns 0 to c2 - 1.
GapCase shape_case(int32_t c1, int32_t c2, int32_t n, int found) {
    const int32_t p = 10 + n;
    std::string name = "shape test c1 = " + std::to_string(c1);
    name += ", c2 = " + std::to_string(c2);
    name += ", n = " + std::to_string(n);
    return {name,
            {0, 0, 40, p + 20},
            {{0, 0, c1 - 1, 9}, {0, p, c2 - 1, p + 15}},
            found,
            10,
            n};
}

std::vector<GapCase> gap_cases() {
    std::vector<GapCase> cases = {
        // Modes.
        {"wide block, gap of 10", {0, 0, 99, 60}, {band(0, 19), band(30, 60)}, 1, 20, 10},
        {"E = 65 is wide: 6 white lines are enough", {0, 0, 65, 60}, {band(0, 19), band(30, 60)}, 1, 20, 10},
        {"E = 64 is narrow: 10 white lines are too few",
         {0, 0, 64, 60}, {band(0, 19), band(30, 60)}, 0, 0, 0},
        {"E = 64: the shape test refuses solid bands", {0, 0, 64, 50}, {band(0, 9), band(30, 50)}, 0, 0, 0},
        {"E = 65: no shape test", {0, 0, 65, 50}, {band(0, 9), band(30, 50)}, 1, 10, 20},
        // Ink thresholds.
        {"wide: 2 ink pixels leave a line white",
         {0, 0, 99, 60},
         {band(0, 19), band(30, 60), {10, 24, 10, 25}, {50, 24, 50, 25}},
         1, 20, 10},
        {"wide: 3 ink pixels make an ink line",
         {0, 0, 99, 60},
         {band(0, 19), band(30, 60), {10, 24, 10, 25}, {50, 24, 50, 25}, {90, 24, 90, 25}},
         0, 0, 0},
        {"wide: ink in column right is not probed",
         {0, 0, 99, 60},
         {band(0, 9), band(20, 60), {97, 10, 99, 19}},
         1, 10, 10},
        {"narrow: 1 ink pixel makes an ink line",
         {0, 0, 40, 80}, {band(0, 19), band(55, 80), {20, 30, 20, 30}}, 1, 21, 34},
        {"narrow: gap of 35", {0, 0, 40, 80}, {band(0, 19), band(55, 80)}, 1, 20, 35},
        // The scan.
        {"start 11, length 6", {0, 0, 99, 29}, {band(0, 9), band(13, 13), band(17, 29)}, 1, 11, 6},
        {"two ink lines restart the count",
         {0, 0, 99, 50}, {band(0, 9), band(14, 15), band(26, 50)}, 1, 16, 10},
        {"a single ink line ends a gap of m lines",
         {0, 0, 99, 60}, {band(0, 9), band(20, 20), band(31, 60)}, 1, 10, 10},
        {"leading phase: the rows under a rule do not count",
         {0, 0, 99, 60},
         {band(0, 0), band(11, 30), band(41, 60)},
         1, 31, 10},
        {"first candidate only: top band 4 rows",
         {0, 0, 99, 60}, {band(0, 3), band(14, 30), band(41, 60)}, 0, 0, 0},
        {"white run to the last probed line", {0, 0, 99, 60}, {band(0, 9), band(60, 60)}, 0, 0, 0},
        {"block away from the origin", {20, 30, 120, 100}, {band(30, 45), band(56, 100)}, 1, 46, 10},
        // Margins.
        {"margin above 5", {0, 3, 99, 50}, {band(3, 7), band(18, 50)}, 0, 0, 0},
        {"margin above 6", {0, 3, 99, 50}, {band(3, 8), band(19, 50)}, 1, 9, 10},
        {"margin below 5", {0, 0, 99, 25}, {band(0, 9), band(20, 25)}, 0, 0, 0},
        {"margin below 6", {0, 0, 99, 26}, {band(0, 9), band(20, 26)}, 1, 10, 10},
        // Empty scans.
        {"top = bottom", {0, 30, 99, 30}, {band(0, 127)}, 0, 0, 0},
        {"left = right", {50, 0, 50, 60}, {band(0, 9), band(30, 60)}, 0, 0, 0},
        {"left > right", {60, 0, 50, 60}, {band(0, 9), band(30, 60)}, 0, 0, 0},
    };
    // Shape test: E = 40, a gap of 20.
    cases.push_back(shape_case(30, 28, 20, 0));  // 2 x 28 > 40
    cases.push_back(shape_case(8, 9, 20, 1));    // 18 <= 20
    cases.push_back(shape_case(8, 11, 20, 0));   // 22 > 20, difference 3
    cases.push_back(shape_case(8, 12, 20, 1));   // difference 4
    cases.push_back(shape_case(20, 24, 20, 1));  // 2 x 20 = 40 is not above E
    cases.push_back(shape_case(8, 10, 20, 1));   // 2 x 10 = 20 is not above n
    cases.push_back(shape_case(30, 28, 30, 0));  // a gap of 30 is still tested
    cases.push_back(shape_case(30, 28, 31, 1));  // a gap of 31 skips the test
    {
        // Below only strokes 2 columns wide, the last probed column white: c2 = 0.
        GapCase c = shape_case(8, 1, 20, 0);
        c.name = "strokes below, last probed column white";
        c.ink.pop_back();
        for (int32_t x = 0; x <= 36; x += 4) c.ink.push_back({x, 30, x + 1, 45});
        cases.push_back(c);
        // The same with a stroke in columns 38 and 39: c2 is the run that reaches column right - 1.
        c.name = "strokes below, the last one reaching column right - 1";
        c.ink.pop_back();
        c.ink.push_back({38, 30, 39, 45});
        c.found = 1;
        cases.push_back(c);
    }
    {
        // No column above holds 2 ink pixels: c1 = 0.
        GapCase c = shape_case(8, 9, 20, 0);
        c.name = "no column above with 2 ink pixels";
        c.ink[0] = {5, 8, 5, 8};
        c.ink.push_back({20, 9, 20, 9});
        cases.push_back(c);
    }
    {
        // c1 is the first shape above (8 columns), not the widest (24): with c2 = 22 that is a gap.
        GapCase c = shape_case(8, 22, 20, 1);
        c.name = "shape test takes the first shape";
        c.ink.push_back({12, 0, 35, 9});
        cases.push_back(c);
    }
    return cases;
}

TEST(GapSearch, RowAndColumnTable) {
    for (const ColumnSource source : kBothColumnSources) {
        for (const Axis axis : kBothAxes) {
            for (const GapCase& c : gap_cases()) {
                SCOPED_TRACE(std::string(axis_name(axis)) + ", " + source_name(source) + ": " + c.name);
                make_working_image(kSide, kSide);
                draw_along(c.ink, axis);
                use_columns(source);
                const Rect b = along(c.block, axis);
                int32_t start = kUntouched, length = kUntouched;
                const int found = axis == Axis::kRows
                                      ? find_row_gap(b.left, b.top, b.right, b.bottom, &start, &length)
                                      : find_column_gap(b.left, b.top, b.right, b.bottom, &start, &length);
                EXPECT_EQ(found, c.found);
                EXPECT_EQ(start, c.found ? c.start : kUntouched);
                EXPECT_EQ(length, c.found ? c.length : kUntouched);
            }
        }
    }
}

}  // namespace
}  // namespace blockseg::testing
