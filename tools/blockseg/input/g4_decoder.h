// g4_decoder.h - a decoder of two-dimensional fax coding (CCITT Group 4) for well-formed strips.
//
//   decode_g4_strip()         the rows of one strip, 1 = black, into packed rows of bytes
//
// Fax pages are coded line by line against the line above: each change of colour is either a few
// pixels from a change on the line above (vertical mode), past two of them (pass mode), or given as
// two run lengths (horizontal mode).  This decoder keeps both lines as lists of their changes and
// fills the black runs of each row in one pass.  It takes only what a well-formed strip holds: any
// code it does not know (the uncompressed extension, a line-end code, a run past the row) or data
// that end before the last row make it decline, so that the caller reads the strip another way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace blockseg::host {

// decode_g4_strip: decodes `rows` rows of `width` pixels (> 0) from the `size` bytes at `data`
// (bits in the order of the bytes, most significant first) into `out`, row r at out + r x stride
// ((width + 7) / 8 bytes of it written, leftmost pixel in the most significant bit, 1 = black, the
// bits past the row 0).  Returns false when the data are not a well-formed Group 4 strip of those
// rows; the rows may then be partly written.  Never reads outside the `size` bytes.
bool decode_g4_strip(const uint8_t* data, size_t size, uint32_t width, uint32_t rows, uint8_t* out,
                     size_t stride);

}  // namespace blockseg::host
