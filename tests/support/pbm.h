// pbm.h - reading binary PBM (P4) pages and calling the library on packed pages, for tests and
// benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/layout_api.h"

namespace blockseg::testing {

// A packed 1-bit page: rows of (width + 7) / 8 bytes, most significant bit first, 1 is ink.
struct PackedPage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytes_per_row = 0;
    std::vector<uint8_t> bits;

    PackedPage() = default;
    PackedPage(int32_t w, int32_t h)
        : width(w), height(h), bytes_per_row((w + 7) / 8), bits(size_t(bytes_per_row) * size_t(h)) {}
    uint8_t* row(int32_t y) { return bits.data() + size_t(y) * size_t(bytes_per_row); }
    const uint8_t* row(int32_t y) const { return bits.data() + size_t(y) * size_t(bytes_per_row); }
    void set(int32_t x, int32_t y) { row(y)[x >> 3] |= uint8_t(0x80u >> (x & 7)); }
    // fill: sets every pixel of the inclusive rectangle.
    void fill(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        for (int32_t y = top; y <= bottom; ++y)
            for (int32_t x = left; x <= right; ++x) set(x, y);
    }
};

// read_pbm: reads a binary PBM file; returns false when it cannot be read or is not P4.
bool read_pbm(const std::string& path, PackedPage* page);

// A block as the host receives it, for comparisons.
struct Block {
    int32_t left, top, right, bottom, type;
    bool operator==(const Block&) const = default;
};

// segment: calls local_topdown on the page (with an optional rectangle of interest) and returns its
// result code and blocks.
int32_t segment(const PackedPage& page, int32_t dpi, const int32_t* roi, std::vector<Block>* blocks,
                int32_t reuse = 0);

// format_blocks: "left top right bottom type" lines, as in the reference files.
std::string format_blocks(const std::vector<Block>& blocks);

}  // namespace blockseg::testing
