// entry_point_test.cpp - local_topdown end to end on tiny packed pages: the records it appends, what
// it leaves alone, the requests it refuses, and geometry that does not fit 32-bit arithmetic.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "support/unit_fixture.h"
#include "api/layout_api.h"
#include "blocks/block_table.h"
#include "image/working_image.h"
#include "support/pbm.h"

namespace blockseg::testing {
namespace {

// Byte that fills the host's result array before a call, to see which bytes the call wrote.
constexpr uint8_t kHostFill = 0xA5;
// Records in a host's result array: room for a few already counted plus a full block table.
constexpr size_t kHostRecords = 16 + size_t(kBlockTableCapacity);

// A host: its page rows, its result array (filled with kHostFill) and its request.
struct Host {
    std::vector<const uint8_t*> rows;
    std::vector<CBlockResult> results;
    CLayoutRequest request{};

    Host(const PackedPage& page, int32_t dpi) : results(kHostRecords) {
        std::memset(static_cast<void*>(results.data()), kHostFill, results.size() * sizeof(CBlockResult));
        for (int32_t y = 0; y < page.height; ++y) rows.push_back(page.row(y));
        request.src_width = page.width;
        request.src_height = page.height;
        request.src_rows = rows.data();
        request.resolution = dpi;
        request.results = results.data();
    }
    int32_t call(int32_t reuse = 0) { return local_topdown(&request, reuse); }
    // untouched: whether record i still holds kHostFill in every byte.
    bool untouched(size_t i) const {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&results[i]);
        for (size_t k = 0; k < sizeof(CBlockResult); ++k)
            if (bytes[k] != kHostFill) return false;
        return true;
    }
};

// A 100-dpi page with three solid squares side by side, which the library returns as three blocks.
PackedPage three_squares() {
    PackedPage page(320, 160);
    page.fill(20, 40, 59, 79);
    page.fill(140, 40, 179, 79);
    page.fill(260, 40, 299, 79);
    return page;
}

// The blocks the library gives for the three squares (working pixels: one pixel to the right of the
// source, two lines outside the ink).
const std::vector<Block> kThreeSquareBlocks = {
    {19, 38, 62, 81, BT_HBANDS}, {139, 38, 182, 81, BT_HBANDS}, {259, 38, 302, 81, BT_HBANDS}};

bool same_table(const std::vector<CBlock>& a) {
    if (a.size() != size_t(g_table.count)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &g_table.blocks[i], sizeof(CBlock)) != 0) return false;
    return true;
}

std::vector<CBlock> copy_table() { return {g_table.blocks, g_table.blocks + g_table.count}; }

TEST(LocalTopdown, AppendsBehindTheRecordsTheHostCounted) {
    const PackedPage page = three_squares();
    Host host(page, 100);
    host.request.result_count = 5;
    // The reserved slots are never read: garbage there changes nothing.
    host.request.reserved1 = host.request.reserved2 = host.request.reserved3 = -1;
    host.request.reserved4 = host.request.reserved5 = host.request.reserved6 = 0x7fffffff;
    const CLayoutRequest before = host.request;

    ASSERT_EQ(host.call(), BLOCKSEG_OK);
    EXPECT_EQ(host.request.result_count, 8);
    for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(host.untouched(i)) << "record " << i;
    for (size_t i = 8; i < 12; ++i) EXPECT_TRUE(host.untouched(i)) << "record " << i;
    for (size_t i = 0; i < 3; ++i) {
        const CBlockResult& r = host.results[5 + i];
        const auto* bytes = reinterpret_cast<const uint8_t*>(&r);
        EXPECT_EQ((Block{r.left, r.top, r.right, r.bottom, r.type}), kThreeSquareBlocks[i]) << "block " << i;
        EXPECT_EQ(bytes[17], 0) << "block " << i;
        EXPECT_EQ(bytes[18], kHostFill) << "block " << i;
        EXPECT_EQ(bytes[19], kHostFill) << "block " << i;
    }
    // Only result_count of the host's request is written.
    CLayoutRequest expected = before;
    expected.result_count = 8;
    EXPECT_EQ(std::memcmp(&expected, &host.request, sizeof(CLayoutRequest)), 0);

    // A second call collects its blocks behind those of the first.
    ASSERT_EQ(host.call(), BLOCKSEG_OK);
    EXPECT_EQ(host.request.result_count, 11);
    EXPECT_EQ(host.results[8].left, kThreeSquareBlocks[0].left);
    EXPECT_EQ(host.results[10].left, kThreeSquareBlocks[2].left);
}

