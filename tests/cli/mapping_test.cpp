// mapping_test.cpp - working rectangles back to source pixels: the exact spans of small cases, and
// on drawn pages at many resolutions, source rectangles that hold the block's ink with no more paper
// around it than the library's own margin of a few working pixels.
#include <gtest/gtest.h>

#include <random>

#include "cli_harness.h"
#include "pipeline/mapping.h"

namespace blockseg::clitest {
namespace {

using host::Rect;
using host::SourceMap;
using host::working_geometry;

TEST(SourceMap, ReducedPageGivesEachWorkingPixelTheSourcePixelsUpToTheNextSample) {
    // 16 x 16 at 200 dpi: an 8 x 8 working image.  Columns sample 0, 1, 3, 5, ..., 13; rows sample
    // 1, 3, ..., 13 and the last row stays white.
    const SourceMap map(16, 16, working_geometry(16, 16, 200));
    EXPECT_EQ(map.to_source(Rect{0, 0, 0, 0}), (Rect{0, 0, 0, 2}));
    EXPECT_EQ(map.to_source(Rect{1, 1, 2, 2}), (Rect{1, 3, 4, 6}));
    EXPECT_EQ(map.to_source(Rect{7, 6, 7, 6}), (Rect{13, 13, 15, 13}));
    EXPECT_EQ(map.to_source(Rect{0, 7, 7, 7}), (Rect{0, 14, 15, 15}));
    // Out of range coordinates are clamped to the page.
    EXPECT_EQ(map.to_source(Rect{-5, -5, 100, 100}), (Rect{0, 0, 15, 15}));
}

TEST(SourceMap, EnlargedPageGivesRepeatedSamplesOneSourcePixel) {
    // 8 x 8 at 50 dpi: a 16 x 16 working image; columns sample 0, 0, 0, 0, 1, 1, 2, 2, ..., 6, 6.
    const SourceMap map(8, 8, working_geometry(8, 8, 50));
    EXPECT_EQ(map.to_source(Rect{0, 0, 1, 1}), (Rect{0, 0, 0, 0}));
    // Rows sample 0, 0, 1, 1, 2, 2, ..., 7 and the last stays white.
    EXPECT_EQ(map.to_source(Rect{4, 4, 5, 5}), (Rect{1, 2, 1, 2}));
    EXPECT_EQ(map.to_source(Rect{14, 0, 15, 0}).right, 7);  // the last sample owns the dropped pixel 7
}

constexpr int32_t kMarginAllowance = 4;  // working pixels

TEST(SourceMap, BlocksMapOntoTheirInk) {
    std::mt19937 rng(7);
    int checked = 0;
    for (const int32_t dpi : {72, 100, 150, 200, 240, 300, 400, 600}) {
        for (int trial = 0; trial < 4; ++trial) {
            const int32_t width = std::uniform_int_distribution<int32_t>(dpi * 3, dpi * 5)(rng);
            const int32_t height = std::uniform_int_distribution<int32_t>(dpi * 3, dpi * 5)(rng);
            const auto coord = [&](int32_t size) { return std::uniform_int_distribution<int32_t>(0, size / 3)(rng); };
            const Rect ink{coord(width), coord(height), width / 2 + coord(width), height / 2 + coord(height)};
            PixPtr page(pixCreate(width, height, 1));
            pixRasterop(page.get(), ink.left, ink.top, ink.right - ink.left + 1, ink.bottom - ink.top + 1, PIX_SET,
                        nullptr, 0, 0);
            const std::vector<Block> blocks = library_blocks(page.get(), dpi);
            ASSERT_EQ(blocks.size(), 1u) << width << " x " << height << " at " << dpi;
            const host::WorkingGeometry work = working_geometry(width, height, dpi);
            const SourceMap map(width, height, work);
            const Rect got = map.to_source(Rect{blocks[0].left, blocks[0].top, blocks[0].right, blocks[0].bottom});
            // The library's blocks keep a margin of about 2 working pixels around their ink; allow
            // 4 working pixels' worth of source pixels.
            const int32_t slack_x = kMarginAllowance * int32_t(((width + 7) / 8 * 8 + work.width - 1) / work.width);
            const int32_t slack_y = kMarginAllowance * int32_t((height + work.height - 1) / work.height);
            SCOPED_TRACE(::testing::Message() << width << " x " << height << " at " << dpi << " dpi");
            EXPECT_LE(got.left, ink.left);
            EXPECT_LE(got.top, ink.top);
            EXPECT_GE(got.right, ink.right);
            EXPECT_GE(got.bottom, ink.bottom);
            EXPECT_LE(ink.left - got.left, slack_x);
            EXPECT_LE(ink.top - got.top, slack_y);
            EXPECT_LE(got.right - ink.right, slack_x);
            EXPECT_LE(got.bottom - ink.bottom, slack_y);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 32);
}

}  // namespace
}  // namespace blockseg::clitest
