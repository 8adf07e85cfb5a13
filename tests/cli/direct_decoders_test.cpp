// direct_decoders_test.cpp - the command's direct readers against Leptonica's: every test page
// (the reference pages and the bundled sample) in every kind the direct readers take must decode to
// exactly the bits that Leptonica's reader and the command's normalisation give, and every kind or
// damage they do not take must be handed back untouched.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "input/binarise.h"
#include "input/g4_decoder.h"
#include "input/decoder_choice.h"
#include "input/jpeg_reader.h"
#include "input/png_reader.h"
#include "input/sauvola.h"
#include "input/tiff_direct.h"
#include "input/tiff_memory.h"
#include "input/tiff_pages.h"
#include "input/pix_ptr.h"
#include "cli_harness.h"
#include "png_encoder.h"

namespace blockseg::clitest {
namespace {

using host::DirectPage;
using host::PixPtr;

constexpr uint32_t kPixelsPerMetre300 = 11811;  // 300 dpi
constexpr int32_t kDpi300 = 300;
constexpr float kSauvolaK = 0.35f;  // the command's Sauvola factor

struct TestPage {
    std::string name;
    PixPtr ink;  // 1-bit, 1 = ink
};

// test_pages: the reference pages and the sample page, each as a 1-bit Leptonica image.
std::vector<TestPage> test_pages() {
    std::vector<TestPage> pages;
    std::ifstream list(std::string(BLOCKSEG_REFERENCE_DIR) + "/list.tsv");
    std::string line;
    while (std::getline(list, line)) {
        const std::string name = line.substr(0, line.find('\t'));
        if (name.empty() || name[0] == '#') continue;
        const std::string path = std::string(BLOCKSEG_REFERENCE_DIR) + "/pages/" + name + ".pbm";
        pages.push_back({name, PixPtr(pixRead(path.c_str()))});
    }
    pages.push_back({"sample", PixPtr(pixRead(BLOCKSEG_SAMPLE_PAGE))});
    return pages;
}

// row_bytes: the rows of pix as bytes, leftmost pixel in the most significant bits, each row
// (width x depth + 7) / 8 bytes; inverted when `invert`.
std::vector<uint8_t> row_bytes(PIX* pix, bool invert) {
    PixPtr swapped(pixEndianByteSwapNew(pix));
    const size_t n = (size_t(pixGetWidth(pix)) * pixGetDepth(pix) + 7) / 8;
    const auto* base = reinterpret_cast<const uint8_t*>(pixGetData(swapped.get()));
    std::vector<uint8_t> rows;
    for (int32_t y = 0; y < pixGetHeight(pix); ++y) {
        const uint8_t* row = base + size_t(y) * pixGetWpl(pix) * 4;
        for (size_t i = 0; i < n; ++i) rows.push_back(invert ? uint8_t(~row[i]) : row[i]);
    }
    return rows;
}

// grey_page: an 8-bit page of many grey levels drawn from the ink (smoothed, on uneven paper).
PixPtr grey_page(PIX* ink) {
    PixPtr grey(pixConvert1To8(nullptr, ink, 230, 20));
    PixPtr smooth(pixBlockconv(grey.get(), 1, 1));
    const int32_t w = pixGetWidth(smooth.get()), h = pixGetHeight(smooth.get());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            l_uint32 v = 0;
            pixGetPixel(smooth.get(), x, y, &v);
            pixSetPixel(smooth.get(), x, y, l_uint32(std::max(0, int(v) - (x + y) % 23)));
        }
    return smooth;
}

// draw_test_grey: a small grey page of many levels: a gradient with dark strokes.
PixPtr draw_test_grey(int32_t w, int32_t h) {
    PixPtr grey(pixCreate(w, h, 8));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const bool stroke = (x / 3 + y / 4) % 5 == 0;
            pixSetPixel(grey.get(), x, y, l_uint32(stroke ? 40 + (x * 7 + y) % 30 : 150 + (x + 2 * y) % 90));
        }
    return grey;
}

