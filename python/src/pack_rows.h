// pack_rows.h - 1-bit page rows, as the library takes them, from the pixels a Python caller holds.
//
//   PixelGrid                 a 2-D grid of integer pixels of 1, 2, 4 or 8 bytes with any strides
//   PackedPage                packed rows (leftmost pixel in the most significant bit, set = ink)
//   pack_grid()               nonzero pixels as ink, the pad bits zero; tells two-value from grey
//   pack_inverted_rows()      rows whose set bits are paper (a PIL image of mode "1") turned to ink
//   pack_paper_rows()         rows of one byte per pixel, nonzero = paper (PIL's own rows of mode "1")
//   pad_bits_clear()          whether packed rows hold no ink beyond the page width
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace blockseg::python {

struct PixelGrid {
    const uint8_t* data = nullptr;  // pixel (0, 0)
    int64_t width = 0;              // pixels per row, > 0
    int64_t height = 0;             // rows, > 0
    int64_t row_stride = 0;         // bytes from a row to the next (any sign)
    int64_t column_stride = 0;      // bytes from a pixel to the next in its row (any sign)
    int32_t item_size = 1;          // bytes of a pixel: 1, 2, 4 or 8
};

struct PackedPage {
    int64_t width = 0;
    int64_t height = 0;
    int64_t bytes_per_row = 0;  // (width + 7) / 8
    std::vector<uint8_t> bits;  // height rows of bytes_per_row bytes, pad bits zero
};

// pack_grid: packs `grid` into *out, a pixel whose bytes are not all zero being ink, exactly as
// numpy.packbits(grid != 0, axis=1) packs it.  Returns false when the nonzero pixels do not all
// hold the same value (a page of grey levels, not an ink mask); *out is then incomplete.  With
// `rows` (one flag per row), only the rows flagged are packed and the others stay white.
bool pack_grid(const PixelGrid& grid, const std::vector<uint8_t>* rows, PackedPage* out);

// pack_inverted_rows: packs `height` rows of `bytes_per_row` bytes at `rows` whose set bits are
// paper into *out with set bits as ink and zero pad bits.
void pack_inverted_rows(const uint8_t* rows, int64_t width, int64_t height, int64_t bytes_per_row, PackedPage* out);

// pack_paper_rows: packs `height` rows of `width` one-byte pixels (row y at rows[y]) into *out, a
// zero pixel being ink, with zero pad bits.  With `wanted` (one flag per row) only the rows flagged
// are packed and the others stay white.
void pack_paper_rows(const uint8_t* const* rows, int64_t width, int64_t height, const std::vector<uint8_t>* wanted,
                     PackedPage* out);

// pad_bits_clear: whether each of `height` rows (row y at rows + y * row_stride) leaves the bits
// after pixel width - 1 of its last byte clear.
bool pad_bits_clear(const uint8_t* rows, int64_t width, int64_t height, int64_t row_stride);

}  // namespace blockseg::python
