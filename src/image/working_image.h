// working_image.h - the working image: a copy of the page resampled to about 100 pixels per inch.
//
//   prepare_page()             build the working image (unless reused) and put the root block in the table
//   normalize_image()          vertical resampling of the source page into the working image
//   scale_row()                horizontal resampling of one packed row
//   obtain_working_image()     replace the working image by a cleared one of a given size
//   release_working_image()    give the working image's storage back
//
// Pixel x of row y is bit 0x80 >> (x % 8) of byte x / 8 of work_rows[y]; a set bit is ink.
#pragma once

#include "platform/module_state.h"

#include <cstdint>

namespace blockseg {

struct WorkingImage {
    int32_t work_width;          // W, a multiple of 8
    int32_t work_bytes_per_row;  // W / 8
    int32_t work_height;         // H
    uint8_t* work_bits;          // H rows of W / 8 bytes, one after another
    uint8_t** work_rows;         // H row pointers into work_bits
    int32_t valid;               // 1 while the storage holds a finished image
};

// The working image of the calling thread.
BLOCKSEG_MODULE_STATE WorkingImage g_work;

// Masks of the pixels of a byte, leftmost pixel first.
inline constexpr uint8_t kPixelMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// pixel_is_ink: whether pixel (x, y) of the working image is ink; (x, y) must lie inside it.
inline bool pixel_is_ink(int x, int y) {
    return (g_work.work_rows[y][x >> 3] & kPixelMask[x & 7]) != 0;
}

// obtain_working_image: frees the current working image, sets the geometry to bytes_per_row * 8 by
// height and obtains cleared pixel storage and a filled row table for it.  Returns 1, or 0 when
// either storage is not granted (a size of 0 is never granted); the image is then left without
// storage and not valid.  The new image is not marked valid: the caller does that once it is filled.
int obtain_working_image(int32_t bytes_per_row, int32_t height);

// release_working_image: frees the storage of the working image and marks it not valid; the
// geometry stays.
void release_working_image();

// scale_row: resamples the packed row src_row of src_bytes * 8 pixels into dst_row of dst_bytes * 8
// pixels (both counted in whole bytes); dst_row is cleared first.  src_bytes and dst_bytes > 0.
void scale_row(const uint8_t* src_row, int32_t src_bytes, uint8_t* dst_row, int32_t dst_bytes);

// normalize_image: fills working rows 0 to H - 2 from the rows of the request copy; row H - 1 stays
// white.  Returns 1, or 0 when the request has no row table.
int normalize_image();

// prepare_page: with reuse 0 builds the working image from the request copy; then empties the block
// table and inserts the root block (the whole image, or the scaled and clipped rectangle of
// interest) as BT_UNDECIDED with counters 0.  Returns 1, or 0 when no valid working image can be had
// (bad geometry, storage not granted, no rows, or reuse without an image); the block table is then
// left untouched.
int prepare_page(int32_t reuse);

}  // namespace blockseg