// leptonica_page: what the command got from these bytes before the direct readers: Leptonica's
// reader, then the normalisation.
PixPtr leptonica_page(const std::string& file) {
    PixPtr read(pixReadMem(reinterpret_cast<const l_uint8*>(file.data()), file.size()));
    return read ? host::normalise_page(read.get()) : nullptr;
}

// expect_same_rows: the rows a direct reader kept for the library (1-bit pages only) hold exactly
// the bytes of the expected page's rows, pad bits included.
void expect_same_rows(const DirectPage& direct, PIX* expected) {
    if (pixGetDepth(expected) != 1) {
        EXPECT_FALSE(direct.rows) << "rows kept for a grey page";
        return;
    }
    ASSERT_TRUE(direct.rows) << "a 1-bit page without its rows";
    const std::vector<uint8_t> want = row_bytes(expected, false);
    const size_t n = (size_t(pixGetWidth(expected)) + 7) / 8;
    for (int32_t y = 0; y < pixGetHeight(expected); ++y)
        ASSERT_EQ(std::memcmp(direct.rows.row(y), want.data() + size_t(y) * n, n), 0) << "row " << y;
}

// expect_same_page: the direct reader takes `file` and gives exactly Leptonica's page, pad bits and
// resolution included, and for a 1-bit page the same bits in the rows it kept.
using Reader = bool (*)(const uint8_t*, size_t, DirectPage*);

void expect_same_page(const std::string& file, const std::string& what, Reader reader = host::read_png_direct) {
    SCOPED_TRACE(what);
    DirectPage direct;
    ASSERT_TRUE(reader(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &direct));
    const PixPtr expected = leptonica_page(file);
    ASSERT_TRUE(expected);
    PIX* got = direct.pix.get();
    ASSERT_EQ(pixGetDepth(got), pixGetDepth(expected.get()));
    ASSERT_EQ(pixGetWidth(got), pixGetWidth(expected.get()));
    ASSERT_EQ(pixGetHeight(got), pixGetHeight(expected.get()));
    EXPECT_EQ(pixGetColormap(got), nullptr);
    const size_t bytes = size_t(pixGetWpl(got)) * pixGetHeight(got) * 4;
    EXPECT_EQ(std::memcmp(pixGetData(got), pixGetData(expected.get()), bytes), 0);
    EXPECT_EQ(direct.x_dpi, pixGetXRes(expected.get()));
    EXPECT_EQ(direct.y_dpi, pixGetYRes(expected.get()));
    expect_same_rows(direct, expected.get());
}

std::string leptonica_png(PIX* pix) {
    l_uint8* data = nullptr;
    size_t size = 0;
    pixSetResolution(pix, kDpi300, kDpi300);
    if (pixWriteMemPng(&data, &size, pix, 0.0f) != 0) return {};
    std::string file(reinterpret_cast<const char*>(data), size);
    lept_free(data);
    return file;
}

PngPicture picture_of(PIX* pix, uint8_t colour, bool invert) {
    PngPicture s;
    s.width = uint32_t(pixGetWidth(pix));
    s.height = uint32_t(pixGetHeight(pix));
    s.depth = uint8_t(pixGetDepth(pix));
    s.colour = colour;
    s.rows = row_bytes(pix, invert);
    s.filters = {0, 1, 2, 3, 4, 4, 3, 2, 1};
    s.pixels_per_metre = kPixelsPerMetre300;
    return s;
}

