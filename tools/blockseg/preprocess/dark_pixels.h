// dark_pixels.h - whether a rectangle of a page holds enough dark pixels, read only as far as needed.
//
//   least_count()             the fewest dark pixels that meet a share test, for dark_pixels_reach()
//   dark_pixels_reach()       whether a rectangle holds at least a given number of dark pixels
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "input/pix_ptr.h"

namespace blockseg::host {

// least_count: the smallest count n in 0..area for which meets(n) holds, area + 1 when none does;
// meets must be monotone (false up to some n, true from there), as a share test of a count is.
// `share` (0..1) is the guess to start from.
template <class Meets>
int64_t least_count(int64_t area, double share, Meets meets) {
    int64_t n = std::clamp<int64_t>(int64_t(std::ceil(share * double(area))), 0, area + 1);
    while (n > 0 && meets(n - 1)) --n;
    while (n <= area && !meets(n)) ++n;
    return n;
}

// dark_pixels_reach: whether the rectangle x, y, w, h (inside the page) of a 1-bit page (1 = ink)
// or an 8-bit grey page (dark below `dark_below`) holds at least `needed` dark pixels.  Rows are read
// from the top and the reading stops as soon as the answer is known: enough dark pixels found, or
// too few rows left to find them (a clean margin is settled after a few rows).
bool dark_pixels_reach(PIX* page, int32_t x, int32_t y, int32_t w, int32_t h, int64_t needed, int32_t dark_below);

}  // namespace blockseg::host
