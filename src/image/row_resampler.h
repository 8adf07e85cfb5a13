// row_resampler.h - horizontal resampling of whole pages: the outcome of scale_row's accumulator loop
// depends only on the two row lengths, so it is worked out once per page and applied to every row.
//
//   plan_row_resampling()   which source pixel each working pixel takes, grouped per working byte
//   resample_row()          one row through the plan; same result as scale_row
//   free_row_resampling()   gives the plan's storage back
#pragma once

#include <cstdint>

namespace blockseg {

// How one working byte is gathered: its eight source pixels lie in the 64-bit window that starts at
// source byte `offset`; pixel k of the byte is bit shift[k] of that window (63 = the window's first
// pixel).  offset -1: the pixels are too far apart for one window and are read one by one.
struct ByteRecipe {
    int32_t offset;
    uint8_t shift[8];
};

// How two working bytes are gathered with byte shuffles: the sixteen source pixels lie in the 16
// source bytes from `offset` on; pixel i of the pair (in the order 7..0, 15..8, so that a byte mask
// comes out in bit order) sits in byte index[i] of them, under bit mask[i].  offset -1: not usable
// (pixels too far apart, or the 16 bytes would reach past the row).
struct PairRecipe {
    int32_t offset;
    uint8_t index[16];
    uint8_t mask[16];
};

struct RowResamplingPlan;

// A pair resampler: writes the working bytes of the usable pair recipes of plan (the first ones of
// the row) from src_row into dst_row, and sets *done to the number of working bytes written.
using PairResampler = void (*)(const RowResamplingPlan& plan, const uint8_t* src_row,
                               uint8_t* dst_row, int32_t* done);

struct RowResamplingPlan {
    int32_t src_bytes;
    int32_t dst_bytes;
    int32_t* source_pixel;  // dst_bytes * 8 entries: the source pixel of each working pixel
    ByteRecipe* recipes;    // dst_bytes entries
    PairRecipe* pairs;      // dst_bytes / 2 entries, or nullptr where byte shuffles are not available
    // The kernel that gathers the pairs, chosen for the processor (image/x86/resample_impl.h): one
    // pair at a time with SSSE3, two at a time with AVX2; nullptr exactly when pairs is.
    PairResampler resample_pairs;
};

// plan_row_resampling: plans rows of src_bytes into rows of dst_bytes (both > 0), with the pair
// kernel that cpu_features() allows.  Returns 1, or 0 when its storage cannot be had (nothing is
// then held).
int plan_row_resampling(RowResamplingPlan* plan, int32_t src_bytes, int32_t dst_bytes);

// resample_row: writes all plan.dst_bytes bytes of dst_row from src_row (plan.src_bytes readable
// bytes), exactly as scale_row (src_row, src_bytes, dst_row, dst_bytes) does.
void resample_row(const RowResamplingPlan& plan, const uint8_t* src_row, uint8_t* dst_row);

// free_row_resampling: releases the plan's storage.
void free_row_resampling(RowResamplingPlan* plan);

}  // namespace blockseg
