// line_pitch_test.cpp - the pitch of drawn lines: accents, thin stems and lone lines.
#include <gtest/gtest.h>

#include <cstdint>

#include "input/pix_ptr.h"
#include "regions/draw_ink.h"
#include "regions/ink_rows.h"
#include "regions/line_pitch.h"

namespace blockseg::host {
namespace {

constexpr int32_t kDpi = 300;
constexpr int32_t kWidth = 800;
constexpr int32_t kHeight = 600;
constexpr int32_t kLine = 30;   // height of a drawn line, pixels
constexpr int32_t kPitch = 42;  // first row of one line to the first row of the next

TEST(LinePitch, MeasuredFromTheTopsOfWholeLines) {
    struct Case {
        const char* name;
        int32_t lines;
        bool accents;  // a short mark above each line, a few blank rows apart from it
        bool stems;    // the upper and lower halves of each line held together by a stem a pixel wide
        int32_t pitch;
    };
    const Case cases[] = {
        {"plain lines", 5, false, false, kPitch},
        {"accents stand apart", 5, true, false, kPitch},
        {"halves held by a thin stem", 5, false, true, kPitch},
        {"one line", 1, true, false, 0},
        {"no ink", 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixPtr pix(pixCreate(kWidth, kHeight, 1));
        for (int32_t i = 0; i < c.lines; ++i) {
            const int32_t top = 100 + i * kPitch;
            if (c.accents) ink(pix.get(), 120, top - 7, 130, top - 5);
            if (c.stems) {
                ink(pix.get(), 100, top, 600, top + 12);
                ink(pix.get(), 300, top + 13, 300, top + 16);
                ink(pix.get(), 100, top + 17, 600, top + kLine - 1);
            } else {
                ink(pix.get(), 100, top, 600, top + kLine - 1);
            }
        }
        const InkRows rows(pix.get(), kDpi / 75);
        EXPECT_EQ(line_pitch(rows, Rect{50, 50, 700, 550}, kDpi), c.pitch);
    }
}

// Runs of inked rows parted by at most a 150th of an inch of blank rows (2 rows at 300 dpi) are one
// line; a wider blank parts them.  The box starts and ends on inked rows, one of them on a row a
// word of 64 rows starts.
TEST(LinePitch, RunsPartedByAFewBlankRowsAreOneLine) {
    struct Case {
        const char* name;
        int32_t blank;  // blank rows between the upper and the lower part of each line
        int32_t pitch;
    };
    const Case cases[] = {
        {"two blank rows join", 2, kPitch},
        // Parts of 13 and 14 rows, both lines of their own: steps of 16 and 26 rows, five of them
        // 16 and four 26.
        {"three blank rows part", 3, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixPtr pix(pixCreate(kWidth, kHeight, 1));
        constexpr int32_t kFirst = 128;  // first row of the first line
        constexpr int32_t kLines = 5;
        for (int32_t i = 0; i < kLines; ++i) {
            const int32_t top = kFirst + i * kPitch;
            ink(pix.get(), 100, top, 600, top + 12);
            ink(pix.get(), 100, top + 13 + c.blank, 600, top + kLine - 1);
        }
        const InkRows rows(pix.get(), kDpi / 75);
        const int32_t last = kFirst + (kLines - 1) * kPitch + kLine - 1;
        EXPECT_EQ(line_pitch(rows, Rect{50, kFirst, 700, last}, kDpi), c.pitch);
    }
}

}  // namespace
}  // namespace blockseg::host
