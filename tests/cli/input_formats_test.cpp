// input_formats_test.cpp - every input form reaches the library as the same 1-bit page: image
// formats, multi-page TIFF, colormaps, grey and colour pages, standard input and file lists.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_harness.h"

namespace blockseg::clitest {
namespace {

using Json = nlohmann::json;

constexpr int32_t kDpi = 300;
constexpr int32_t kWidth = 1748, kHeight = 2480;  // A5 at 300 dpi

// Runs the command and returns its blocks in working coordinates, the form in which library_blocks
// gives them, so the two compare directly. The -q keeps warnings quiet. A bad exit code is
// recorded but does not stop the test, and the output is parsed anyway.
std::vector<Block> working_blocks(const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--format", "tsv", "--coords", "working", "-q"});
    const CommandResult r = run_blockseg(all, input);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return parse_tsv(r.out);
}

// The page and its expected blocks are made once and shared by all tests here, so a test must not
// change page_. The scratch directory is new for each test.
class InputFormats : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // release() hands the image over to the raw static pointer, so TearDownTestSuite has to
        // destroy it.
        page_ = draw_article(kWidth, kHeight, kDpi).release();
        // The reference comes from calling the library directly on the drawn page, without any
        // file in between.
        expected_ = new std::vector<Block>(library_blocks(page_, kDpi));
    }
    static void TearDownTestSuite() {
        pixDestroy(&page_);
        delete expected_;
    }
    static PIX* page_;
    static std::vector<Block>* expected_;
    ScratchDir dir_;
};
// Static members need these definitions outside the class; they stay null until SetUpTestSuite
// runs.
PIX* InputFormats::page_ = nullptr;
std::vector<Block>* InputFormats::expected_ = nullptr;

TEST_F(InputFormats, OneBitFilesPassBitForBit) {
    // Guards against a page with hardly any blocks, on which the comparisons below would prove
    // little.
    ASSERT_GT(expected_->size(), 10u);
    const struct {
        const char* name;
        int32_t format;
    } cases[] = {{"page.png", IFF_PNG}, {"page.pbm", IFF_PNM}, {"page.tif", IFF_TIFF_G4},
                 {"page-lzw.tif", IFF_TIFF_LZW}, {"page.bmp", IFF_BMP}};
    for (const auto& c : cases) {
        write_image(page_, dir_.file(c.name), c.format, kDpi);
        EXPECT_EQ(working_blocks({dir_.file(c.name), "--dpi", "300"}), *expected_) << c.name;
    }
}

// monochrome_bmp: a 1-bit BMP of the page as Windows tools write it: palette entry 0 black, entry 1
// white, rows bottom up, so that ink is stored as 0.
std::string monochrome_bmp(PIX* page) {
    const uint32_t w = uint32_t(pixGetWidth(page)), h = uint32_t(pixGetHeight(page));
    // BMP rows are padded to whole 4-byte words: 1748 pixels need 219 bytes and take 1779 / 32 * 4
    // = 220. The pixels start at byte 62, after the 14-byte file header, the 40-byte info header
    // and two palette entries of 4 bytes.
    const uint32_t stride = (w + 31) / 32 * 4, offset = 14 + 40 + 8;
    std::string bytes(offset + stride * h, '\0');
    // Writes the low n bytes of v with the lowest first, as BMP wants, whatever the byte order of
    // the machine. The offset 62 becomes 3e 00 00 00.
    const auto put = [&bytes](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, uint32_t(bytes.size()), 4);
    put(10, offset, 4);
    put(14, 40, 4);
    put(18, w, 4);
    // A positive height means that the rows are stored from the bottom up.
    put(22, h, 4);
    put(26, 1, 2);   // planes
    put(28, 1, 2);   // bits per pixel
    put(46, 2, 4);   // colours used
    put(58, 0xffffff, 4);  // entry 1 white; entry 0 stays black
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            l_uint32 v = 0;
            // File row 0 is the bottom row of the page, hence h - 1 - y.
            pixGetPixel(page, l_int32(x), l_int32(h - 1 - y), &v);
            // In a 1-bit Leptonica image 0 is paper, so paper sets the bit and gets the white
            // entry 1, while ink keeps the 0 from the initial fill. The leftmost pixel is the
            // highest bit: x = 10 sets 0x20 in byte 1 of the row.
            if (v == 0) bytes[offset + y * stride + x / 8] = char(bytes[offset + y * stride + x / 8] | (0x80 >> (x % 8)));
        }
    return bytes;
}

