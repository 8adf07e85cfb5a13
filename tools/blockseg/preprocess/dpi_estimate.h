// dpi_estimate.h - the resolution of a page told from its print: the height of its letters.
//
//   estimate_dpi()            pixels per inch that make the page's glyphs body-text glyphs
//
// Body text is set at 9 to 12 points almost everywhere, so the typical height of the glyph-sized
// connected components of a text page is a near-constant share of an inch, whatever the scanner.
// The typical height is the median weighted by the components' squared height, so that the dots,
// accents and broken strokes of a page (which can outnumber its letters) do not decide it.  The
// estimate is rounded to a common scanning resolution nearby; --dpi auto uses it to correct the 72
// or 96 dpi that many programs write into files they did not scan.
#pragma once

#include <cstdint>
#include <optional>

#include "input/pix_ptr.h"

namespace blockseg::host {

// Typical glyph height, inches.  Measured on the 26 quality pages of known resolution: 25 to 26
// pixels on most 300-dpi pages, 17 at 200 dpi, 31 to 34 at 400 dpi (0.083 in); pages of small type
// (a reference card, 18 pixels) read lower.
inline constexpr double kGlyphHeightInches = 0.083;

// estimate_dpi: for a 1-bit ink bitmap (1 = ink), the estimated resolution, snapped to the closest
// of 150, 200, 240, 300, 400 and 600 dpi when within a fifth of it (else rounded to 10 dpi); none when the page holds too few
// glyph-like components to tell (a blank page, a picture) or the estimate lies outside 50..1200 dpi.
std::optional<int32_t> estimate_dpi(PIX* ink);

}  // namespace blockseg::host
