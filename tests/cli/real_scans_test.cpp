// real_scans_test.cpp - pages as scanners and phones deliver them: any width and height, grey and
// colour, read to the same blocks as the clean 1-bit page they show.
#include <gtest/gtest.h>

#include "cli_harness.h"

namespace blockseg::clitest {
namespace {

constexpr int32_t kDpi = 300;

// uneven_grey: the 1-bit page as an 8-bit scan: ink at level 40 on paper that darkens from 235 at
// the left edge to 175 at the right, so that only an adaptive threshold recovers the ink.
PixPtr uneven_grey(PIX* ink) {
    const int32_t w = pixGetWidth(ink), h = pixGetHeight(ink);
    PixPtr grey(pixConvert1To8(nullptr, ink, 0, 40));
    for (int32_t y = 0; y < h; ++y) {
        l_uint32* row = pixGetData(grey.get()) + y * pixGetWpl(grey.get());
        for (int32_t x = 0; x < w; ++x)
            if (GET_DATA_BYTE(row, x) == 0) SET_DATA_BYTE(row, x, l_uint8(235 - 60 * x / w));
    }
    return grey;
}

std::vector<Block> working_blocks(const std::string& file) {
    const CommandResult r = run_blockseg({file, "--format", "tsv", "--coords", "working", "-q"});
    EXPECT_EQ(r.exit_code, 0) << file << ": " << r.err;
    return parse_tsv(r.out);
}

TEST(RealScans, GreyAndColourPagesOfAnyWidthAndHeightAreBinarised) {
    // Odd widths and heights, as cropped scans, A4 at 200 dpi (1654 x 2339) or phone photos have.
    const struct {
        int32_t width, height;
        bool colour;
    } cases[] = {{1241, 1754, false}, {1240, 1753, false}, {1241, 1753, false}, {1241, 1753, true}};
    ScratchDir dir;
    for (const auto& c : cases) {
        PixPtr ink = draw_article(c.width, c.height, kDpi);
        PixPtr grey = uneven_grey(ink.get());
        PixPtr page(c.colour ? pixConvertTo32(grey.get()) : pixClone(grey.get()));
        const std::string file = dir.file(std::to_string(c.width) + "x" + std::to_string(c.height) + ".png");
        write_image(page.get(), file, IFF_PNG, kDpi);
        const std::vector<Block> expected = library_blocks(ink.get(), kDpi);
        ASSERT_GT(expected.size(), 5u);
        EXPECT_EQ(working_blocks(file), expected) << file;
    }
}

}  // namespace
}  // namespace blockseg::clitest
