// working_image_test.cpp - the working image: its geometry, the vertical and horizontal resampling,
// and the root block built from the whole image or the scaled and clipped rectangle of interest.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "support/unit_fixture.h"
#include "api/request_copy.h"
#include "blocks/block_table.h"
#include "image/working_image.h"
#include "support/fixture.h"

namespace blockseg::testing {
namespace {

// A source page all of whose rows are one shared row, every byte of it `fill`.
struct UniformPage {
    std::vector<uint8_t> row;
    std::vector<const uint8_t*> rows;
    UniformPage(int32_t width, int32_t height, uint8_t fill)
        : row(size_t(width + 7) / 8, fill), rows(size_t(height), row.data()) {}
};

// set_request: makes the request copy describe a page, as local_topdown does before prepare_page.
void set_request(int32_t width, int32_t height, const uint8_t* const* rows, int32_t dpi,
                 const int32_t* roi = nullptr) {
    g_request = CLayoutRequest{};
    g_request.src_width = width;
    g_request.src_height = height;
    g_request.src_rows = rows;
    g_request.resolution = dpi;
    g_request.roi = roi;
}

bool row_is(int32_t y, uint8_t value) {
    for (int32_t i = 0; i < g_work.work_bytes_per_row; ++i)
        if (g_work.work_rows[y][i] != value) return false;
    return true;
}

TEST(WorkingImage, GeometryOfTheWorkedExamples) {
    struct Case {
        int32_t width, height, dpi;
        int32_t bytes, work_width, work_height;
    } cases[] = {
        {2480, 3508, 300, 104, 832, 1176},  // A4 at 300 dpi
        {1700, 2200, 200, 107, 856, 1107},
        {1001, 1400, 100, 126, 1008, 1409},  // a slight enlargement
        {1000, 1400, 100, 125, 1000, 1400},  // exactly the page
        {3, 30, 300, 1, 8, 80},              // w0 = 1 still gives a byte per row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " at " << c.dpi);
        const UniformPage page(c.width, c.height, 0xFF);  // all ink
        set_request(c.width, c.height, page.rows.data(), c.dpi);
        put_blocks({block(1, 2, 3, 4), block(5, 6, 7, 8)});
        ASSERT_EQ(prepare_page(0), 1);
        EXPECT_EQ(g_work.work_bytes_per_row, c.bytes);
        EXPECT_EQ(g_work.work_width, c.work_width);
        EXPECT_EQ(g_work.work_height, c.work_height);
        // Every working row is written from the page except the last, which stays white.
        EXPECT_TRUE(row_is(0, 0xFF));
        EXPECT_TRUE(row_is(c.work_height - 2, 0xFF));
        EXPECT_TRUE(row_is(c.work_height - 1, 0x00));
        // The table is emptied and holds the undecided root: the whole image.
        ASSERT_EQ(g_table.count, 1);
        const CBlock& root = g_table.blocks[0];
        EXPECT_EQ(rect_of(root), rect_of(block(0, 0, c.work_width - 1, c.work_height - 1)));
        EXPECT_EQ(root.type, BT_UNDECIDED);
        EXPECT_EQ(root.group_open, 0);
        EXPECT_EQ(root.group_close, 0);
    }
}

TEST(WorkingImage, PageAt100DpiMovesOnePixelRight) {
    constexpr int32_t kW = 64, kH = 32;
    std::vector<std::vector<uint8_t>> src(kH, std::vector<uint8_t>(kW / 8));
    std::vector<const uint8_t*> rows;
    uint32_t seed = 12345;
    for (auto& row : src) {
        for (auto& byte : row) {
            seed = seed * 1103515245u + 12345u;
            byte = uint8_t(seed >> 16);
        }
        rows.push_back(row.data());
    }
    const auto src_ink = [&](int32_t x, int32_t y) { return (src[y][x >> 3] & kPixelMask[x & 7]) != 0; };
    set_request(kW, kH, rows.data(), 100);
    ASSERT_EQ(prepare_page(0), 1);
    ASSERT_EQ(g_work.work_width, kW);
    ASSERT_EQ(g_work.work_height, kH);
    for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
            // Working pixels 0 and 1 both take source pixel 0; source pixel W - 1 is dropped.
            const bool expected = y < kH - 1 && src_ink(x == 0 ? 0 : x - 1, y);
            ASSERT_EQ(pixel_is_ink(x, y), expected) << "pixel " << x << ", " << y;
        }
}

// Source row s of the row-table tests carries a single ink pixel at column s.  At equal width the
// working row shows it at column s + 1 (source pixel 0 fills columns 0 and 1), so the rightmost ink
// pixel of a working row, minus 1, names its source row; -1 stands for a white row.
int32_t source_row_of(int32_t y) {
    for (int32_t x = g_work.work_width - 1; x >= 0; --x)
        if (pixel_is_ink(x, y)) return x - 1;
    return -1;
}

TEST(WorkingImage, NormalizeImageRowTables) {
    struct Case {
        int32_t src_height, work_height;
        std::vector<int32_t> source_rows;  // of working rows 0, 1, ...; -1 white
    } cases[] = {
        {16, 8, {1, 3, 5, 7, 9, 11, 13, -1}},
        {24, 8, {2, 5, 8, 11, 14, 17, 20, -1}},
        {8, 8, {0, 1, 2, 3, 4, 5, 6, -1}},
        {6, 4, {0, 2, 3, -1}},
        {4, 6, {0, 1, 1, 2, 3, -1}},
        {8, 16, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, -1}},
    };
    constexpr int32_t kW = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.src_height << " -> " << c.work_height);
        // Exactly src_height rows of exactly kW / 8 bytes: a read beyond either is caught by ASan.
        std::vector<std::vector<uint8_t>> src(size_t(c.src_height), std::vector<uint8_t>(kW / 8));
        std::vector<const uint8_t*> rows;
        for (int32_t s = 0; s < c.src_height; ++s) {
            src[size_t(s)][size_t(s >> 3)] = kPixelMask[s & 7];
            rows.push_back(src[size_t(s)].data());
        }
        make_working_image(kW, c.work_height);
        set_request(kW, c.src_height, rows.data(), 100);
        ASSERT_EQ(normalize_image(), 1);
        std::vector<int32_t> got;
        for (int32_t y = 0; y < c.work_height; ++y) got.push_back(source_row_of(y));
        EXPECT_EQ(got, c.source_rows);
    }
}

