// binarise.h - from a decoded page to the 1-bit ink bitmap that the library segments.
//
//   normalise_page()          1-bit input as ink = 1 (colormaps resolved), anything else as 8-bit grey
//   binarise_grey()           Sauvola's adaptive threshold of an 8-bit grey page
//   sauvola_half_window()     the half size of Sauvola's window at a resolution
//
// Leptonica's 1-bit convention (1 is black) is the library's (a set bit is ink), so 1-bit pages pass
// bit for bit; only a colormap can turn it round.  Grey and colour pages are thresholded with
// Sauvola's method, which follows uneven paper and leaves blank paper blank (a global or tiled Otsu
// threshold turns blank paper into speckle where a tile holds no ink); its thresholds are computed
// at half resolution and applied at full resolution.  A grey page that holds just two levels (a
// bilevel scan saved as grey) is split between them exactly instead.
#pragma once

#include <cstdint>

#include "input/pix_ptr.h"

namespace blockseg::host {

// normalise_page: for a 1-bit page a copy with 1 = ink (inverted when its colormap makes index 1
// the lighter colour) and zero pad bits; for any other depth an 8-bit grey copy without colormap,
// transparent areas laid on white.  Returns null when Leptonica cannot convert the page.
PixPtr normalise_page(PIX* page);

// binarise_grey: a 1-bit ink bitmap (1 = ink, zero pad bits) of an 8-bit grey page scanned at dpi.
// Returns null when Leptonica fails.
PixPtr binarise_grey(PIX* grey, int32_t dpi);

// sauvola_half_window: half the side of Sauvola's window, in source pixels, for a page at dpi
// (at least 2).
int32_t sauvola_half_window(int32_t dpi);

}  // namespace blockseg::host