TEST(DirectPng, EveryTestPageInEveryKindGivesLeptonicasBits) {
    const std::vector<TestPage> pages = test_pages();
    ASSERT_EQ(pages.size(), 17u);
    for (const TestPage& page : pages) {
        ASSERT_TRUE(page.ink) << page.name;
        SCOPED_TRACE(page.name);
        PIX* ink = page.ink.get();
        expect_same_page(leptonica_png(ink), "1-bit grey written by Leptonica");
        expect_same_page(encode_png(picture_of(ink, 0, true)), "1-bit grey, every row filter");
        PngPicture one_chunk = picture_of(ink, 0, true);
        one_chunk.idat_size = size_t{1} << 30;  // more than any page's image data
        expect_same_page(encode_png(one_chunk), "1-bit grey, the image data in one chunk");
        PngPicture black_first = picture_of(ink, 3, true);
        black_first.palette = {0, 0, 0, 255, 255, 255};
        expect_same_page(encode_png(black_first), "1-bit palette, black first");
        PngPicture white_first = picture_of(ink, 3, false);
        white_first.palette = {255, 255, 255, 0, 0, 0};
        expect_same_page(encode_png(white_first), "1-bit palette, white first");
        const PixPtr grey = grey_page(ink);
        expect_same_page(leptonica_png(grey.get()), "8-bit grey written by Leptonica");
        expect_same_page(encode_png(picture_of(grey.get(), 0, false)), "8-bit grey, every row filter");
    }
}

// Rows undone sixteen at a time meet their neighbours' bytes at both ends of a row: narrow pages
// of many grey levels, every filter in every position of a run, and heights that leave rows over.
// Rows undone one by one sixteen bytes at a time meet the ends of their blocks: wider rows, and
// runs of mostly Up rows with a few Sub, Average and Paeth rows among them.
TEST(DirectPng, NarrowGreyPagesOfEveryFilterGiveLeptonicasGreyLevels) {
    const struct {
        int32_t width, height;
    } sizes[] = {{15, 20}, {16, 16}, {17, 33}, {30, 17}, {31, 48}, {47, 35}, {64, 50}, {263, 40}};
    const std::vector<std::vector<uint8_t>> filter_orders = {
        {4}, {3}, {1}, {0, 1, 2, 3, 4, 4, 3}, {2, 4, 0}, {2, 2, 2, 2, 2, 4, 2, 2, 2, 1, 2, 2, 2, 3, 2, 0, 2, 2, 1}};
    for (const auto& size : sizes)
        for (const std::vector<uint8_t>& filters : filter_orders) {
            const PixPtr grey = draw_test_grey(size.width, size.height);
            PngPicture picture = picture_of(grey.get(), 0, false);
            picture.filters = filters;
            for (const int32_t depth : {8, 1}) {
                if (depth == 1) {
                    const PixPtr ink(pixThresholdToBinary(grey.get(), 128));
                    picture = picture_of(ink.get(), 0, true);
                    picture.filters = filters;
                }
                expect_same_page(encode_png(picture), std::to_string(size.width) + " x " + std::to_string(size.height) +
                                                          ", " + std::to_string(depth) + " bits, filters from " +
                                                          std::to_string(filters[0]));
            }
        }
}

// leptonica_jpeg: pix as a JPEG written by Leptonica at 300 dpi, with the chroma of a colour page
// subsampled or not.
std::string leptonica_jpeg(PIX* pix, bool subsampled) {
    pixSetResolution(pix, kDpi300, kDpi300);
    pixSetChromaSampling(pix, subsampled ? 1 : 0);
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMemJpeg(&data, &size, pix, 80, 0) != 0) return {};
    std::string file(reinterpret_cast<const char*>(data), size);
    lept_free(data);
    return file;
}

TEST(DirectJpeg, EveryTestPageGreyAndInColourGivesLeptonicasGreyLevels) {
    for (const TestPage& page : test_pages()) {
        ASSERT_TRUE(page.ink) << page.name;
        SCOPED_TRACE(page.name);
        const PixPtr grey = grey_page(page.ink.get());
        expect_same_page(leptonica_jpeg(grey.get(), true), "grey", host::read_jpeg_direct);
        const PixPtr colour(pixColorizeGray(grey.get(), 0xe8d0a000, 0));
        const PixPtr rgb(pixConvertTo32(colour.get()));
        expect_same_page(leptonica_jpeg(rgb.get(), true), "colour, chroma subsampled", host::read_jpeg_direct);
        expect_same_page(leptonica_jpeg(rgb.get(), false), "colour, full chroma", host::read_jpeg_direct);
    }
}