TEST(WorkingImage, NormalizeImageWithoutRowsWritesNothing) {
    make_working_image(16, 8);
    ink(3, 2);
    set_request(16, 8, nullptr, 100);
    EXPECT_EQ(normalize_image(), 0);
    EXPECT_TRUE(pixel_is_ink(3, 2));
}

// The ways a row is resampled horizontally: scale_row itself, and normalize_image, which works out
// once per page which source pixel each working pixel takes, or, when it cannot have storage for
// that, runs scale_row on every row.
enum class Resampler { kScaleRow, kPlanned, kUnplanned };

const char* resampler_name(Resampler r) {
    switch (r) {
        case Resampler::kScaleRow: return "scale_row";
        case Resampler::kPlanned: return "normalize_image, planned";
        case Resampler::kUnplanned: return "normalize_image, unplanned";
    }
    return "";
}

// resample: the destination row of dst_bytes that a resampler makes of src.  Through normalize_image
// the page is two rows high (src its row 0) and working row 0 is returned.
std::vector<uint8_t> resample(Resampler r, const std::vector<uint8_t>& src, int32_t dst_bytes) {
    const int32_t src_bytes = int32_t(src.size());
    if (r == Resampler::kScaleRow) {
        std::vector<uint8_t> dst(size_t(dst_bytes), 0xFF);  // scale_row clears it first
        scale_row(src.data(), src_bytes, dst.data(), dst_bytes);
        return dst;
    }
    make_working_image(dst_bytes * 8, 2);
    const std::vector<uint8_t> white(src.size(), 0);
    const uint8_t* rows[2] = {src.data(), white.data()};
    set_request(src_bytes * 8, 2, rows, 100);
    {
        FailAllocations fail(r == Resampler::kUnplanned ? 0 : -1);
        EXPECT_EQ(normalize_image(), 1);
    }
    return {g_work.work_rows[0], g_work.work_rows[0] + dst_bytes};
}

