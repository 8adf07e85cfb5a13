// row_resampler.h - horizontal resampling of whole pages: the outcome of scale_row's accumulator loop
// depends only on the two row lengths, so it is worked out once per page and applied to every row.
//
//   plan_row_resampling()   which source pixel each working pixel takes, grouped per working byte
//   resample_row()          one row through the plan; same result as scale_row
//   free_row_resampling()   gives the plan's storage back
#pragma once

#include <cstddef>
#include <cstdint>

namespace blockseg {

// How one working byte is gathered: its eight source pixels lie in the 64-bit window that starts at
// source byte `offset`; pixel k of the byte is bit shift[k] of that window (63 = the window's first
// pixel).  offset -1: the pixels are too far apart for one window and are read one by one.
struct ByteRecipe {
    int32_t offset;
    uint8_t shift[8];
};

// How one working byte is gathered with bit-field extraction: the pixels lie in one 64-bit window
// of the source row from byte offset[0] (offset[1] -1), or the first four in that window and the
// last four in the window from offset[1]; mask[w] marks them in window w read with its first byte
// most significant.
struct BitRecipe {
    int32_t offset[2];
    uint64_t mask[2];
};

// A byte extractor: writes working bytes from to end - 1 of dst_row through their bit recipes from
// src_row (src_bytes readable bytes).
using ByteExtractor = void (*)(const BitRecipe* bits, int32_t from, int32_t end, const uint8_t* src_row,
                               int32_t src_bytes, uint8_t* dst_row);

// How working bytes are gathered with byte shuffles, two pairs of them a record: the sixteen source
// pixels of pair h (0 or 1) lie in the 16 bytes from offset[h] on (of the row, or of the copy of its
// end); pixel i of the pair (in the order 7..0, 15..8, so that a byte mask comes out in bit order)
// sits in byte index[16 * h + i] of them, under bit mask[16 * h + i].  Pair j of a row is half j % 2
// of record j / 2.
struct PairRecipes {
    uint8_t index[32];
    uint8_t mask[32];
    int32_t offset[2];
    int32_t unused[6];  // 96 bytes: in storage aligned to 32 bytes no vector straddles two cache lines
};

// Alignment of the storage of the pair recipes, bytes.
inline constexpr size_t kPairRecipeAlignment = 32;

// Bytes of the end of a row copied, with white behind them, for the pair recipes whose 16 bytes
// would reach past the row: the last kRowTailBytes bytes of the row (all of a shorter row).
inline constexpr int32_t kRowTailBytes = 32;
// Bytes of that copy: the row's end and the 16 bytes a shuffle may read behind its last byte.
inline constexpr int32_t kRowTailCopyBytes = kRowTailBytes + 16;

// A pair resampler: writes working bytes 2 * first to 2 * (first + count) - 1 of dst_row through
// pairs first to first + count - 1 of the recipes, whose offsets count from src.
using PairResampler = void (*)(const PairRecipes* pairs, int32_t first, int32_t count,
                               const uint8_t* src, uint8_t* dst_row);

struct RowResamplingPlan {
    void* storage;  // the one block that holds the tables below
    int32_t src_bytes;
    int32_t dst_bytes;
    int32_t* source_pixel;  // dst_bytes * 8 entries: the source pixel of each working pixel
    ByteRecipe* recipes;    // dst_bytes entries
    PairRecipes* pairs;     // dst_bytes / 4 rounded up, or nullptr where byte shuffles are not available
    // Pair recipes 0 to row_pairs - 1 read the row itself; row_pairs to row_pairs + tail_pairs - 1
    // read the copy of its end, their offsets counted from row byte tail_start; the working bytes
    // behind them go through the byte recipes.
    int32_t row_pairs;
    int32_t tail_pairs;
    int32_t tail_start;
    // dst_bytes bit recipes and the kernel that applies them (image/x86/resample_impl.h), for the
    // working bytes behind the pairs; both nullptr where the processor has no bit-field extraction
    // or some byte takes a source pixel twice (enlargements).
    BitRecipe* bits;
    ByteExtractor extract_bytes;
    // The kernel that gathers the pairs, chosen for the processor (image/x86/resample_impl.h): one
    // pair at a time with SSSE3, two at a time with AVX2, and with AVX2 one load for both pairs of
    // a record where every record shares its 16 source bytes (the plan then gives both pairs the
    // same offset); nullptr exactly when pairs is.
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