TEST(DirectJpeg, ResolutionInInchesCentimetresOrNone) {
    const PixPtr grey = draw_test_grey(40, 30);
    const std::string file = leptonica_jpeg(grey.get(), true);
    const size_t unit = file.find(std::string("JFIF\0", 5)) + 7;
    ASSERT_LT(unit + 4, file.size());
    for (const char u : {'\0', '\1', '\2', '\3'}) {
        std::string changed = file;
        changed[unit] = u;
        changed[unit + 1] = '\0';
        changed[unit + 2] = char(118);  // 118 per unit
        expect_same_page(changed, "unit " + std::to_string(int(u)), host::read_jpeg_direct);
    }
}

TEST(DirectJpeg, DamagedFilesAreHandedToLeptonica) {
    const PixPtr grey = draw_test_grey(40, 30);
    const std::string file = leptonica_jpeg(grey.get(), true);
    DirectPage page;
    const auto takes = [&page](const std::string& bytes) {
        const std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        return host::read_jpeg_direct(copy.data(), copy.size(), &page);
    };
    ASSERT_TRUE(takes(file));
    for (size_t n = 0; n < file.size(); n += 7) EXPECT_FALSE(takes(file.substr(0, n))) << "first " << n << " bytes";
    for (size_t at = 0; at < file.size(); ++at) {
        std::string damaged = file;
        damaged[at] = char(damaged[at] ^ 0x5a);
        // Handed on, or taken with the page Leptonica reads; never a read outside the bytes.
        if (takes(damaged)) expect_same_page(damaged, "byte " + std::to_string(at) + " changed", host::read_jpeg_direct);
    }
}

void expect_same_bits(PIX* got, PIX* expected) {
    ASSERT_TRUE(got);
    ASSERT_TRUE(expected);
    ASSERT_EQ(pixGetWidth(got), pixGetWidth(expected));
    ASSERT_EQ(pixGetHeight(got), pixGetHeight(expected));
    ASSERT_EQ(pixGetDepth(got), 1);
    const size_t bytes = size_t(pixGetWpl(got)) * pixGetHeight(got) * 4;
    EXPECT_EQ(std::memcmp(pixGetData(got), pixGetData(expected), bytes), 0);
}

// leptonica_tiff: pix as a TIFF of the given compression (IFF_TIFF_*) written by Leptonica at 300 dpi.
std::string leptonica_tiff(PIX* pix, int32_t compression) {
    pixSetResolution(pix, kDpi300, kDpi300);
    l_uint8* data = nullptr;
    size_t size = 0;
    if (pixWriteMemTiff(&data, &size, pix, compression) != 0) return {};
    std::string file(reinterpret_cast<const char*>(data), size);
    lept_free(data);
    return file;
}

// libtiff_file: ink written with libtiff as black-is-zero or white-is-zero, rows_per_strip rows a
// strip, resolution in centimetres, compressed with `compression` (COMPRESSION_*).
std::string libtiff_file(PIX* ink, bool black_is_zero, uint32_t rows_per_strip, uint16_t compression,
                         const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (tif == nullptr) return {};
    const auto w = uint32_t(pixGetWidth(ink)), h = uint32_t(pixGetHeight(ink));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, black_is_zero ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rows_per_strip);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_CENTIMETER));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 118.11);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 59.0);
    const std::vector<uint8_t> rows = row_bytes(ink, black_is_zero);
    const size_t n = (size_t(w) + 7) / 8;
    for (uint32_t y = 0; y < h; ++y) TIFFWriteScanline(tif, const_cast<uint8_t*>(rows.data() + y * n), y, 0);
    TIFFClose(tif);
    return read_file(path);
}

// tiff_directories: where the page directories of a TIFF start, as the survey finds them.
std::vector<uint64_t> tiff_directories(const uint8_t* data, size_t size) {
    host::TiffChain chain;
    return host::tiff_pages(data, size, &chain) ? chain.offsets : std::vector<uint64_t>{};
}