constexpr Resampler kResamplers[] = {Resampler::kScaleRow, Resampler::kPlanned, Resampler::kUnplanned};

TEST(WorkingImage, RowResamplingPixelTables) {
    struct Case {
        int32_t src_bytes, dst_bytes;
        std::vector<int32_t> source_pixels;  // of destination pixels 0, 1, ...
    } cases[] = {
        {2, 1, {0, 1, 3, 5, 7, 9, 11, 13}},
        {3, 1, {0, 2, 5, 8, 11, 14, 17, 20}},
        {1, 1, {0, 0, 1, 2, 3, 4, 5, 6}},
        {1, 2, {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6}},
    };
    for (const Resampler r : kResamplers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << resampler_name(r) << ": " << c.src_bytes * 8 << " -> "
                                              << c.dst_bytes * 8);
            // One source pixel at a time: the destination pixels that turn ink are those it feeds.
            for (int32_t s = 0; s < c.src_bytes * 8; ++s) {
                std::vector<uint8_t> src(size_t(c.src_bytes), 0);
                src[size_t(s >> 3)] = kPixelMask[s & 7];
                const std::vector<uint8_t> dst = resample(r, src, c.dst_bytes);
                for (int32_t d = 0; d < c.dst_bytes * 8; ++d) {
                    const bool ink_at_d = (dst[size_t(d >> 3)] & kPixelMask[d & 7]) != 0;
                    EXPECT_EQ(ink_at_d, c.source_pixels[size_t(d)] == s)
                        << "source pixel " << s << ", destination pixel " << d;
                }
            }
        }
    }
}

TEST(WorkingImage, NormalizeImageResamplesRowsAsScaleRowDoes) {
    // Reductions and enlargements beyond the table, on rows of random ink: short rows, rows of
    // pages at 300, 200 and 100 dpi and an enlargement, and reductions by about 8 to 1 and more.
    const std::pair<int32_t, int32_t> sizes[] = {{13, 4}, {10, 7}, {7, 10}, {1, 8}, {3, 50},
                                                 {310, 104}, {213, 107}, {125, 125}, {20, 40},
                                                 {9, 1}, {17, 2}, {35, 4}, {16, 1}, {40, 3}, {160, 19}};
    uint32_t seed = 99;
    for (const auto& [src_bytes, dst_bytes] : sizes) {
        SCOPED_TRACE(::testing::Message() << src_bytes * 8 << " -> " << dst_bytes * 8);
        for (int trial = 0; trial < 8; ++trial) {
            std::vector<uint8_t> src(static_cast<size_t>(src_bytes));
            for (auto& byte : src) {
                seed = seed * 1103515245u + 12345u;
                byte = trial == 0 ? 0xFF : uint8_t(seed >> 16);
            }
            const std::vector<uint8_t> expected = resample(Resampler::kScaleRow, src, dst_bytes);
            EXPECT_EQ(resample(Resampler::kPlanned, src, dst_bytes), expected);
            EXPECT_EQ(resample(Resampler::kUnplanned, src, dst_bytes), expected);
        }
    }
}

// The A4 page of the examples, white: W = 832, H = 1176.
constexpr int32_t kA4Width = 2480, kA4Height = 3508, kA4Dpi = 300;

