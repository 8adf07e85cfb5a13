// inversion.h - pages printed or scanned white on black, told apart from pages with dark pictures.
//
//   looks_inverted()          whether a 1-bit ink bitmap or an 8-bit grey page is a negative
//   invert_page()             turn it back into dark on light, in place
//
// A negative is dark nearly everywhere, its margins (three of four at least) and its middle included.  A page with a large
// dark picture keeps light margins, and a page inside a dark frame a light middle, so neither is
// turned.  (A photograph that fills the whole sheet, edge to edge, cannot be told from a negative:
// --no-preprocess keeps it.)
#pragma once

#include "input/pix_ptr.h"

namespace blockseg::host {

// Share of dark pixels in the middle of the page (the central half of its width and of its height)
// above which it can be a negative: a text page turned negative is 80 to 95 % dark there (text
// covers 5 to 20 % of a page), a page inside a dark frame has its paper there.
inline constexpr double kInvertedMinDark = 0.5;
// Share of dark pixels in each margin band (the outer 5 % of each side) that a negative has.
inline constexpr double kInvertedMinDarkMargin = 0.85;
// Margin bands that must be that dark: three of four, as a printed bar that bleeds off one edge
// (a dark header bar) turns light in the negative.
inline constexpr int32_t kInvertedMinDarkBands = 3;
// Grey level (0 black .. 255 white) below which a grey pixel counts as dark.
inline constexpr int32_t kDarkGreyLevel = 128;

// looks_inverted: for a 1-bit page (1 = ink) or an 8-bit grey page, true when kInvertedMinDarkBands
// of its four margin bands and its middle are dark beyond the limits above.
bool looks_inverted(PIX* page);

// invert_page: dark on light instead of light on dark (1-bit: ink and paper swapped, pad bits zero).
// False when Leptonica fails.
bool invert_page(PIX* page);

}  // namespace blockseg::host