bool read_tiff_page0(const uint8_t* data, size_t size, DirectPage* page) {
    const std::vector<uint64_t> directories = tiff_directories(data, size);
    return !directories.empty() && host::read_tiff_direct(data, size, directories[0], page);
}

TEST(DirectTiff, EveryTestPageInEveryCompressionGivesLeptonicasBits) {
    ScratchDir dir;
    for (const TestPage& page : test_pages()) {
        ASSERT_TRUE(page.ink) << page.name;
        SCOPED_TRACE(page.name);
        PIX* ink = page.ink.get();
        for (const auto& [name, compression] : {std::pair{"G4", IFF_TIFF_G4}, std::pair{"G3", IFF_TIFF_G3},
                                               std::pair{"none", IFF_TIFF}, std::pair{"PackBits", IFF_TIFF_PACKBITS},
                                               std::pair{"LZW", IFF_TIFF_LZW}, std::pair{"ZIP", IFF_TIFF_ZIP}})
            expect_same_page(leptonica_tiff(ink, compression), std::string("Leptonica, ") + name, read_tiff_page0);
        expect_same_page(libtiff_file(ink, true, 7, COMPRESSION_NONE, dir.file("black.tif")),
                         "black is zero, 7 rows a strip", read_tiff_page0);
        expect_same_page(libtiff_file(ink, false, 64, COMPRESSION_CCITTFAX4, dir.file("white.tif")),
                         "white is zero, G4 in strips of 64 rows", read_tiff_page0);
    }
}

TEST(DirectTiff, EveryPageOfAMultiPageFileAndDamagedFiles) {
    const std::vector<TestPage> pages = test_pages();
    PIXA* pixa = pixaCreate(3);
    for (size_t i = 0; i < 3; ++i) pixaAddPix(pixa, pages[i].ink.get(), L_COPY);
    l_uint8* data = nullptr;
    size_t size = 0;
    ASSERT_EQ(pixaWriteMemMultipageTiff(&data, &size, pixa), 0);
    pixaDestroy(&pixa);
    const std::string file(reinterpret_cast<const char*>(data), size);
    lept_free(data);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const std::vector<uint64_t> directories = tiff_directories(bytes, file.size());
    ASSERT_EQ(directories.size(), 3u);
    for (int32_t index = 0; index < 3; ++index) {
        SCOPED_TRACE("page " + std::to_string(index));
        DirectPage direct;
        ASSERT_TRUE(host::read_tiff_direct(bytes, file.size(), directories[size_t(index)], &direct));
        const PixPtr read(pixReadMemTiff(reinterpret_cast<const l_uint8*>(file.data()), file.size(), index));
        const PixPtr expected = host::normalise_page(read.get());
        expect_same_bits(direct.pix.get(), expected.get());
        expect_same_rows(direct, expected.get());
    }
    DirectPage none;
    EXPECT_FALSE(host::read_tiff_direct(bytes, file.size(), directories[2] + 1, &none));  // no directory there
    // Cut short anywhere: handed on, or, when libtiff still reads the first page, Leptonica's page.
    const std::string one = leptonica_tiff(pages[0].ink.get(), IFF_TIFF_G4);
    for (size_t n = 0; n < one.size(); n += 97) {
        const std::vector<uint8_t> cut(one.begin(), one.begin() + std::ptrdiff_t(n));
        DirectPage page;
        if (read_tiff_page0(cut.data(), cut.size(), &page)) {
            const PixPtr read(pixReadMemTiff(cut.data(), cut.size(), 0));
            ASSERT_TRUE(read) << "first " << n << " bytes";
            const PixPtr expected = host::normalise_page(read.get());
            expect_same_bits(page.pix.get(), expected.get());
        }
    }
}

// Strip 0 of a TIFF in memory: its raw bytes, where they start, and the rows libtiff decodes from them.
struct TiffStrip {
    std::vector<uint8_t> raw;
    size_t offset = 0;
    std::vector<uint8_t> rows;  // empty when libtiff reads nothing
    uint32_t width = 0, height = 0;
};