TEST(WorkingImage, RootFromTheRectangleOfInterest) {
    struct Case {
        const char* name;
        int32_t roi[4];
        CBlock root;
    } cases[] = {
        {"worked example", {300, 600, 1500, 2400}, block(100, 201, 503, 805)},
        {"outside on the right", {2500, 0, 3000, 100}, block(0, 0, 0, 0)},
        {"outside below", {0, 3600, 100, 3700}, block(0, 0, 0, 0)},
        {"inverted", {1500, 600, 300, 2400}, block(0, 0, 0, 0)},
        {"one column wide", {300, 600, 301, 2400}, block(0, 0, 0, 0)},
        {"two columns wide", {300, 600, 304, 2400}, block(100, 201, 101, 805)},
        {"one row high", {300, 600, 1500, 601}, block(0, 0, 0, 0)},
        {"negative coordinates", {-50, -100, 1500, 2400}, block(0, 0, 503, 805)},
        {"beyond the page", {300, 600, 5000, 9000}, block(100, 201, 831, 1175)},
        // c x W does not fit 32 bits for these
        {"huge right and bottom", {300, 600, 2'000'000'000, 2'000'000'000}, block(100, 201, 831, 1175)},
        {"huge negative left and top", {-2'000'000'000, -2'000'000'000, 1500, 2400}, block(0, 0, 503, 805)},
        // c x 832 lies just above 2^32: wrapped to 32 bits it would scale to a column near 0
        {"right just past 2^32 / 832", {300, 600, 5'162'221, 2400}, block(100, 201, 831, 805)},
        {"left just past 2^32 / 832", {5'162'224, 600, 1500, 2400}, block(0, 0, 0, 0)},
    };
    const UniformPage page(kA4Width, kA4Height, 0x00);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_request(kA4Width, kA4Height, page.rows.data(), kA4Dpi, c.roi);
        ASSERT_EQ(prepare_page(0), 1);
        ASSERT_EQ(g_table.count, 1);
        EXPECT_EQ(rect_of(g_table.blocks[0]), rect_of(c.root));
        EXPECT_EQ(g_table.blocks[0].type, BT_UNDECIDED);
    }
}

TEST(WorkingImage, ReuseScalesTheRoiByTheNewWidthAndTheStoredImage) {
    const UniformPage page(kA4Width, kA4Height, 0x00);
    set_request(kA4Width, kA4Height, page.rows.data(), kA4Dpi);
    ASSERT_EQ(prepare_page(0), 1);
    ink(500, 600);

    // Only src_width and roi are read: W = 832 stays, and the factor is 832 / 1240.
    const int32_t roi[4] = {300, 600, 1500, 2400};
    set_request(1240, -1, nullptr, 0, roi);
    put_blocks({block(1, 2, 3, 4), block(5, 6, 7, 8)});
    ASSERT_EQ(prepare_page(1), 1);
    EXPECT_EQ(g_work.work_width, 832);
    EXPECT_EQ(g_work.work_height, 1176);
    EXPECT_TRUE(pixel_is_ink(500, 600)) << "the working image was rebuilt";
    ASSERT_EQ(g_table.count, 1);
    EXPECT_EQ(rect_of(g_table.blocks[0]), rect_of(block(201, 402, 831, 1175)));

    set_request(0, 0, nullptr, 0);
    ASSERT_EQ(prepare_page(1), 1);
    EXPECT_EQ(rect_of(g_table.blocks[0]), rect_of(block(0, 0, 831, 1175)));

    // A rectangle of interest cannot be scaled by a width of 0 or less: refused, table untouched.
    for (int32_t width : {0, -2480}) {
        set_request(width, kA4Height, page.rows.data(), kA4Dpi, roi);
        put_blocks({block(1, 2, 3, 4)});
        EXPECT_EQ(prepare_page(1), 0) << "src_width " << width;
        EXPECT_EQ(g_table.count, 1);
        EXPECT_EQ(rect_of(g_table.blocks[0]), "{1, 2, 3, 4}");
    }
}

}  // namespace
}  // namespace blockseg::testing
