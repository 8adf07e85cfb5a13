// region_of_interest_test.cpp - rectangles of interest inside, across and outside the page,
// inverted, negative and at the ends of the 32-bit range.
//
//   AnyRectangleGivesBlocksInsideThePage   every rectangle: a defined result, fresh and on reuse
#include <gtest/gtest.h>

#include <algorithm>

#include "support/host_call.h"

namespace blockseg::reliability {
namespace {

using testing::PackedPage;

// A 100-dpi page of 1000 x 1200 pixels (the working image is the page itself) with two columns of
// text lines, words of varying widths.
PackedPage two_column_page() {
    PackedPage page(1000, 1200);
    int32_t k = 0;
    for (int32_t column : {60, 530})
        for (int32_t y = 80; y + 12 < 1120; y += 22)
            for (int32_t x = column; x < column + 400; ++k) {
                const int32_t word = std::min(14 + (k * 17) % 37, column + 400 - x);
                page.fill(x, y, x + word - 1, y + 11);
                x += word + 7;
            }
    return page;
}

struct RoiCase {
    const char* name;
    int32_t roi[4];
    int32_t expected_blocks;  // -1: some, at least one
};

TEST(RegionOfInterest, AnyRectangleGivesBlocksInsideThePage) {
    const std::vector<RoiCase> cases = {
        {"inside", {100, 100, 600, 700}, -1},
        {"the whole page", {0, 0, 999, 1199}, -1},
        {"across the right edge", {500, 100, 1500, 600}, -1},
        {"across the bottom edge", {100, 800, 600, 5000}, -1},
        {"across the top left corner", {-300, -300, 400, 400}, -1},
        {"all of the 32-bit plane", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, -1},
        {"right of the page", {1100, 0, 2000, 1199}, 0},
        {"below the page", {0, 1300, 999, 2000}, 0},
        {"left of the page", {-800, 0, -10, 1199}, 0},
        {"above the page", {0, -900, 999, -1}, 0},
        {"inverted left and right", {600, 100, 100, 700}, 0},
        {"inverted top and bottom", {100, 700, 600, 100}, 0},
        {"inverted both ways", {999, 1199, 0, 0}, 0},
        {"negative everywhere", {-100, -100, -1, -1}, 0},
        {"one column wide", {500, 0, 500, 1199}, 0},
        {"one row high", {0, 500, 999, 500}, 0},
        {"at the far corner of the plane", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, 0},
        {"at the near corner of the plane", {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}, 0},
    };
    const PackedPage page = two_column_page();
    for (const RoiCase& c : cases) {
        SCOPED_TRACE(c.name);
        const HostCall fresh = call_checked(page, 100, c.roi);
        ASSERT_EQ(fresh.rc, BLOCKSEG_OK);
        EXPECT_EQ(fresh.broken, "");
        if (c.expected_blocks < 0) {
            EXPECT_FALSE(fresh.blocks.empty());
        } else {
            EXPECT_EQ(int32_t(fresh.blocks.size()), c.expected_blocks);
        }
        // The same rectangle on the image kept from that call gives the same blocks.
        const HostCall reused = call_checked({}, page.width, 0, c.roi, 1);
        ASSERT_EQ(reused.rc, BLOCKSEG_OK);
        EXPECT_EQ(reused.broken, "");
        EXPECT_EQ(reused.blocks, fresh.blocks);
    }
}

}  // namespace
}  // namespace blockseg::reliability
