// sauvola.h - Sauvola's adaptive threshold of a grey page in one pass of sliding window sums.
//
//   sauvola_ink()             the 1-bit ink of an 8-bit grey page, thresholds from the page reduced
//                             by two, applied to every pixel of the full page
//
// The same thresholds and bits as Leptonica's area-map reduction, Sauvola thresholding (mirrored
// edges, integer window sums, its rounding) and threshold expansion, without the intermediate images:
// the window sums slide down the reduced page, and the thresholds of each reduced row are applied
// straight to the two page rows they cover and packed into the bitmap.
#pragma once

#include <cstdint>

#include "input/pix_ptr.h"

namespace blockseg::host {

// sampled_grey_levels: the distinct grey levels of the 8-bit page `grey` (no colormap) at every
// step-th pixel (step >= 1) of every step-th row, from pixel (0, 0) on; counting stops at the third.
// Returns how many were found (0 to 3); when fewer than three, levels[] holds them in ascending order
// (the levels of Leptonica's sampled grey histogram with a count above 0).
int32_t sampled_grey_levels(PIX* grey, int32_t step, int32_t levels[3]);

// sauvola_ink: a 1-bit bitmap (1 = ink, zero pad bits) of the 8-bit grey page `grey` (no colormap):
// the page reduced by two (each reduced pixel the floor of the mean of 2 x 2 pixels), Sauvola's
// threshold of every reduced pixel over the window of (2 half + 1)^2 reduced pixels around it (edges
// mirrored) with factor k, and a page pixel is ink when it is darker than the threshold of the reduced
// pixel that covers it (the last column and row of a page of odd size take those of their
// neighbours).  Returns null, leaving the page to Leptonica's thresholding, when half < 2, when the
// window does not fit the reduced page (either side shorter than 2 half + 3), when the window sums
// could overflow 32 bits, or when memory runs out.
PixPtr sauvola_ink(PIX* grey, int32_t half, float k);

}  // namespace blockseg::host
