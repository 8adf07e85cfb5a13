// extreme_sizes_test.cpp - the smallest pages, pages without a usable geometry, and pages whose
// source or working image would be huge.
//
//   SmallestPages                   1 x 1, 8 x 1, widths 2 and 3 at 300 dpi, and their neighbours
//   UnusableGeometryIsRefused       zero or negative sizes and resolutions give 4, rows unread
//   A0At1200DpiWithSharedRows       39732 x 56160 pixels (279 MB packed) from a few row buffers
//   HugeWorkingImagesAreRefused     a resolution that would make the working image terabytes large
//   RowsNearlyTwoGigapixelsWide     (disabled) the widest rows a request can describe
#include <gtest/gtest.h>
#include <sys/mman.h>

#include "support/host_call.h"

namespace blockseg::reliability {
namespace {

using testing::PackedPage;

struct SizeCase {
    int32_t width, height, dpi;
    int32_t rc;
    int32_t work_width;  // expected working width when rc is 0
    size_t blocks;       // expected number of blocks
};

TEST(ExtremeSizes, SmallestPages) {
    const std::vector<SizeCase> cases = {
        {1, 1, 300, BLOCKSEG_NO_WORKING_IMAGE, 0, 0},  // 1 * 100 / 300 = 0 pixels wide
        {1, 1, 100, BLOCKSEG_OK, 8, 0},
        {1, 1, 1, BLOCKSEG_OK, 104, 1},  // one pixel enlarged a hundred times: a block
        {8, 1, 300, BLOCKSEG_OK, 8, 0},
        {8, 1, 100, BLOCKSEG_OK, 8, 0},
        {2, 1, 300, BLOCKSEG_NO_WORKING_IMAGE, 0, 0},
        {2, 50, 300, BLOCKSEG_NO_WORKING_IMAGE, 0, 0},
        {3, 1, 300, BLOCKSEG_OK, 8, 0},
        {3, 50, 300, BLOCKSEG_OK, 8, 0},
        {1, 2000, 100, BLOCKSEG_OK, 8, 0},
        {2000, 1, 100, BLOCKSEG_OK, 2000, 0},
        {9, 9, 100, BLOCKSEG_OK, 16, 1},  // 16 x 16 working pixels, nearly all ink
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at " << c.dpi);
        PackedPage page(c.width, c.height);
        page.fill(0, 0, c.width - 1, c.height - 1);
        const HostCall call = call_checked(page, c.dpi);
        EXPECT_EQ(call.rc, c.rc);
        EXPECT_EQ(call.broken, "");
        if (c.rc == BLOCKSEG_OK) {
            EXPECT_EQ(call.image.width, c.work_width);
        }
        EXPECT_EQ(call.blocks.size(), c.blocks);
    }
}

TEST(ExtremeSizes, UnusableGeometryIsRefused) {
    struct Bad {
        int32_t width, height, dpi;
    };
    const std::vector<Bad> cases = {
        {0, 100, 100},         {100, 0, 100},         {-8, 100, 100}, {100, -1, 100},
        {INT32_MIN, 100, 100}, {100, INT32_MIN, 100}, {100, 100, 0},  {100, 100, -300},
        {100, 100, INT32_MIN}, {100, 100, INT32_MAX},
    };
    // One row of ink for every request: a call that must fail may not read any of it, and a row
    // table this short shows a read of a second row to the address sanitizer.
    std::vector<uint8_t> row(16, 0xFF);
    const std::vector<const uint8_t*> rows = {row.data()};
    for (const Bad& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at " << c.dpi);
        const HostCall call = call_checked(rows, c.width, c.dpi, nullptr, 0, 3, c.height);
        EXPECT_EQ(call.rc, BLOCKSEG_NO_WORKING_IMAGE);
        EXPECT_EQ(call.broken, "");
    }
    // No rows at all, for a page that is otherwise fine.
    const HostCall no_rows = call_checked({}, 100, 100, nullptr, 0, 3, 100);
    EXPECT_EQ(no_rows.rc, BLOCKSEG_NO_WORKING_IMAGE);
    EXPECT_EQ(no_rows.broken, "");
}

// An A0 page (841 x 1189 mm) at 1200 dpi, in two columns of text lines.  Its rows are taken from
// three buffers, a white one and one per kind of text row, so the 279 MB page costs 15 KB.
TEST(ExtremeSizes, A0At1200DpiWithSharedRows) {
    constexpr int32_t kWidth = 39732, kHeight = 56160, kDpi = 1200;
    constexpr int32_t kRowBytes = (kWidth + 7) / 8;
    // Columns, words and lines in source pixels (12 to a working pixel).
    constexpr int32_t kLeftColumn = 2400, kRightColumn = 21000, kColumnWidth = 16300;
    constexpr int32_t kWord = 420, kSpace = 140, kTop = 3000, kBottom = 53000;
    constexpr int32_t kLineHeight = 144, kLinePitch = 264;
    std::vector<uint8_t> white(kRowBytes, 0), text(kRowBytes, 0), indented(kRowBytes, 0);
    const auto set = [](std::vector<uint8_t>& row, int32_t x) {
        row[size_t(x) / 8] = uint8_t(row[size_t(x) / 8] | (0x80u >> (x % 8)));
    };
    for (int32_t column : {kLeftColumn, kRightColumn})
        for (int32_t x = column; x + kWord <= column + kColumnWidth; x += kWord + kSpace)
            for (int32_t k = 0; k < kWord; ++k) {
                set(text, x + k);
                if (x >= column + 2 * (kWord + kSpace)) set(indented, x + k);
            }
    std::vector<const uint8_t*> rows(kHeight, white.data());
    for (int32_t y = kTop; y < kBottom; ++y) {
        const int32_t line = (y - kTop) / kLinePitch;
        if ((y - kTop) % kLinePitch < kLineHeight)
            rows[size_t(y)] = line % 12 == 0 ? indented.data() : text.data();
    }

    const HostCall call = call_checked(rows, kWidth, kDpi);
    ASSERT_EQ(call.rc, BLOCKSEG_OK);
    EXPECT_EQ(call.broken, "");
    EXPECT_EQ(call.image.width, 3312);
    EXPECT_EQ(call.image.height, 4681);
    // Both columns are found: blocks start in each half of the page.
    bool left = false, right = false;
    for (const AppendedBlock& b : call.blocks) {
        left = left || b.right < call.image.width / 2;
        right = right || b.left > call.image.width / 2;
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

TEST(ExtremeSizes, HugeWorkingImagesAreRefused) {
    // An A0 page at 1200 dpi declared as 1 or 10 dpi would be resampled to 3973200 or 397320
    // pixels wide: terabytes or tens of gigabytes.  The call refuses it without reading a row.
    std::vector<uint8_t> row(4967, 0xFF);
    const std::vector<const uint8_t*> rows = {row.data()};
    for (int32_t dpi : {1, 10}) {
        SCOPED_TRACE(dpi);
        const HostCall call = call_checked(rows, 39732, dpi, nullptr, 0, 3, 56160);
        EXPECT_EQ(call.rc, BLOCKSEG_NO_WORKING_IMAGE);
        EXPECT_EQ(call.broken, "");
    }
}

// Rows of INT32_MAX pixels: the row length in bytes, (src_width + 7) / 8, must not overflow.  The rows
// here are white pages of address space that cost no memory; the call reads 268 MB per distinct row
// once, which takes a few seconds.
TEST(ExtremeSizes, RowsNearlyTwoGigapixelsWide) {
    constexpr int32_t kWidth = INT32_MAX;
    constexpr size_t kRowBytes = (size_t(kWidth) + 7) / 8;
    void* blank =
        mmap(nullptr, kRowBytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(blank, MAP_FAILED);
    // 2^24 dpi makes the working image 12800 pixels wide; it needs this many rows to be 1 high.
    constexpr int32_t kDpi = 1 << 24, kHeight = 167773;
    const std::vector<const uint8_t*> rows(kHeight, static_cast<const uint8_t*>(blank));
    const HostCall call = call_checked(rows, kWidth, kDpi);
    EXPECT_EQ(call.rc, BLOCKSEG_OK);
    EXPECT_EQ(call.broken, "");
    EXPECT_TRUE(call.blocks.empty());
    munmap(blank, kRowBytes);
}

}  // namespace
}  // namespace blockseg::reliability
