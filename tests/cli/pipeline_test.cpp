// pipeline_test.cpp - the host steps around the library on real pages: straightening a skewed
// scan, a rectangle of interest in source pixels, and coordinates in source pixels that match the
// library's working-image numbers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>

#include "cli_harness.h"
#include "pipeline/geometry.h"

namespace blockseg::clitest {
namespace {

using Json = nlohmann::json;

constexpr int32_t kDpi = 300;

Json run_json(const std::vector<std::string>& args) {
    const CommandResult r = run_blockseg(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.exit_code == 0 ? Json::parse(r.out) : Json();
}

TEST(Pipeline, DeskewStraightensASkewedScanAndRecordsTheAngle) {
    ScratchDir dir;
    PixPtr page = draw_article(1748, 2480, kDpi);
    const std::vector<Block> straight = library_blocks(page.get(), kDpi);
    const struct {
        double degrees;  // clockwise turn of the scan
        bool grey;
    } cases[] = {{1.5, false}, {-2.0, true}};
    for (const auto& c : cases) {
        PixPtr source(c.grey ? pixConvert1To8(nullptr, page.get(), 235, 30) : pixCopy(nullptr, page.get()));
        PixPtr skewed(pixRotate(source.get(), float(c.degrees * std::numbers::pi / 180), L_ROTATE_AREA_MAP,
                                L_BRING_IN_WHITE, 0, 0));
        const std::string path = dir.file(c.grey ? "skewed.jpg" : "skewed.png");
        write_image(skewed.get(), path, c.grey ? IFF_JFIF_JPEG : IFF_PNG, kDpi);
        EXPECT_EQ(run_json({path, "--no-deskew"})["deskew"], nullptr);
        EXPECT_EQ(run_json({path, "--no-preprocess"})["deskew"], nullptr);
        const Json fixed = run_json({path, "--deskew"});
        // A sure skew of more than a fifth of a degree is straightened without being asked.
        const Json by_default = run_json({path});
        EXPECT_EQ(by_default["blocks"], fixed["blocks"]) << path;
        EXPECT_EQ(by_default["preprocessing"], Json::array({"deskewed"})) << path;
        // Leptonica's estimate is the clockwise correction: the opposite of the skew.
        EXPECT_NEAR(double(fixed["deskew"]["angle"]), -c.degrees, 0.3) << path;
        EXPECT_GE(double(fixed["deskew"]["confidence"]), 3.0);
        EXPECT_EQ(fixed["width"], 1748);
        // The straightened page has the blocks of the page before it was turned.
        ASSERT_EQ(fixed["blocks"].size(), straight.size()) << path;
        for (size_t i = 0; i < straight.size(); ++i) {
            const Json& w = fixed["blocks"][i]["working"];
            EXPECT_NEAR(double(w["left"]), straight[i].left, 4) << path << " block " << i + 1;
            EXPECT_NEAR(double(w["top"]), straight[i].top, 4) << path << " block " << i + 1;
        }
    }
    // A straight page is left as it is.
    write_image(page.get(), dir.file("straight.png"), IFF_PNG, kDpi);
    EXPECT_EQ(run_json({dir.file("straight.png"), "--deskew"})["deskew"]["angle"], 0.0);
}

TEST(Pipeline, SourceCoordinatesCoverTheWorkingBlocksAndTheRectangleOfInterest) {
    ScratchDir dir;
    PixPtr page = draw_article(1748, 2480, kDpi);
    write_image(page.get(), dir.file("page.png"), IFF_PNG, kDpi);
    // The right column only: its blocks and none of the left column's.
    const host::Rect roi{880, 300, 1747, 2479};
    const std::string roi_text = "880,300,1747,2479";
    const Json page_json = run_json({dir.file("page.png"), "--roi", roi_text});
    const int32_t roi_values[4] = {roi.left, roi.top, roi.right, roi.bottom};
    const std::vector<Block> expected = library_blocks(page.get(), kDpi, roi_values);
    ASSERT_EQ(page_json["blocks"].size(), expected.size());
    EXPECT_EQ(page_json["roi"], Json::array({880, 300, 1747, 2479}));
    const double scale = double(page_json["width"]) / double(page_json["working"]["width"]);
    // Blocks keep the library's margin of a few working pixels around their ink, also at the edge
    // of the rectangle of interest.
    const double margin = 5 * scale;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Json& b = page_json["blocks"][i];
        EXPECT_EQ(b["working"]["left"], expected[i].left);
        EXPECT_EQ(b["working"]["bottom"], expected[i].bottom);
        EXPECT_GE(b["left"], roi.left - margin);
        EXPECT_GE(b["top"], roi.top - margin);
        EXPECT_LE(b["right"], 1747);
        EXPECT_LE(b["bottom"], 2479);
        EXPECT_NEAR(double(b["left"]), expected[i].left * scale, 2 * scale);
        EXPECT_NEAR(double(b["bottom"]), expected[i].bottom * scale, 2 * scale);
    }
}

}  // namespace
}  // namespace blockseg::clitest
