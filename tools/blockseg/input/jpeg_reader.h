// jpeg_reader.h - a direct reader of grey and colour JPEG pages.
//
//   read_jpeg_direct()        a grey, YCbCr or RGB JPEG decoded into the 8-bit grey page that the
//                             command binarises
//
// Leptonica decodes a JPEG a row at a time, copies every sample into its 32-bit pixels and turns a
// colour page into grey in another pass over the whole page.  This reader calls the same JPEG library
// with the same settings (accurate inverse DCT, smooth upsampling, stop at the first warning), a strip
// of rows at a time, and converts each strip to grey with Leptonica's weights and rounding while it is
// still in cache, so the grey page is the same.  CMYK and YCCK pages, and any data that makes the
// library warn or fail, are declined and go to Leptonica, which reports what is wrong as before.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/png_reader.h"

namespace blockseg::host {

// read_jpeg_direct: decodes the JPEG of `size` bytes at `data` into *page (8-bit grey, the values
// Leptonica's reader and the command's conversion to grey give, the resolution of its JFIF header)
// when it is a grey, YCbCr or RGB JPEG that the library decodes without a warning.  Thread-safe.  Returns false,
// *page untouched, otherwise; it never reads outside the `size` bytes.
bool read_jpeg_direct(const uint8_t* data, size_t size, DirectPage* page);

}  // namespace blockseg::host
