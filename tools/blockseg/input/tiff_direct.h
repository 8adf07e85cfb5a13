// tiff_direct.h - a direct reader of 1-bit TIFF pages.
//
//   read_tiff_direct()        a 1-bit page of a TIFF decoded by libtiff straight into the page
//                             bitmap, ink set, in one pass over its rows
//
// Leptonica reads a TIFF a row at a time into its image, swaps the whole image into its word order
// and inverts it where the file stores black as 0; the command then copied it once more.  This reader
// lets libtiff decode each strip (G4 and every other codec stay libtiff's) and writes its rows once,
// swapped and inverted on the way.  It takes single-sample 1-bit strip images without colormap and
// with the usual orientation; anything else, and any page libtiff fails on, goes to Leptonica.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/png_reader.h"

namespace blockseg::host {

// read_tiff_direct: decodes the page whose directory starts at byte `directory` of the TIFF of `size`
// bytes at `data` (an offset that tiff_pages() found) into *page
// (1-bit, 1 = ink, zero pad bits, the resolution as Leptonica reads it) when it is of the kind this
// reader takes, bit for bit as Leptonica's reader and the command's normalisation give it.  Returns
// false, *page untouched, otherwise.
bool read_tiff_direct(const uint8_t* data, size_t size, uint64_t directory, DirectPage* page);

}  // namespace blockseg::host