TEST_F(InputFormats, PalettesListingBlackFirstKeepInkAsInk) {
    write_file(dir_.file("paint.bmp"), monochrome_bmp(page_));
    EXPECT_EQ(working_blocks({dir_.file("paint.bmp"), "--dpi", "300"}), *expected_);
    // The same page as indices into a palette whose entry 0 is black, in PNG, TIFF and GIF (which
    // Leptonica reads with its colormap).
    for (const auto& [name, format] : {std::pair{"inverted.png", IFF_PNG}, std::pair{"inverted.tif", IFF_TIFF},
                                       std::pair{"inverted.gif", IFF_GIF}}) {
        // A null destination makes a new image and leaves the shared page_ alone. Ink is now index
        // 0, which the palette below shows as black, so the picture looks the same as before.
        PixPtr negative(pixInvert(nullptr, page_));
        PIXCMAP* cmap = pixcmapCreate(1);
        // Colours get their index in the order they are added, so black has to come first.
        pixcmapAddColor(cmap, 0, 0, 0);
        pixcmapAddColor(cmap, 255, 255, 255);
        // The image takes over the colormap and frees it, so there is no separate destroy.
        pixSetColormap(negative.get(), cmap);
        write_image(negative.get(), dir_.file(name), format, kDpi);
        EXPECT_EQ(working_blocks({dir_.file(name), "--dpi", "300"}), *expected_) << name;
    }
}

TEST_F(InputFormats, GreyAndColourPagesAreBinarised) {
    // Two grey levels: split exactly.  The page on uneven grey paper as JPEG and PGM, and in colour
    // as WebP and PPM: Sauvola's threshold finds the same blocks.
    PixPtr two_levels(pixConvert1To8(nullptr, page_, 255, 0));
    write_image(two_levels.get(), dir_.file("grey.png"), IFF_PNG, kDpi);
    // No --dpi here: the resolution has to come from the file.
    EXPECT_EQ(working_blocks({dir_.file("grey.png")}), *expected_);

    PixPtr paper(pixConvert1To8(nullptr, page_, 0, 40));  // ink 40 on paper that darkens to the right
    // Only pixels still at 0 are paper. They become 235 at the left edge, 205 in the middle and
    // 176 at the right, while ink stays at 40 and so remains darker than all the paper.
    for (int32_t y = 0; y < kHeight; ++y) {
        l_uint32* row = pixGetData(paper.get()) + y * pixGetWpl(paper.get());
        for (int32_t x = 0; x < kWidth; ++x)
            if (GET_DATA_BYTE(row, x) == 0) SET_DATA_BYTE(row, x, l_uint8(235 - 60 * x / kWidth));
    }
    write_image(paper.get(), dir_.file("grey.jpg"), IFF_JFIF_JPEG, kDpi);
    EXPECT_EQ(working_blocks({dir_.file("grey.jpg")}), *expected_);

    // PNM has no field for a resolution, so the run has to be told with --dpi.
    write_image(paper.get(), dir_.file("grey.pgm"), IFF_PNM, 0);
    EXPECT_EQ(working_blocks({dir_.file("grey.pgm"), "--dpi", "300"}), *expected_);

    PixPtr colour(pixConvertTo32(paper.get()));
    write_image(colour.get(), dir_.file("colour.webp"), IFF_WEBP, 0);
    EXPECT_EQ(working_blocks({dir_.file("colour.webp"), "--dpi", "300"}), *expected_);
    write_image(colour.get(), dir_.file("colour.ppm"), IFF_PNM, 0);
    EXPECT_EQ(working_blocks({dir_.file("colour.ppm"), "--dpi", "300"}), *expected_);
}

