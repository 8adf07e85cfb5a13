// golden_test.cpp - golden regression test: the blocks of a fixed set of pages (the bundled sample,
// drawn pages and generated pages that mix columns, pictures, drawings, rules and noise at 150 to
// 600 dpi) must stay exactly those stored in expected/NAME.blocks, in order.  Every change, in
// particular for speed, must keep them identical.
//
// With BLOCKSEG_GOLDEN_UPDATE=1 in the environment the test writes the files instead of comparing:
// a deliberate step (`make golden-update`), after which the differences are reviewed by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/pbm.h"
#include "support/synthetic_page.h"

#ifdef BLOCKSEG_GOLDEN_HAVE_LEPTONICA
#include <leptonica/allheaders.h>
#endif

namespace blockseg::testing {
namespace {

struct GoldenCase {
    std::string name;
    // The page's blocks, formatted; empty when the page cannot be had (a missing or unreadable file).
    std::function<std::string()> run;
};

// blocks_of: segments page at dpi (optionally with a rectangle of interest) and formats the result
// with its return code, so that a change of either shows.
std::string blocks_of(const PackedPage& page, int32_t dpi, const int32_t* roi = nullptr,
                      int32_t reuse = 0) {
    std::vector<Block> blocks;
    const int32_t rc = segment(page, dpi, roi, &blocks, reuse);
    return "rc " + std::to_string(rc) + "\n" + format_blocks(blocks);
}

SynthLayout mixed(int32_t dpi) {
    SynthLayout s;
    s.dpi = dpi;
    s.columns = 2;
    s.pictures = 1;
    s.drawings = 1;
    s.rules = 2;
    s.speck_density = 3.0;
    s.seed = 11;
    return s;
}

SynthLayout page_layout(int32_t columns, int32_t pictures, int32_t drawings, int32_t rules,
                        double specks, uint32_t seed, bool vertical = false) {
    SynthLayout s;
    s.columns = columns;
    s.pictures = pictures;
    s.drawings = drawings;
    s.rules = rules;
    s.speck_density = specks;
    s.seed = seed;
    s.vertical_text = vertical;
    return s;
}

// A page drawn here: a title across two columns of paragraphs of text-like lines.
PackedPage drawn_two_columns() {
    PackedPage p(850, 1100);  // 100 dpi, letter
    p.fill(100, 80, 750, 110);  // title
    for (int32_t column = 0; column < 2; ++column) {
        const int32_t left = column == 0 ? 80 : 450;
        int32_t y = 160;
        for (int32_t paragraph = 0; paragraph < 4; ++paragraph) {
            for (int32_t line = 0; line < 8; ++line, y += 14) {
                // Words of varying length, so that no white column runs down a paragraph.
                for (int32_t x = left, word = line; x < left + 300; ++word) {
                    const int32_t length = 12 + (word * 17) % 29;
                    p.fill(x, y, std::min(x + length, left + 320), y + 9);
                    x += length + 5;
                }
            }
            y += 30;
        }
    }
    return p;
}

std::vector<GoldenCase> golden_cases() {
    std::vector<GoldenCase> cases;
    const auto add_synth = [&](const std::string& name, const SynthLayout& s) {
        cases.push_back({name, [s] { return blocks_of(synth_page(s), s.dpi); }});
    };
    add_synth("one_column_300", page_layout(1, 0, 0, 0, 0.0, 1));
    add_synth("two_columns_picture_300", page_layout(2, 1, 0, 1, 0.0, 2));
    add_synth("three_columns_mixed_300", page_layout(3, 2, 1, 2, 1.0, 3));
    add_synth("four_columns_300", page_layout(4, 1, 1, 3, 0.0, 4));
    add_synth("vertical_text_300", page_layout(3, 0, 0, 0, 0.0, 5, true));
    add_synth("noisy_300", page_layout(2, 1, 0, 0, 60.0, 6));
    add_synth("drawings_300", page_layout(2, 0, 3, 0, 0.0, 7));
    for (const int32_t dpi : {150, 200, 300, 600}) add_synth("mixed_" + std::to_string(dpi), mixed(dpi));
    cases.push_back({"block_grid_300", [] { return blocks_of(synth_block_grid(300, 400, 8), 300); }});
    cases.push_back({"mixed_300_region", [] {
        const int32_t roi[4] = {200, 300, 1600, 2400};
        return blocks_of(synth_page(mixed(300)), 300, roi);
    }});
    cases.push_back({"mixed_300_reuse", [] {
        // A second call on the image the first one built, for another region.
        const PackedPage page = synth_page(mixed(300));
        const int32_t first[4] = {0, 0, 1240, 3508};
        const int32_t second[4] = {1240, 0, 2479, 3507};
        return blocks_of(page, 300, first) + blocks_of(page, 300, second, 1);
    }});
    cases.push_back({"drawn_two_columns_100", [] { return blocks_of(drawn_two_columns(), 100); }});
    cases.push_back({"blank_300", [] { return blocks_of(PackedPage(2480, 3508), 300); }});
#ifdef BLOCKSEG_GOLDEN_HAVE_LEPTONICA
    cases.push_back({"sample_page", []() -> std::string {
        if (!std::ifstream(BLOCKSEG_SAMPLE_PAGE)) return {};
        PIX* pix = pixRead(BLOCKSEG_SAMPLE_PAGE);
        if (pix == nullptr) return {};
        PIX* bin = pixConvertTo1(pix, 128);  // also undoes a colour map, whichever way it runs
        if (bin == nullptr) {
            pixDestroy(&pix);
            return {};
        }
        PackedPage page(pixGetWidth(bin), pixGetHeight(bin));
        for (int32_t y = 0; y < page.height; ++y) {
            const l_uint32* line = pixGetData(bin) + int64_t{y} * pixGetWpl(bin);
            for (int32_t x = 0; x < page.width; ++x)
                if (GET_DATA_BIT(line, x)) page.set(x, y);
        }
        const int32_t dpi = pixGetXRes(bin) > 0 ? pixGetXRes(bin) : 300;
        pixDestroy(&bin);
        pixDestroy(&pix);
        return blocks_of(page, dpi);
    }});
#endif
    return cases;
}

std::string read_file(const std::string& path, bool* found) {
    std::ifstream in(path);
    *found = static_cast<bool>(in);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Golden, EveryPageKeepsItsBlocks) {
    const bool update = std::getenv("BLOCKSEG_GOLDEN_UPDATE") != nullptr;
    for (const GoldenCase& c : golden_cases()) {
        SCOPED_TRACE(c.name);
        const std::string got = c.run();
        if (got.empty()) {
            ADD_FAILURE() << "the page of " << c.name << " could not be had (missing or unreadable)";
            continue;
        }
        const std::string path = std::string(BLOCKSEG_GOLDEN_DIR) + "/" + c.name + ".blocks";
        if (update) {
            std::ofstream(path) << got;
            continue;
        }
        bool found = false;
        const std::string expected = read_file(path, &found);
        ASSERT_TRUE(found) << "no golden file " << c.name
                           << ".blocks: run `make golden-update` and review it";
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
}  // namespace blockseg::testing
