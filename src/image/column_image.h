// column_image.h - a transposed copy of the working image, in which every column is a packed line,
// so that column probes read words instead of one byte per row.
//
//   build_column_image()   transpose the current working image, the fastest way the processor allows
//   drop_column_image()    forget the copy (the working image changed or went away)
//   column_line()          the packed line of column x, or nullptr when there is no copy
#pragma once

#include "platform/module_state.h"

#include <cstdint>

namespace blockseg {

struct ColumnImage {
    int32_t bytes_per_line;  // bytes of one column line: H / 8 rounded up to whole words
    int32_t lines;           // W
    uint8_t* bits;           // W lines, then kLinePadding bytes
    int32_t valid;           // 1 while the copy matches the working image
};

// The column image of the calling thread.
BLOCKSEG_MODULE_STATE ColumnImage g_columns;

// build_column_image: makes g_columns the transpose of the working image: bit y of line x is pixel
// (x, y), by the fastest tile transposer that cpu_features() allows (32 x 128 pixels at a time with
// AVX2, 16 x 128 with SSE2, 8 x 8 with plain words).  Returns 1, or 0 when its storage is not
// granted (the probes then read the working image itself).
int build_column_image();

// drop_column_image: releases the copy; probes read the working image until it is built again.
void drop_column_image();

// column_line: line x of the column image when it is valid, else nullptr.
inline const uint8_t* column_line(int32_t x) {
    return g_columns.valid ? g_columns.bits + int64_t{x} * g_columns.bytes_per_line : nullptr;
}

}  // namespace blockseg