TiffStrip first_strip(const std::string& file) {
    TiffStrip strip;
    host::TiffMemory memory{reinterpret_cast<const uint8_t*>(file.data()), toff_t(file.size()), 0};
    TIFF* tif = host::open_tiff_memory(&memory);
    if (tif == nullptr) return strip;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &strip.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &strip.height);
    strip.offset = size_t(TIFFGetStrileOffset(tif, 0));
    strip.raw.resize(size_t(TIFFGetStrileByteCount(tif, 0)));
    const size_t n = (size_t(strip.width) + 7) / 8 * strip.height;
    std::vector<uint8_t> rows(n);
    if (TIFFReadRawStrip(tif, 0, strip.raw.data(), tmsize_t(strip.raw.size())) == tmsize_t(strip.raw.size()) &&
        TIFFReadEncodedStrip(tif, 0, rows.data(), tmsize_t(n)) == tmsize_t(n))
        strip.rows = std::move(rows);
    TIFFClose(tif);
    return strip;
}

// g4_rows: decode_g4_strip's rows of a strip, or empty when it declines.
std::vector<uint8_t> g4_rows(const std::vector<uint8_t>& raw, uint32_t width, uint32_t height) {
    const size_t stride = (size_t(width) + 7) / 8;
    std::vector<uint8_t> rows(stride * height);
    if (!host::decode_g4_strip(raw.data(), raw.size(), width, height, rows.data(), stride)) return {};
    return rows;
}

// runs_page: rows of random runs of every length a code exists for, both colours, up to past the
// longest makeup code (so that makeup codes chain), some rows repeating the row above.
PixPtr runs_page() {
    constexpr int32_t kWidth = 6000, kHeight = 48;
    PixPtr page(pixCreate(kWidth, kHeight, 1));
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
    for (int32_t y = 0; y < kHeight; ++y) {
        if (y % 5 == 4) {  // the row above again, and again shifted: vertical and pass modes
            for (int32_t x = 0; x < kWidth; ++x) {
                l_uint32 v = 0;
                pixGetPixel(page.get(), std::max(0, x - (y % 2)), y - 1, &v);
                pixSetPixel(page.get(), x, y, v);
            }
            continue;
        }
        int32_t x = 0, colour = int32_t(next() & 1);
        while (x < kWidth) {
            const uint32_t pick = next();
            const int32_t run = pick % 4 == 0 ? int32_t(next() % 3000) : pick % 4 == 1 ? int32_t(next() % 200) : int32_t(next() % 64);
            for (int32_t i = x; i < std::min(kWidth, x + run); ++i) pixSetPixel(page.get(), i, y, l_uint32(colour));
            x += std::max(run, 1);
            colour ^= 1;
        }
    }
    return page;
}

TEST(DirectTiff, OwnGroup4DecoderGivesLibtiffsRowsOnEveryTestPage) {
    std::vector<TestPage> pages = test_pages();
    pages.push_back({"runs of every length", runs_page()});
    for (const TestPage& page : pages) {
        SCOPED_TRACE(page.name);
        const TiffStrip strip = first_strip(leptonica_tiff(page.ink.get(), IFF_TIFF_G4));
        ASSERT_FALSE(strip.rows.empty());
        const std::vector<uint8_t> own = g4_rows(strip.raw, strip.width, strip.height);
        ASSERT_FALSE(own.empty()) << "a well-formed strip declined";
        EXPECT_TRUE(own == strip.rows);
    }
}

TEST(DirectTiff, OwnGroup4DecoderDeclinesOrAgreesOnDamagedStrips) {
    const std::vector<TestPage> pages = test_pages();
    const std::string file = leptonica_tiff(pages[0].ink.get(), IFF_TIFF_G4);
    const TiffStrip strip = first_strip(file);
    ASSERT_FALSE(strip.rows.empty());
    for (size_t n = 0; n < strip.raw.size(); n += 211) {
        const std::vector<uint8_t> cut(strip.raw.begin(), strip.raw.begin() + std::ptrdiff_t(n));
        EXPECT_TRUE(g4_rows(cut, strip.width, strip.height).empty()) << "first " << n << " bytes";
    }
    // A changed byte: declined, or the rows libtiff decodes from the changed file.
    for (size_t at = 0; at < strip.raw.size(); at += 37) {
        std::string damaged = file;
        damaged[strip.offset + at] = char(damaged[strip.offset + at] ^ 0x24);
        const TiffStrip changed = first_strip(damaged);
        const std::vector<uint8_t> own = g4_rows(changed.raw, changed.width, changed.height);
        if (!own.empty()) {
            EXPECT_TRUE(own == changed.rows) << "byte " << at << " changed";
        }
    }
}

