// pix_rows.h - writing rows of packed bytes into a Leptonica image.
//
//   store_pix_row()           one row of bytes (leftmost pixel in the most significant bits) into
//                             a row of a PIX, optionally inverted, pad bits cleared
//   make_ink_row()            one 1-bit row of bytes turned into ink in place: inverted when asked,
//                             the bits past the row's pixels cleared
//   store_ink_row()           both at once: the row made ink in place and stored into the PIX
//
// Leptonica keeps an image as 32-bit words in the machine's byte order, the leftmost pixel in the
// most significant bits of a word; a file's rows are bytes in the order of the pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/pix_ptr.h"

namespace blockseg::host {

// store_pix_row: writes the `n` bytes at `src` as row y of `pix` (whose rows hold at least n bytes),
// the bits inverted when `invert`, and clears every bit of the row after the first `bits` (the
// pixels of the row: width x depth) up to the end of its last word.
void store_pix_row(const uint8_t* src, size_t n, int64_t bits, bool invert, PIX* pix, int32_t y);

// make_ink_row: inverts the n bytes at `row` when `invert`, then clears the bits after the first
// `bits` pixels (bits <= 8 n), so that the row reads as the library's ink.
void make_ink_row(uint8_t* row, size_t n, int64_t bits, bool invert);

// store_ink_row: make_ink_row(row, n, bits, invert) followed by store_pix_row(row, n, bits, false,
// pix, y), in one pass over the row; n must be (bits + 7) / 8.
void store_ink_row(uint8_t* row, size_t n, int64_t bits, bool invert, PIX* pix, int32_t y);

}  // namespace blockseg::host
