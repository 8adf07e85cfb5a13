// real_scans_test.cpp - pages as scanners and phones deliver them: any width and height, grey and
// colour, read to the same blocks as the clean 1-bit page they show; books of many pages; a
// rectangle of interest that holds its blocks; failures that name their real cause.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>


#include "cli_harness.h"
#include "input/tiff_pages.h"
#include "pipeline/mapping.h"

namespace blockseg::clitest {
namespace {

constexpr int32_t kDpi = 300;

// SourceMapForTest: the command's mapping of working blocks onto a page of width x height at dpi.
class SourceMapForTest {
public:
    SourceMapForTest(int32_t width, int32_t height, int32_t dpi)
        : map_(width, height, host::working_geometry(width, height, dpi)) {}
    host::Rect to_source(const Block& b) const { return map_.to_source(host::Rect{b.left, b.top, b.right, b.bottom}); }

private:
    host::SourceMap map_;
};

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

// tiny_tiff: a little-endian TIFF of `pages` blank 64 x 64 1-bit pages, uncompressed, each page's
// directory followed by its pixels.  loop_to (1-based, 0: none) makes the last page name that page
// as its next.
std::string tiny_tiff(int32_t pages, int32_t loop_to = 0) {
    constexpr uint32_t kSide = 64, kStrip = kSide / 8 * kSide, kEntries = 8;
    constexpr uint32_t kDirectory = 2 + 12 * kEntries + 4, kPage = kDirectory + kStrip;
    std::string bytes = std::string("II*\0", 4);
    const auto put = [&bytes](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes.push_back(char((v >> (8 * i)) & 0xff));
    };
    put(8, 4);
    for (int32_t p = 0; p < pages; ++p) {
        const uint32_t at = 8 + uint32_t(p) * kPage;
        put(kEntries, 2);
        const uint32_t entries[kEntries][3] = {{256, 3, kSide}, {257, 3, kSide}, {258, 3, 1}, {259, 3, 1},
                                               {262, 3, 0},     {273, 4, at + kDirectory}, {278, 3, kSide},
                                               {279, 4, kStrip}};
        for (const auto& e : entries) {
            put(e[0], 2);
            put(e[1], 2);
            put(1, 4);
            put(e[2], 4);
        }
        const bool last = p + 1 == pages;
        put(!last ? at + kPage : loop_to > 0 ? 8 + uint32_t(loop_to - 1) * kPage : 0, 4);
        bytes.append(kStrip, '\0');
    }
    return bytes;
}

TEST(RealScans, BooksAreReadPageByPageWithTheirDamageNamed) {
    ScratchDir dir;
    const struct {
        const char* name;
        std::string bytes;
        int exit_code;
        int32_t pages;        // pages segmented
        const char* message;  // expected on standard error ("" for nothing)
    } cases[] = {
        {"book.tif", tiny_tiff(40), 0, 40, ""},
        {"loop.tif", tiny_tiff(3, 2), 0, 3, "damaged TIFF: the chain of pages loops back from page 3 to page 2"},
        {"self.tif", tiny_tiff(1, 1), 0, 1, "damaged TIFF: the chain of pages loops back from page 1 to page 1"},
        {"huge.tif", tiny_tiff(host::kMaxTiffPages + 1), 1, 0, "TIFF of more than 10000 pages"},
    };
    for (const auto& c : cases) {
        write_file(dir.file(c.name), c.bytes);
        const CommandResult r = run_blockseg({dir.file(c.name), "--dpi", "100", "-f", "tsv"});
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << r.err;
        if (c.message[0] == '\0') EXPECT_EQ(r.err, "") << c.name;
        else EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        // Blank pages have no blocks: count the pages through the JSON Lines instead.
        const CommandResult j = run_blockseg({dir.file(c.name), "--dpi", "100", "-q"});
        EXPECT_EQ(std::count(j.out.begin(), j.out.end(), '\n'), c.pages) << c.name;
    }
}

TEST(RealScans, RectangleOfInterestHoldsEveryBlockInSourcePixels) {
    ScratchDir dir;
    PixPtr ink = draw_article(1240, 1754, 150);
    write_image(ink.get(), dir.file("page.png"), IFF_PNG, 150);
    // The rectangle cuts through the left column and a little into the gutter.
    const host::Rect roi{101, 303, 640, 1201};
    const std::string text = "101,303,640,1201";
    const CommandResult source = run_blockseg({dir.file("page.png"), "--roi", text, "-f", "tsv", "-q"});
    ASSERT_EQ(source.exit_code, 0) << source.err;
    const std::vector<Block> blocks = parse_tsv(source.out);
    ASSERT_FALSE(blocks.empty());
    for (const Block& b : blocks) {
        EXPECT_GE(b.left, roi.left);
        EXPECT_GE(b.top, roi.top);
        EXPECT_LE(b.right, roi.right);
        EXPECT_LE(b.bottom, roi.bottom);
    }
    // In working pixels the library's own numbers stay.
    const int32_t values[4] = {roi.left, roi.top, roi.right, roi.bottom};
    const CommandResult working =
        run_blockseg({dir.file("page.png"), "--roi", text, "-f", "tsv", "--coords", "working", "-q"});
    EXPECT_EQ(parse_tsv(working.out), library_blocks(ink.get(), 150, values));

    const struct {
        const char* roi;
        const char* message;
    } refused[] = {{"2000,10,2100,50", "lies wholly outside the page of 1240 x 1754 pixels"},
                   {"10,2000,50,2100", "lies wholly outside the page"},
                   {"-50,-50,-1,-1", "lies wholly outside the page"},
                   {"600,10,500,50", "is inverted"},
                   {"10,60,50,50", "is inverted"}};
    for (const auto& c : refused) {
        const CommandResult r = run_blockseg({dir.file("page.png"), "--roi", c.roi});
        EXPECT_EQ(r.exit_code, 2) << c.roi;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.roi << ": " << r.err;
    }
}

// png_header: the signature and IHDR chunk of a 1-bit grey PNG of width x height pixels (no pixels).
std::string png_header(uint32_t width, uint32_t height) {
    std::string chunk = "IHDR";
    for (const uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) chunk.push_back(char((v >> shift) & 0xff));
    chunk += std::string("\x01\x00\x00\x00\x00", 5);  // depth 1, grey, deflate, no filter, no interlace
    uint32_t crc = 0xffffffffu;
    for (const char c : chunk) {
        crc ^= uint8_t(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    std::string bytes = "\x89PNG\r\n\x1a\n";
    bytes += std::string("\0\0\0\x0d", 4) + chunk;
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(char((crc >> shift) & 0xff));
    return bytes;
}

TEST(RealScans, APngWiderThanItsDecoderIsNamedSo) {
    ScratchDir dir;
    write_file(dir.file("wide.png"), png_header(1'000'001, 2) + std::string(32, '\0'));  // bytes of a chunk to come
    const CommandResult r = run_blockseg({dir.file("wide.png"), "--max-pixels", "100000000"});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("the PNG decoder reads at most 1000000 pixels per side"), std::string::npos) << r.err;
}

TEST(RealScans, DocumentsAndImplausibleResolutionsAreNamed) {
    ScratchDir dir;
    write_file(dir.file("paper.pdf"), "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n1 0 obj\n");
    write_file(dir.file("drawing.svg"), "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n");
    PixPtr page = draw_article(2480, 3508, 300);
    write_image(page.get(), dir.file("tagged72.png"), IFF_PNG, 72);
    write_image(page.get(), dir.file("a4.png"), IFF_PNG, 300);
    const struct {
        const char* name;
        int exit_code;
        const char* message;
    } cases[] = {
        {"paper.pdf", 1, "paper.pdf: a PDF document, not a page image: render its pages first, e.g. 'pdftoppm -r 300"},
        {"drawing.svg", 1, "drawing.svg: an SVG drawing, not a page image: render it first"},
        {"tagged72.png", 0, "at 72 dpi the page of 2480 x 3508 pixels would be 34.4 x 48.7 inches"},
        {"a4.png", 0, ""},
    };
    for (const auto& c : cases) {
        const CommandResult r = run_blockseg({dir.file(c.name), "-f", "tsv"});
        EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << r.err;
        if (c.message[0] == '\0') EXPECT_EQ(r.err, "") << c.name;
        else EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    }
    // --dpi auto reads the resolution off the letters where the file's makes no sense (or is missing),
    // and keeps a plausible one.
    const std::string right = run_blockseg({dir.file("a4.png"), "-f", "tsv"}).out;
    write_image(page.get(), dir.file("none.pbm"), IFF_PNM, 0);
    for (const char* name : {"tagged72.png", "none.pbm", "a4.png"}) {
        const CommandResult r = run_blockseg({dir.file(name), "--dpi", "auto", "-q"});
        ASSERT_EQ(r.exit_code, 0) << name << ": " << r.err;
        const nlohmann::json json = nlohmann::json::parse(r.out);
        EXPECT_EQ(json["dpi"], 300) << name;
        EXPECT_EQ(json["dpi_from"], std::string(name) == "a4.png" ? "file" : "estimated") << name;
        EXPECT_EQ(run_blockseg({dir.file(name), "--dpi", "AUTO", "-f", "tsv", "-q"}).out, right) << name;
    }
}

// framed: the page inside a dark frame `border` pixels wide on every side (a photocopy edge, a
// phone photo's surround).
PixPtr framed(PIX* page, int32_t border) {
    PixPtr out(pixCopy(nullptr, page));
    const int32_t w = pixGetWidth(page), h = pixGetHeight(page);
    pixRasterop(out.get(), 0, 0, w, border, PIX_SET, nullptr, 0, 0);
    pixRasterop(out.get(), 0, h - border, w, border, PIX_SET, nullptr, 0, 0);
    pixRasterop(out.get(), 0, 0, border, h, PIX_SET, nullptr, 0, 0);
    pixRasterop(out.get(), w - border, 0, border, h, PIX_SET, nullptr, 0, 0);
    return out;
}

TEST(RealScans, NegativesAndFramesAreUndoneAndDarkPicturesKept) {
    ScratchDir dir;
    constexpr int32_t kArticleDpi = 150;
    PixPtr page = draw_article(1240, 1754, kArticleDpi);
    const std::vector<Block> clean = library_blocks(page.get(), kArticleDpi);
    // A page whose right column is one large dark picture, margins left white.
    PixPtr dark(pixCopy(nullptr, page.get()));
    pixRasterop(dark.get(), 660, 160, 500, 1500, PIX_SET, nullptr, 0, 0);
    const std::vector<Block> dark_blocks = library_blocks(dark.get(), kArticleDpi);

    // A page printed with a dark bar bleeding off its top edge: one dark side is no frame, and its
    // negative, light along the top, is still a negative.
    PixPtr bar(pixCopy(nullptr, page.get()));
    pixRasterop(bar.get(), 0, 0, 1240, 40, PIX_SET, nullptr, 0, 0);
    const std::vector<Block> bar_blocks = library_blocks(bar.get(), kArticleDpi);
    PixPtr bar_negative(pixInvert(nullptr, bar.get()));
    PixPtr negative(pixInvert(nullptr, page.get()));
    PixPtr grey_negative(pixConvert1To8(nullptr, page.get(), 20, 230));  // light ink on dark paper
    PixPtr frame = framed(page.get(), 40);
    PixPtr grey_frame(pixConvert1To8(nullptr, frame.get(), 230, 30));  // dark surround, dark ink
    const struct {
        const char* name;
        PIX* pix;
        std::vector<std::string> args;
        const std::vector<Block>* expected;  // null: anything but the clean page's blocks
        std::vector<std::string> steps;
    } cases[] = {
        {"negative.png", negative.get(), {}, &clean, {"inverted"}},
        {"grey-negative.png", grey_negative.get(), {}, &clean, {"inverted"}},
        {"framed.png", frame.get(), {}, &clean, {"frame_cleared"}},
        {"grey-framed.png", grey_frame.get(), {}, &clean, {"frame_cleared"}},
        {"dark-picture.png", dark.get(), {}, &dark_blocks, {}},
        {"bar.png", bar.get(), {}, &bar_blocks, {}},
        {"bar-negative.png", bar_negative.get(), {}, &bar_blocks, {"inverted"}},
        {"framed.png", frame.get(), {"--no-crop"}, nullptr, {}},
        {"negative.png", negative.get(), {"--no-preprocess"}, nullptr, {}},
    };
    for (const auto& c : cases) {
        write_image(c.pix, dir.file(c.name), IFF_PNG, kArticleDpi);
        std::vector<std::string> args = {dir.file(c.name), "-q"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult r = run_blockseg(args);
        ASSERT_EQ(r.exit_code, 0) << c.name << ": " << r.err;
        EXPECT_EQ(nlohmann::json::parse(r.out)["preprocessing"], nlohmann::json(c.steps)) << c.name;
        args.insert(args.end(), {"-f", "tsv", "--coords", "working"});
        const std::vector<Block> blocks = parse_tsv(run_blockseg(args).out);
        if (c.expected) EXPECT_EQ(blocks, *c.expected) << c.name;
        else EXPECT_NE(blocks, clean) << c.name;
    }
}

TEST(RealScans, FaxPagesAreSegmentedWithSquarePixelsInTheirOwnCoordinates) {
    ScratchDir dir;
    PixPtr page = draw_article(1240, 1754, 150);
    const std::vector<Block> clean = library_blocks(page.get(), 150);
    // The same page stored at half the vertical resolution, 150 x 75 dpi, as fax machines do.
    PixPtr fax(pixScaleBySampling(page.get(), 1.0f, 0.5f));
    pixSetResolution(fax.get(), 150, 75);
    ASSERT_EQ(pixWrite(dir.file("fax.tif").c_str(), fax.get(), IFF_TIFF_G4), 0);
    const CommandResult r = run_blockseg({dir.file("fax.tif")});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const nlohmann::json json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json["preprocessing"], nlohmann::json::array({"resampled"}));
    EXPECT_EQ(json["height"], 877);
    ASSERT_EQ(json["blocks"].size(), clean.size());
    // Each block at the clean page's place, in the fax's own rows (half the clean page's).
    const SourceMapForTest map(1240, 1754, 150);
    for (size_t i = 0; i < clean.size(); ++i) {
        const auto& s = json["blocks"][i];
        const host::Rect expected = map.to_source(clean[i]);
        EXPECT_NEAR(double(s["left"]), expected.left, 2) << i;
        EXPECT_NEAR(double(s["right"]), expected.right, 2) << i;
        EXPECT_NEAR(double(s["top"]), expected.top / 2.0, 2) << i;
        EXPECT_NEAR(double(s["bottom"]), expected.bottom / 2.0, 2) << i;
    }
    const CommandResult as_stored = run_blockseg({dir.file("fax.tif"), "--no-preprocess", "-f", "tsv"});
    EXPECT_NE(as_stored.err.find("pixels are not square"), std::string::npos) << as_stored.err;
}

// with_exif_orientation: JPEG bytes with an Exif block holding Orientation = `value` after the
// start-of-image marker (big-endian TIFF structure, one entry).
std::string with_exif_orientation(const std::string& jpeg, int value) {
    const std::string tiff = std::string("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0", 19) + char(value) +
                             std::string("\0\0\0\0\0\0", 6);
    const std::string body = std::string("Exif\0\0", 6) + tiff;
    const size_t length = body.size() + 2;
    return jpeg.substr(0, 2) + "\xff\xe1" + char(length >> 8) + char(length & 0xff) + body + jpeg.substr(2);
}

TEST(RealScans, PhotosAreTurnedAsTheirExifOrientationSays) {
    ScratchDir dir;
    PixPtr page = draw_article(1240, 1754, 150);
    PixPtr grey(pixConvert1To8(nullptr, page.get(), 235, 40));
    const struct {
        int orientation;
        int32_t stored_rotation;  // quarter turns clockwise of the stored image from the upright page
    } cases[] = {{6, -1}, {8, 1}, {3, 2}};
    for (const auto& c : cases) {
        PixPtr stored(c.stored_rotation == 2 ? pixRotate180(nullptr, grey.get()) : pixRotate90(grey.get(), c.stored_rotation));
        const std::string plain = dir.file("stored.jpg");
        write_image(stored.get(), plain, IFF_JFIF_JPEG, 150);
        const std::string tagged = dir.file("tagged-" + std::to_string(c.orientation) + ".jpg");
        write_file(tagged, with_exif_orientation(read_file(plain), c.orientation));
        // The expected page: the stored pixels as decoded, turned upright, kept losslessly.
        PixPtr decoded(pixRead(plain.c_str()));
        PixPtr upright(c.stored_rotation == 2 ? pixRotate180(nullptr, decoded.get())
                                               : pixRotate90(decoded.get(), -c.stored_rotation));
        write_image(upright.get(), dir.file("upright.png"), IFF_PNG, 150);
        const CommandResult r = run_blockseg({tagged, "-q"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        const nlohmann::json json = nlohmann::json::parse(r.out);
        EXPECT_EQ(json["width"], 1240) << c.orientation;
        EXPECT_EQ(json["preprocessing"][0], "turned") << c.orientation;
        const std::vector<Block> expected = working_blocks(dir.file("upright.png"));
        ASSERT_GT(expected.size(), 10u);
        EXPECT_EQ(working_blocks(tagged), expected) << c.orientation;
        EXPECT_EQ(nlohmann::json::parse(run_blockseg({tagged, "-q", "--no-preprocess"}).out)["width"],
                  pixGetWidth(stored.get()));
    }
}

}  // namespace
}  // namespace blockseg::clitest
