// pages_test.cpp - whole pages drawn in the test and segmented through local_topdown: reading order
// of a two-column page with a title, the types of a page with pictures, a blank page, a rectangle
// of interest that misses the page, and a page that needs more blocks than the table holds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "api/layout_api.h"
#include "support/pbm.h"

namespace blockseg::testing {
namespace {

// At 100 pixels per inch the working image is the page, moved one pixel to the right.  A block
// fitted to ink at source columns l to r and rows t to b is {l - 1, t - 2, r + 3, b + 2}.
Block fitted(int32_t l, int32_t t, int32_t r, int32_t b, int32_t type) {
    return Block{l + 1 - 2, t - 2, r + 1 + 2, b + 2, type};
}

// Lines of text as solid bars: `count` lines of 10 rows, 4 white rows apart, from row `top`.
void draw_lines(PackedPage* page, int32_t left, int32_t right, int32_t top, int32_t count) {
    for (int32_t k = 0; k < count; ++k) page->fill(left, top + 14 * k, right, top + 14 * k + 9);
}

// A title of words, two columns of two paragraphs each, whose paragraph gaps lie at different rows.
// The title crosses the gap between the columns, so the page is first cut under the title, then
// between the columns, then between the paragraphs; the left column is read before the right one.
TEST(Pages, TwoColumnsWithATitle) {
    PackedPage page(800, 1000);
    for (int32_t x = 200; x + 19 <= 600; x += 25) page.fill(x, 50, x + 19, 79);
    draw_lines(&page, 50, 380, 120, 10);   // rows 120 to 255
    draw_lines(&page, 50, 380, 300, 8);    // rows 300 to 407
    draw_lines(&page, 420, 750, 120, 14);  // rows 120 to 311
    draw_lines(&page, 420, 750, 360, 6);   // rows 360 to 439
    std::vector<Block> blocks;
    ASSERT_EQ(segment(page, 100, nullptr, &blocks), BLOCKSEG_OK);
    EXPECT_EQ(blocks, (std::vector<Block>{
                          fitted(200, 50, 594, 79, BLOCKSEG_TYPE_HBANDS),
                          fitted(50, 120, 380, 255, BLOCKSEG_TYPE_HBANDS),
                          fitted(50, 300, 380, 407, BLOCKSEG_TYPE_HBANDS),
                          fitted(420, 120, 750, 311, BLOCKSEG_TYPE_HBANDS),
                          fitted(420, 360, 750, 439, BLOCKSEG_TYPE_HBANDS),
                      }))
        << format_blocks(blocks);
}

// A paragraph, a solid picture and a line drawing (a dot pattern with a few long strokes) below
// each other: lines of text, an irregular block and a block of fine strokes, in that order.
TEST(Pages, PicturesAreTyped) {
    PackedPage page(800, 900);
    draw_lines(&page, 100, 700, 50, 5);  // rows 50 to 115
    page.fill(150, 160, 449, 359);
    for (int32_t y = 420; y <= 539; ++y)
        for (int32_t x = 200; x <= 399; ++x)
            if ((x + y) % 4 == 0) page.set(x, y);
    for (int32_t y = 440; y <= 530; y += 10) page.fill(250, y, 289, y);
    std::vector<Block> blocks;
    ASSERT_EQ(segment(page, 100, nullptr, &blocks), BLOCKSEG_OK);
    EXPECT_EQ(blocks, (std::vector<Block>{
                          fitted(100, 50, 700, 115, BLOCKSEG_TYPE_HBANDS),
                          fitted(150, 160, 449, 359, BLOCKSEG_TYPE_IRREGULAR),
                          fitted(200, 420, 399, 539, BLOCKSEG_TYPE_FINE_STROKES),
                      }))
        << format_blocks(blocks);
}

// Calls local_topdown with `prior` records already counted in an array whose every byte is 0xA5;
// keeps the result code, the array and the request for the checks.
struct Call {
    std::vector<const uint8_t*> rows;
    std::vector<CBlockResult> results;
    CLayoutRequest request{};
    int32_t rc = -1;

    Call(const PackedPage& page, const int32_t* roi, int32_t prior, size_t capacity = 64) {
        for (int32_t y = 0; y < page.height; ++y) rows.push_back(page.row(y));
        results.resize(capacity);
        std::memset(results.data(), 0xA5, results.size() * sizeof(CBlockResult));
        request.src_width = page.width;
        request.src_height = page.height;
        request.src_rows = rows.data();
        request.resolution = 100;
        request.roi = roi;
        request.result_count = prior;
        request.results = results.data();
        rc = local_topdown(&request, 0);
    }
    bool untouched(size_t from) const {
        const auto* bytes = reinterpret_cast<const uint8_t*>(results.data());
        for (size_t i = from * sizeof(CBlockResult); i < results.size() * sizeof(CBlockResult); ++i)
            if (bytes[i] != 0xA5) return false;
        return true;
    }
};

TEST(Pages, BlankPageAppendsNothing) {
    const PackedPage page(800, 800);
    const Call call(page, nullptr, 5);
    EXPECT_EQ(call.rc, BLOCKSEG_OK);
    EXPECT_EQ(call.request.result_count, 5);
    EXPECT_TRUE(call.untouched(0));
}

TEST(Pages, RectangleOfInterestOutsideThePageAppendsNothing) {
    PackedPage page(800, 800);
    draw_lines(&page, 100, 700, 100, 20);
    const int32_t roi[4] = {2000, 2000, 2400, 2400};
    const Call call(page, roi, 5);
    EXPECT_EQ(call.rc, BLOCKSEG_OK);
    EXPECT_EQ(call.request.result_count, 5);
    EXPECT_TRUE(call.untouched(0));
}

// A grid of 112 x 112 marks of 7 x 7 pixels, 31 white lines apart: the page is cut into columns of
// marks and every column into marks, 12544 leaves in all.  The table holds 10000 records; the call
// still succeeds, writes no more than 10000 results, and every result lies inside the page.
TEST(Pages, MoreBlocksThanTheTableHolds) {
    constexpr int32_t kMarks = 112, kPitch = 38, kSize = 10 + kMarks * kPitch;
    PackedPage page(kSize, kSize);
    for (int32_t i = 0; i < kMarks; ++i)
        for (int32_t j = 0; j < kMarks; ++j)
            page.fill(10 + kPitch * i, 10 + kPitch * j, 16 + kPitch * i, 16 + kPitch * j);
    constexpr size_t kGuard = 16;
    const Call call(page, nullptr, 0, 10000 + kGuard);
    ASSERT_EQ(call.rc, BLOCKSEG_OK);
    const int32_t n = call.request.result_count;
    EXPECT_LE(n, 10000);
    EXPECT_GT(n, 9000);  // the table was filled, not given up early
    EXPECT_TRUE(call.untouched(size_t(n)));
    for (int32_t i = 0; i < n; ++i) {
        const CBlockResult& r = call.results[size_t(i)];
        ASSERT_TRUE(r.left >= 0 && r.left <= r.right && r.right < kSize && r.top >= 0 &&
                    r.top <= r.bottom && r.bottom < kSize)
            << "result " << i << ": " << r.left << ' ' << r.top << ' ' << r.right << ' '
            << r.bottom;
    }
}

}  // namespace
}  // namespace blockseg::testing