TEST_F(InputFormats, EveryPageOfAMultiPageTiffIsSegmented) {
    PIXA* pages = pixaCreate(3);
    std::vector<std::vector<Block>> expected;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        PixPtr p = draw_article(1240, 1754, 150 * seed, seed);  // different resolutions per page
        pixSetResolution(p.get(), int32_t(150 * seed), int32_t(150 * seed));
        // Each page is segmented at its own resolution of 150, 300 or 450 dpi, so applying one
        // page's value to the others would give different blocks.
        expected.push_back(library_blocks(p.get(), int32_t(150 * seed)));
        pixaAddPix(pages, p.get(), L_COPY);
    }
    const std::string path = dir_.file("book.tif");
    ASSERT_EQ(pixaWriteMultipageTiff(path.c_str(), pages), 0);
    // The array is destroyed only after the file is written; each `p` was copied into it and has
    // already freed its own image.
    pixaDestroy(&pages);

    const CommandResult r = run_blockseg({path, "--coords", "working"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream lines(r.out);  // JSON Lines: one object per page
    std::string line;
    int32_t n = 0;
    while (std::getline(lines, line)) {
        const Json page = Json::parse(line);
        ++n;
        EXPECT_EQ(page["page"], n);
        EXPECT_EQ(page["pages"], 3);
        EXPECT_EQ(page["dpi"], 150 * n);
        std::vector<Block> got;
        // The braces fill Block by position, so the order has to stay left, top, right, bottom,
        // type.
        for (const Json& b : page["blocks"])
            got.push_back(Block{b["left"], b["top"], b["right"], b["bottom"], b["type_code"]});
        EXPECT_EQ(got, expected[size_t(n - 1)]) << "page " << n;
    }
    // The loop checks only the lines it finds, so this is what catches a missing page.
    EXPECT_EQ(n, 3);

    // TSV of several pages names file and page on every line.
    const CommandResult tsv = run_blockseg({path, "-f", "tsv"});
    ASSERT_EQ(tsv.exit_code, 0);
    // The 3 stands for tab, "1" and tab. The output has to begin with them, so no heading line may
    // come first.
    EXPECT_EQ(tsv.out.substr(0, path.size() + 3), path + "\t1\t");
    EXPECT_NE(tsv.out.find(path + "\t3\t"), std::string::npos);
}

TEST_F(InputFormats, StandardInputAndFileLists) {
    write_image(page_, dir_.file("a.png"), IFF_PNG, kDpi);
    write_image(page_, dir_.file("b.tif"), IFF_TIFF_G4, kDpi);
    const std::string png = read_file(dir_.file("a.png"));
    EXPECT_EQ(working_blocks({"-"}, png), *expected_);

    // The list has an empty line and a line ending in CR LF. The checks below want exactly two
    // pages with exact names, so the empty line must be skipped and the CR removed.
    write_file(dir_.file("list.txt"), dir_.file("a.png") + "\n\n" + dir_.file("b.tif") + "\r\n");
    const CommandResult listed = run_blockseg({"--files-from", dir_.file("list.txt"), "-q"});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    std::istringstream lines(listed.out);
    std::string first, second, extra;
    ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second));
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_EQ(Json::parse(first)["file"], dir_.file("a.png"));
    EXPECT_EQ(Json::parse(second)["file"], dir_.file("b.tif"));

    // The list itself from standard input.
    const CommandResult piped = run_blockseg({"--files-from", "-", "-q"}, dir_.file("b.tif") + "\n");
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_EQ(Json::parse(piped.out)["file"], dir_.file("b.tif"));
}

TEST_F(InputFormats, ResolutionFromFileOptionOrDefault) {
    write_image(page_, dir_.file("res.png"), IFF_PNG, 200);
    write_image(page_, dir_.file("none.pbm"), IFF_PNM, 0);
    // The same page is run with 200 dpi in its file, with an option that overrides it, and with no
    // resolution at all. Only the last case warns, and -q silences that warning without changing
    // the assumed 300.
    const struct {
        std::vector<std::string> args;
        int dpi;
        const char* from;
        bool warns;
    } cases[] = {
        {{dir_.file("res.png")}, 200, "file", false},
        {{dir_.file("res.png"), "--dpi", "300"}, 300, "option", false},
        {{dir_.file("none.pbm")}, 300, "assumed", true},
        {{dir_.file("none.pbm"), "-q"}, 300, "assumed", false},
    };
    for (const auto& c : cases) {
        const CommandResult r = run_blockseg(c.args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const Json page = Json::parse(r.out);
        EXPECT_EQ(page["dpi"], c.dpi) << c.args[0];
        EXPECT_EQ(page["dpi_from"], c.from) << c.args[0];
        const std::vector<std::string> lines = stderr_lines(r);
        // Fatal on purpose, since lines[0] is read next and must exist.
        ASSERT_EQ(lines.size(), c.warns ? 1u : 0u) << r.err;
        if (c.warns) {
            EXPECT_EQ(lines[0], "blockseg: " + dir_.file("none.pbm") +
                                    ": no resolution in the file; assuming 300 dpi (set it with --dpi)");
        }
    }
}

}  // namespace
}  // namespace blockseg::clitest
