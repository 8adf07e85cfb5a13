// tighten.h - fitting a block's rectangle to its ink.
//
//   tighten_block()       fit a block to its runs of five or more ink lines, two lines outside them
//   trim_block_margins()  cut thin, sparse bands off all four sides of a block at once
//   tighten_walk()        the walk of one side for tightening
//   trim_walk()           the walk of one side for trimming
#pragma once

#include "platform/isa.h"

#include <cstdint>

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// Lengths are in working-image pixels, about 1/100 inch (kTrimEndMargin 12 is about 0.12 in); ink is counted in pixels.
// Tightening: a run of this many consecutive ink lines counts as ink ...
inline constexpr int32_t kTightenRunLines = 5;
// ... and once a run is complete the walk steps back this many lines, which puts the edge two lines
// outside the run's first line.
inline constexpr int32_t kTightenStepBack = 7;
// Trimming: a line is dense when it holds this many ink pixels ...
inline constexpr int32_t kTrimDenseInk = 5;
// ... and dense inside when it does so without this many pixels at both of its ends.
inline constexpr int32_t kTrimEndMargin = 12;
// A band of this many dense-inside lines is too thick to cut off: the side is refused.
inline constexpr int32_t kTrimMaxBand = 12;

// before: whether line p lies before the limit e when walking in direction d (+1 or -1).
inline bool before(int32_t p, int32_t e, int32_t d) { return d > 0 ? p < e : p > e; }

// tighten_walk: walks from line s towards limit e in direction d.  Returns f - 2d for the first line
// f such that f to f + 4d are ink lines (is_ink) and f + 4d lies before e; otherwise e.  Runs of
// fewer than five ink lines are passed over.
template <class IsInk>
int32_t tighten_walk(int32_t s, int32_t e, int32_t d, IsInk is_ink) {
    int32_t p = s;
    for (;;) {
        while (!is_ink(p) && before(p, e, d)) p += d;
        int32_t k = 0;
        for (;;) {
            if (k == kTightenRunLines) return p - kTightenStepBack * d;
            if (!is_ink(p)) {
                if (!before(p, e, d)) return p;
                break;  // back to skipping, p unchanged
            }
            if (!before(p, e, d)) return p;
            ++k;
            p += d;
        }
    }
}

// trim_walk: walks from line s towards limit e in direction d over the lines that are not dense,
// then through the band of dense-inside lines behind them.  Returns 1 with *edge set to the first
// line after that band (or the first dense line when it is not dense inside, or e when the walk got
// there first); returns 0 (side refused, *edge untouched) when the band reaches kTrimMaxBand lines.
template <class IsDense, class IsDenseInside>
int trim_walk(int32_t s, int32_t e, int32_t d, IsDense dense, IsDenseInside dense_inside,
              int32_t* edge) {
    int32_t p = s;
    while (!dense(p) && before(p, e, d)) p += d;
    if (!dense_inside(p)) {
        *edge = p;
        return 1;
    }
    for (int32_t k = 0;;) {
        if (k == kTrimMaxBand) return 0;
        if (!before(p, e, d)) {
            *edge = p;
            return 1;
        }
        ++k;
        p += d;
        if (!dense_inside(p)) {
            if (k == kTrimMaxBand) return 0;
            *edge = p;
            return 1;
        }
    }
}

// tighten_block: replaces the rectangle of block index (below the count, inside the working image)
// by its tightened rectangle, sides in the order top, bottom, left, right.  The row tests span the
// old columns left to right - 1, the column tests the new rows top to bottom - 1.  Edges may move
// up to two lines outside the block but stay inside the image.  A block without a run of five ink
// rows becomes the single point (right, bottom).
void tighten_block(int32_t index);

// trim_block_margins: on each side passes over the lines with fewer than kTrimDenseInk ink pixels and
// cuts off the dense band behind them when it is thinner than kTrimMaxBand lines.  Returns 1 when
// the rectangle was replaced by a different one, 0 when some side was refused or nothing changed
// (the record is then untouched).
int trim_block_margins(int32_t index);

BLOCKSEG_ISA_END
}  // namespace blockseg
