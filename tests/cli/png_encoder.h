// png_encoder.h - PNG files written byte by byte for the tests of the direct PNG reader, with the
// row filters, palettes and chunks that a test chooses (Leptonica's writer lets libpng choose).
//
//   PngPicture                   the image and how to write it
//   encode_png()              the file's bytes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace blockseg::clitest {

struct PngPicture {
    uint32_t width = 0, height = 0;
    uint8_t depth = 1;                 // bits per sample: 1 or 8 (or anything, for refusals)
    uint8_t colour = 0;                // 0 grey, 3 palette
    uint8_t interlace = 0;
    std::vector<uint8_t> rows;         // height rows of (width x depth + 7) / 8 bytes, unfiltered
    std::vector<uint8_t> filters;      // filter type of row y: filters[y % size]; empty: none
    std::vector<uint8_t> palette;      // PLTE data, written when not empty
    std::vector<uint8_t> transparency; // tRNS data, written when not empty
    uint32_t pixels_per_metre = 0;     // pHYs in metres when not 0
    size_t idat_size = 8192;           // the image data are split into chunks of this size
    uint32_t claimed_height = 0;       // the height IHDR states, when not 0 (a file of wrong length)
};

// encode_png: the PNG file of this picture, with proper CRCs.
std::string encode_png(const PngPicture& picture);

}  // namespace blockseg::clitest