TEST(LocalTopdown, AppendsNothingWhenNoBlockRemains) {
    const PackedPage squares = three_squares();
    PackedPage blank(320, 160);
    PackedPage dot(320, 160);  // tightens to a block narrower than 10 pixels, which is dropped
    dot.fill(100, 50, 104, 54);
    const int32_t outside[4] = {400, 0, 600, 100};  // rectangle of interest right of the page
    const int32_t inverted[4] = {300, 100, 20, 40};
    struct Case {
        const char* name;
        const PackedPage* page;
        const int32_t* roi;
    } cases[] = {{"blank page", &blank, nullptr},
                 {"only a small dot", &dot, nullptr},
                 {"roi outside the page", &squares, outside},
                 {"inverted roi", &squares, inverted}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host(*c.page, 100);
        host.request.roi = c.roi;
        host.request.result_count = 3;
        ASSERT_EQ(host.call(), BLOCKSEG_OK);
        EXPECT_EQ(host.request.result_count, 3);
        EXPECT_TRUE(host.untouched(3));
    }
}

TEST(LocalTopdown, RefusesRequestsWithoutAWorkingImage) {
    PackedPage page = three_squares();
    struct Case {
        const char* name;
        int32_t width, height, dpi;
        bool rows;
    } cases[] = {
        {"resolution 0", 320, 160, 0, true},
        {"negative resolution", 320, 160, -100, true},
        {"width 0", 0, 160, 100, true},
        {"negative width", -8, 160, 100, true},
        {"height 0", 320, 0, 100, true},
        {"negative height", 320, -1, 100, true},
        {"no row table", 320, 160, 100, false},
        {"page narrower than resolution / 100", 2, 160, 300, true},
        {"working height 0", 320, 1, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host good(page, 100);
        ASSERT_EQ(good.call(), BLOCKSEG_OK);
        const std::vector<CBlock> table = copy_table();

        Host host(page, c.dpi);
        host.request.src_width = c.width;
        host.request.src_height = c.height;
        if (!c.rows) host.request.src_rows = nullptr;
        host.request.result_count = 2;
        EXPECT_EQ(host.call(), BLOCKSEG_NO_WORKING_IMAGE);
        EXPECT_EQ(host.request.result_count, 2);
        EXPECT_TRUE(host.untouched(2));
        EXPECT_TRUE(same_table(table)) << "the block table changed";

        // The failed build left no working image to reuse.
        Host again(page, 100);
        EXPECT_EQ(again.call(1), BLOCKSEG_NO_WORKING_IMAGE);
        EXPECT_EQ(again.request.result_count, 0);
    }
    EXPECT_EQ(local_topdown(nullptr, 0), BLOCKSEG_NO_WORKING_IMAGE);
}

TEST(LocalTopdown, ReusesOnlyAWorkingImageThatExists) {
    // Module state is per thread: a new thread sees the library as just loaded.
    std::thread fresh([] {
        const PackedPage page = three_squares();
        Host host(page, 100);
        EXPECT_EQ(host.call(1), BLOCKSEG_NO_WORKING_IMAGE);
        EXPECT_EQ(host.request.result_count, 0);
        ASSERT_EQ(host.call(0), BLOCKSEG_OK);
        // With reuse set, src_height, src_rows and resolution are not read.
        Host reuse(page, 0);
        reuse.request.src_rows = nullptr;
        reuse.request.src_height = -1;
        ASSERT_EQ(reuse.call(1), BLOCKSEG_OK);
        std::vector<Block> got;
        for (int32_t i = 0; i < reuse.request.result_count; ++i) {
            const CBlockResult& r = reuse.results[size_t(i)];
            got.push_back(Block{r.left, r.top, r.right, r.bottom, r.type});
        }
        EXPECT_EQ(got, kThreeSquareBlocks);
    });
    fresh.join();
}

TEST(LocalTopdown, ReturnsWorkingImageCoordinates) {
    // 768 x 960 at 300 dpi: a working image of 256 x 320, about a third of the page.
    PackedPage page(768, 960);
    page.fill(300, 300, 599, 599);
    std::vector<Block> blocks;
    ASSERT_EQ(segment(page, 300, nullptr, &blocks), BLOCKSEG_OK);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_NEAR(blocks[0].left, 100, 3);
    EXPECT_NEAR(blocks[0].top, 100, 3);
    EXPECT_NEAR(blocks[0].right, 200, 3);
    EXPECT_NEAR(blocks[0].bottom, 200, 3);
}

TEST(LocalTopdown, ComputesGeometryBeyond32BitProducts) {
    // The geometry of a request is stored before its storage is asked for, so a refused request
    // shows the geometry of pages far too large to build here.
    struct Case {
        const char* name;
        int32_t width, height, dpi;
        int32_t work_width, work_height;
    } cases[] = {
        // width * 100 = 3e9 does not fit 32 bits
        {"width x 100 overflows", 30'000'000, 600'000, 30'000'000, 104, 2},
        // height * W = 2.4e9 does not fit 32 bits
        {"height x W overflows", 400'000, 600'000, 10'000, 4000, 6000},
        {"A4 at 300 dpi", 2480, 3508, 300, 832, 1176},
    };
    const uint8_t row = 0;
    const uint8_t* rows[1] = {&row};  // never read: the build fails before the rows are used
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FailAllocations fail(0);
        CLayoutRequest request{};
        request.src_width = c.width;
        request.src_height = c.height;
        request.src_rows = rows;
        request.resolution = c.dpi;
        EXPECT_EQ(local_topdown(&request, 0), BLOCKSEG_NO_WORKING_IMAGE);
        EXPECT_EQ(g_work.work_width, c.work_width);
        EXPECT_EQ(g_work.work_bytes_per_row, c.work_width / 8);
        EXPECT_EQ(g_work.work_height, c.work_height);
    }
}

TEST(LocalTopdown, BuildsAPageWhoseWidthTimes100Overflows) {
    // 30,000,000 pixels wide at 30,000,000 dpi: W = 104, H = 2.  Rows need not be distinct.
    constexpr int32_t kWidth = 30'000'000;
    constexpr int32_t kHeight = 600'000;
    std::vector<uint8_t> row(size_t(kWidth + 7) / 8, 0);
    std::vector<const uint8_t*> rows(kHeight, row.data());
    CLayoutRequest request{};
    std::vector<CBlockResult> results(4);
    request.src_width = kWidth;
    request.src_height = kHeight;
    request.src_rows = rows.data();
    request.resolution = kWidth;
    request.results = results.data();
    ASSERT_EQ(local_topdown(&request, 0), BLOCKSEG_OK);
    EXPECT_EQ(g_work.work_width, 104);
    EXPECT_EQ(g_work.work_height, 2);
    EXPECT_EQ(request.result_count, 0);
}

TEST(LocalTopdown, RefusesAWorkingImageTooLargeToAddress) {
    const uint8_t row = 0;
    const uint8_t* rows[1] = {&row};  // never read
    CLayoutRequest request{};
    request.src_width = 2'000'000'000;
    request.src_height = 2'000'000'000;
    request.src_rows = rows;
    request.resolution = 100;
    EXPECT_EQ(local_topdown(&request, 0), BLOCKSEG_NO_WORKING_IMAGE);
    EXPECT_EQ(request.result_count, 0);
}

}  // namespace
}  // namespace blockseg::testing
