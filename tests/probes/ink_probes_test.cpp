// ink_probes_test.cpp - the ink probes, along both axes through one table.
#include <gtest/gtest.h>

#include <vector>

#include "image/working_image.h"
#include "probes/ink_probes.h"
#include "support/unit_fixture.h"

namespace blockseg::testing {
namespace {

// Side of the square working image of the probe tests, pixels.
constexpr int32_t kSide = 64;

// One probe along a line: the ink pixels of the line, the probed stretch and the answer.
struct ProbeCase {
    const char* name;
    std::vector<int32_t> ink;  // positions along the line
    // The stretch is half open: pixel end is not counted. The expected answer is 1 when at least n
    // ink pixels lie in it, and 0 when the stretch is empty or n is not positive.
    int32_t from, end, n;
    int expected;
};

TEST(InkProbes, RowAndColumnTable) {
    const std::vector<int32_t> black = [] {
        std::vector<int32_t> all;
        for (int32_t i = 0; i < kSide; ++i) all.push_back(i);
        return all;
    }();
    // With ink at 3, 4 and 9, the stretch 0 to 9 holds two pixels, so n = 3 gives 0; moving end to
    // 10 takes in pixel 9 and gives 1. The byte cases put ink on either side of the boundary
    // between pixels 7 and 8.
    const ProbeCase cases[] = {
        {"empty range", black, 30, 30, 1, 0},
        {"inverted range", black, 40, 30, 1, 0},
        {"empty range beyond the image reads nothing", {}, 500, 100, 1, 0},
        {"n = 0 on a black line", black, 0, kSide, 0, 0},
        {"n < 0 on a black line", black, 0, kSide, -1, 0},
        {"only the last pixel, whole line", {kSide - 1}, 0, kSide, 1, 1},
        {"only the last pixel, end excludes it", {kSide - 1}, 0, kSide - 1, 1, 0},
        {"ink at 3, 4, 9; end 9", {3, 4, 9}, 0, 9, 3, 0},
        {"ink at 3, 4, 9; end 10", {3, 4, 9}, 0, 10, 3, 1},
        {"ink at 3, 4, 9; from 4", {3, 4, 9}, 4, kSide, 2, 1},
        {"ink at 3, 4, 9; from 5", {3, 4, 9}, 5, kSide, 2, 0},
        {"pixel 7 is the low bit of byte 0", {7}, 7, 8, 1, 1},
        {"pixel 7 is not in pixels 0 to 6", {7}, 0, 7, 1, 0},
        {"pixel 8 starts byte 1", {8}, 8, 9, 1, 1},
        {"white line", {}, 0, kSide, 1, 0},
    };
    // Black neighbours make a probe that reads one line too early or too late find ink where a
    // white line is expected.
    constexpr int32_t kLine = 37;  // the line probed; its neighbours are black
    for (const ColumnSource source : kBothColumnSources) {
        for (const Axis axis : kBothAxes) {
            for (const ProbeCase& c : cases) {
                SCOPED_TRACE(::testing::Message()
                             << axis_name(axis) << ", " << source_name(source) << ": " << c.name);
                // Each pass needs a new image because draw_along only adds ink, so an earlier
                // case's pixels would otherwise be counted.
                make_working_image(kSide, kSide);
                std::vector<Rect> drawing = {{0, kLine - 1, kSide - 1, kLine - 1},
                                             {0, kLine + 1, kSide - 1, kLine + 1}};
                // Cases are drawn along row kLine; for kColumns draw_along exchanges x and y, so
                // the same pixels land in column kLine and one expected answer serves both probes.
                for (int32_t p : c.ink) drawing.push_back({p, kLine, p, kLine});
                draw_along(drawing, axis);
                // This has to follow the drawing, since the copy holds only the ink present when
                // it is built.
                use_columns(source);
                const int got = axis == Axis::kRows ? row_has_ink(kLine, c.from, c.end, c.n)
                                                    : column_has_ink(kLine, c.from, c.end, c.n);
                EXPECT_EQ(got, c.expected);
            }
        }
    }
}

TEST(InkProbes, MaskTableMatchesTheBitsOfARow) {
    make_working_image(16, 4);
    // The leftmost pixel is the high bit of a byte, so 0x01 in byte 0 is pixel 7 and 0x80 in byte
    // 1 is pixel 8.
    g_work.work_rows[2][0] = 0x01;
    g_work.work_rows[2][1] = 0x80;
    for (int32_t x = 0; x < 16; ++x)
        EXPECT_EQ(row_has_ink(2, x, x + 1, 1), x == 7 || x == 8 ? 1 : 0) << "pixel " << x;
    for (const ColumnSource source : kBothColumnSources) {
        SCOPED_TRACE(source_name(source));
        use_columns(source);
        EXPECT_EQ(column_has_ink(7, 0, 4, 1), 1);
        // Column 7 is inked in row 2 only, so the stretch holding just row 3 must give 0.
        EXPECT_EQ(column_has_ink(7, 3, 4, 1), 0);
        EXPECT_EQ(column_has_ink(0, 0, 4, 1), 0);
    }
}

}  // namespace
}  // namespace blockseg::testing