// A small page with something in every row, and odd width, so that pad bits and filters show.
PngPicture small_picture() {
    PngPicture s;
    s.width = 37;
    s.height = 9;
    s.depth = 1;
    s.rows.resize(5 * 9);
    for (size_t i = 0; i < s.rows.size(); ++i) s.rows[i] = uint8_t(i * 97 + 13);
    s.filters = {0, 1, 2, 3, 4};
    s.idat_size = 7;
    return s;
}

bool takes(const std::string& file) {
    // An exact-size copy, so that the sanitizers see any read past its end.
    std::vector<uint8_t> bytes(file.begin(), file.end());
    DirectPage page;
    return host::read_png_direct(bytes.data(), bytes.size(), &page);
}

TEST(DirectPng, KindsItDoesNotKnowAreHandedToLeptonica) {
    ASSERT_TRUE(takes(encode_png(small_picture())));
    struct Case {
        const char* what;
        void (*change)(PngPicture*);
    } cases[] = {
        {"interlaced", [](PngPicture* s) { s->interlace = 1; }},
        {"2 bits", [](PngPicture* s) { s->depth = 2; s->rows.resize(10 * 9); }},
        {"16 bits", [](PngPicture* s) { s->depth = 16; s->rows.resize(74 * 9); }},
        {"RGB", [](PngPicture* s) { s->depth = 8; s->colour = 2; s->rows.resize(111 * 9); }},
        {"transparency", [](PngPicture* s) { s->transparency = {0, 0}; }},
        {"palette without PLTE", [](PngPicture* s) { s->colour = 3; }},
        {"grey palette", [](PngPicture* s) { s->colour = 3; s->palette = {0, 0, 0, 128, 128, 128}; }},
        {"palette of three", [](PngPicture* s) { s->colour = 3; s->palette = {0, 0, 0, 255, 255, 255, 9, 9, 9}; }},
        {"coloured palette", [](PngPicture* s) { s->colour = 3; s->palette = {0, 0, 0, 255, 255, 0}; }},
        {"short image data", [](PngPicture* s) { s->claimed_height = 10; }},
        {"long image data", [](PngPicture* s) { s->claimed_height = 8; }},
        {"unknown filter type", [](PngPicture* s) { s->filters = {0, 5}; }},
        {"zero width", [](PngPicture* s) { s->width = 0; }},
    };
    for (const Case& c : cases) {
        PngPicture s = small_picture();
        c.change(&s);
        EXPECT_FALSE(takes(encode_png(s))) << c.what;
    }
}

TEST(DirectPng, DamagedFilesAreHandedToLeptonicaWithoutReadingPastTheirEnd) {
    // The image data in many chunks (gathered before inflating) and in one (inflated where it lies).
    for (const size_t idat_size : {size_t{7}, size_t{1} << 30}) {
        PngPicture picture = small_picture();
        picture.idat_size = idat_size;
        const std::string file = encode_png(picture);
        SCOPED_TRACE(idat_size);
        for (size_t n = 0; n < file.size(); ++n) EXPECT_FALSE(takes(file.substr(0, n))) << "first " << n << " bytes";
        // A changed byte anywhere: taken or handed on, never a read outside the bytes.
        for (size_t at = 0; at < file.size(); ++at)
            for (const int flip : {0x01, 0x80, 0xff}) {
                std::string damaged = file;
                damaged[at] = char(damaged[at] ^ flip);
                takes(damaged);
            }
    }
    const std::string file = encode_png(small_picture());
    std::string wrong_length = file;
    wrong_length[8] = '\x7f';  // IHDR claims 2 GB
    EXPECT_FALSE(takes(wrong_length));
}

