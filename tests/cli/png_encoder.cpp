// png_encoder.cpp - filters, zlib stream and chunks of test PNG files.
#include "png_encoder.h"

#include <libdeflate.h>

#include <cstdlib>

namespace blockseg::clitest {

namespace {

// Turns a PngPicture into the bytes of a PNG file. encode_png filters the rows one by one,
// compresses them together as one zlib stream and cuts that into IDAT chunks, with chunk() adding
// length and CRC to every piece. The picture is not checked, so that tests can state odd values,
// but rows must hold all the bytes of height rows and idat_size must be above 0, or the IDAT loop
// would not advance.
constexpr int kCompressionLevel = 6;

void put32(std::string* out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out->push_back(char((v >> shift) & 0xff));
}

// The length counts the data alone, while the CRC covers type and data. type needs at least four
// characters.
void chunk(std::string* out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    const std::string body = std::string(type, 4) + data;
    out->append(body);
    put32(out, libdeflate_crc32(0, body.data(), body.size()));
}

// Works in int because p can leave 0..255. With a = 10, b = 20, c = 15, p is 15 and c wins.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// filtered: row y under filter f, the left neighbour `step` bytes back.
std::string filtered(const PngPicture& s, size_t row_bytes, uint32_t y, uint8_t f, size_t step) {
    const uint8_t* row = s.rows.data() + y * row_bytes;
    const uint8_t* up = y > 0 ? row - row_bytes : nullptr;
    std::string out(1, char(f));
    for (size_t i = 0; i < row_bytes; ++i) {
        // Neighbours come from the unfiltered rows, as a decoder has them restored by then; those
        // outside the picture count as 0.
        const int a = i >= step ? row[i - step] : 0, b = up ? up[i] : 0, c = up && i >= step ? up[i - step] : 0;
        int predicted = 0;
        switch (f) {
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            case 3: predicted = (a + b) / 2; break;
            case 4: predicted = paeth(a, b, c); break;
            default: break;
        }
        // Wraps modulo 256: 5 less a prediction of 10 is stored as 251.
        out.push_back(char(uint8_t(row[i] - predicted)));
    }
    return out;
}

}  // namespace

std::string encode_png(const PngPicture& s) {
    // Rounds up to whole bytes: 1241 pixels at depth 1 take 156.
    const size_t row_bytes = (size_t{s.width} * s.depth + 7) / 8;
    const size_t step = s.depth >= 8 ? s.depth / 8 : 1;
    std::string raw;
    for (uint32_t y = 0; y < s.height; ++y)
        raw += filtered(s, row_bytes, y, s.filters.empty() ? 0 : s.filters[y % s.filters.size()], step);
    libdeflate_compressor* c = libdeflate_alloc_compressor(kCompressionLevel);
    std::string z(libdeflate_zlib_compress_bound(c, raw.size()), '\0');
    z.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size()));
    libdeflate_free_compressor(c);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    put32(&header, s.width);
    // Only the header changes; the stream still holds height rows.
    put32(&header, s.claimed_height != 0 ? s.claimed_height : s.height);
    header += std::string{char(s.depth), char(s.colour), 0, 0, char(s.interlace)};
    chunk(&out, "IHDR", header);
    if (s.pixels_per_metre != 0) {
        std::string res;
        put32(&res, s.pixels_per_metre);
        put32(&res, s.pixels_per_metre);
        res.push_back(1);
        chunk(&out, "pHYs", res);
    }
    // PNG wants PLTE before tRNS, and both before IDAT.
    if (!s.palette.empty()) chunk(&out, "PLTE", std::string(s.palette.begin(), s.palette.end()));
    if (!s.transparency.empty()) chunk(&out, "tRNS", std::string(s.transparency.begin(), s.transparency.end()));
    for (size_t at = 0; at < z.size(); at += s.idat_size) chunk(&out, "IDAT", z.substr(at, s.idat_size));
    chunk(&out, "IEND", "");
    return out;
}

}  // namespace blockseg::clitest
