// grey_pages.h - grey and colour pages held by a Python caller, binarised as the command binarises.
//
//   GreyGrid                  8-bit pixels, 1 (grey), 3 (RGB) or 4 (RGBA) samples each, any strides
//   binarise_grid()           the command's grey conversion and threshold: a 1-bit ink bitmap
#pragma once

#include <cstdint>
#include <string>

#include "input/pix_ptr.h"

namespace blockseg::python {

struct GreyGrid {
    const uint8_t* data = nullptr;  // sample 0 of pixel (0, 0)
    int64_t width = 0;              // 1 .. 2^31 - 1
    int64_t height = 0;
    int64_t row_stride = 0;         // bytes, any sign
    int64_t column_stride = 0;      // bytes
    int64_t sample_stride = 0;      // bytes from a sample of a pixel to the next (unused for grey)
    int32_t samples = 1;            // 1, 3 or 4
};

// binarise_grid: the page as Leptonica holds a decoded page of its kind, laid on white where it is
// transparent, turned to grey and thresholded exactly as the command does a page read from a file
// (dpi > 0 sets the window of the threshold).  Returns null with *reason when Leptonica fails.
// Runs without Python.
host::PixPtr binarise_grid(const GreyGrid& grid, int32_t dpi, std::string* reason);

}  // namespace blockseg::python