// binarised: binarise_grey's ink of grey at dpi, by the direct thresholding or by Leptonica's.
PixPtr binarised(PIX* grey, int32_t dpi, bool direct) {
    host::use_direct_decoders(direct);
    PixPtr ink = host::binarise_grey(grey, dpi);
    host::use_direct_decoders(true);
    return ink;
}


TEST(DirectSauvola, EveryTestPageAtEverySizeGivesLeptonicasBits) {
    for (const TestPage& page : test_pages()) {
        ASSERT_TRUE(page.ink) << page.name;
        const PixPtr grey = grey_page(page.ink.get());
        const int32_t w = pixGetWidth(grey.get()), h = pixGetHeight(grey.get());
        // Even and odd sides, and resolutions that change the window.
        const struct {
            int32_t width, height, dpi;
        } cuts[] = {{w & ~1, h & ~1, 300}, {(w & ~1) - 1, h & ~1, 300}, {w & ~1, (h & ~1) - 1, 200},
                    {(w & ~1) - 1, (h & ~1) - 1, 600}, {w, h, 150}};
        for (const auto& cut : cuts) {
            SCOPED_TRACE(page.name + " " + std::to_string(cut.width) + " x " + std::to_string(cut.height) +
                         " at " + std::to_string(cut.dpi));
            BOX* box = boxCreate(0, 0, cut.width, cut.height);
            const PixPtr part(pixClipRectangle(grey.get(), box, nullptr));
            boxDestroy(&box);
            const PixPtr direct = binarised(part.get(), cut.dpi, true);
            const PixPtr leptonica = binarised(part.get(), cut.dpi, false);
            expect_same_bits(direct.get(), leptonica.get());
            // The direct thresholding took the page itself (it was not handed on).
            const PixPtr own = host::sauvola_ink(part.get(), host::sauvola_half_window(cut.dpi) / 2, kSauvolaK);
            expect_same_bits(own.get(), leptonica.get());
        }
    }
}

TEST(DirectSauvola, PagesNearTheSmallestWindowGiveLeptonicasBits) {
    // Windows of 2 reduced pixels (24 dpi) on pages just large enough for them, and just too small.
    const PixPtr page = draw_test_grey(64, 48);
    for (int32_t side = 12; side <= 20; ++side) {
        for (const int32_t dpi : {24, 48, 96}) {
            SCOPED_TRACE(std::to_string(side) + " pixels at " + std::to_string(dpi) + " dpi");
            BOX* box = boxCreate(0, 0, side + 3, side);
            const PixPtr part(pixClipRectangle(page.get(), box, nullptr));
            boxDestroy(&box);
            const PixPtr direct = binarised(part.get(), dpi, true);
            const PixPtr leptonica = binarised(part.get(), dpi, false);
            expect_same_bits(direct.get(), leptonica.get());
        }
    }
}

TEST(DirectSauvola, PagesOfOneTwoOrThreeLevelsAreSplitAsByLeptonica) {
    const PixPtr ink = draw_article(300, 400, 100);
    struct Case {
        const char* what;
        uint32_t paper, print, third;  // third: a level at one sampled pixel late on the page
    } cases[] = {{"one level", 200, 200, 200}, {"two levels far apart", 250, 10, 250},
                 {"two levels close", 200, 120, 200}, {"third level late", 250, 10, 128},
                 {"dark paper", 10, 250, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PixPtr grey(pixConvert1To8(nullptr, ink.get(), l_uint8(c.paper), l_uint8(c.print)));
        pixSetPixel(grey.get(), 298, 398, c.third);
        const PixPtr direct = binarised(grey.get(), 100, true);
        const PixPtr leptonica = binarised(grey.get(), 100, false);
        expect_same_bits(direct.get(), leptonica.get());
    }
}

}  // namespace
}  // namespace blockseg::clitest
