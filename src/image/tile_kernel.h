// tile_kernel.h - the shape of a tile transposer, shared by the portable kernel of the column image
// and the processor-specific ones (image/x86/transpose_impl.h).
#pragma once

#include <cstdint>

namespace blockseg {

// A tile transposer: writes into bits (lines of bytes_per_line bytes, cleared) the transpose of the
// tile of the working image whose first row is y0 and first byte b0.
using TileTransposer = void (*)(uint8_t* bits, int32_t bytes_per_line, int32_t y0, int32_t b0);

// A transposer with the size of its tiles: rows (a divisor of the band height of the column image)
// by bytes of the working image.
struct TileKernel {
    int32_t rows;
    int32_t bytes;
    TileTransposer transpose;
};

}  // namespace blockseg
