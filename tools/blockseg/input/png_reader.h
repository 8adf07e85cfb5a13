// png_reader.h - a direct reader of the PNG kinds that scanned pages come in.
//
//   read_png_direct()         1-bit grey, 1-bit black-and-white palette and 8-bit grey PNG, read
//                             straight into the page bitmap that the rest of the command works on
//   is_png()                  whether bytes start with the PNG signature
//   read_png_header()         the size and depth of a PNG of a kind read_png_direct() takes
//
// Leptonica reads PNG through libpng, copies every row byte by byte and turns 1-bit pages round
// afterwards; for a 1-bit page that costs ten times the segmentation.  This reader inflates the
// image data in one call of libdeflate, undoes the row filters and writes the rows once, ink already
// set.  It knows only non-interlaced grey of 1 or 8 bits without transparency and 1-bit palettes of
// exactly black and white; for anything else, and for any data it cannot follow (a short chunk, a
// bad length, image data that does not inflate to exactly the rows of the header), it declines and
// the caller reads the file with Leptonica as before, which then reports what is wrong.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/page_rows.h"
#include "input/pix_ptr.h"

namespace blockseg::host {

struct DirectPage {
    PixPtr pix;         // 1-bit (1 = ink, no colormap) or 8-bit grey, zero pad bits
    int32_t x_dpi = 0;  // resolution stored in the file, 0 when it has none
    int32_t y_dpi = 0;
    PageRows rows;      // a 1-bit page's rows in the library's order, when the decoder had them
};

// read_png_direct: decodes the PNG of `size` bytes at `data` into *page when it is of a kind this
// reader knows, bit for bit as Leptonica's reader followed by the command's normalisation would
// give it (a 1-bit page with 1 = ink, an 8-bit page with its grey values).  Returns false, *page
// untouched, for every other PNG and for every input it cannot follow; it never reads outside the
// `size` bytes.  Chunk CRCs are not checked.  A 1-bit page also keeps its rows in byte order
// (page->rows), the same bits as the image.
bool read_png_direct(const uint8_t* data, size_t size, DirectPage* page);

// is_png: whether the `size` bytes at `data` start with the eight bytes of the PNG signature (as
// Leptonica's test of the format finds PNG).
bool is_png(const uint8_t* data, size_t size);

// read_png_header: the width, height and bits per sample (1 or 8; one sample per pixel) of the PNG
// at `data`, read from its header chunk, when that chunk is of a kind read_png_direct() takes (grey
// of 1 or 8 bits or a 1-bit palette, not interlaced, at most a million pixels a side); false
// otherwise, leaving the header to Leptonica.  Where it answers, it gives the numbers Leptonica's
// header reader gives.
bool read_png_header(const uint8_t* data, size_t size, int32_t* width, int32_t* height, int32_t* depth);

}  // namespace blockseg::host
