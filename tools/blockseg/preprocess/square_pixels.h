// square_pixels.h - pages whose pixels are not square (fax: 204 x 98 dpi), made square and back.
//
//   needs_square_pixels()     whether a page's two resolutions differ
//   square_pixels()           the page resampled vertically to its horizontal resolution
//   rows_to_page()            a rectangle of the square page back on the page as stored
//   rows_to_square()          a rectangle of the stored page on the square page
//
// The library takes one resolution for both directions; a fax page segmented as it is would look
// half as tall as it is.  Its rows are resampled to the horizontal resolution instead, and the
// results mapped back, so that coordinates stay those of the input.
#pragma once

#include <cstdint>

#include "input/pix_ptr.h"
#include "pipeline/geometry.h"

namespace blockseg::host {

// needs_square_pixels: true when both resolutions are known (> 0) and differ.
bool needs_square_pixels(int32_t x_dpi, int32_t y_dpi);

// square_pixels: the page (1 or 8 bits per pixel) with its height scaled by x_dpi / y_dpi (at least
// one row), by sampling for 1-bit pages and by area for grey ones.  Null when Leptonica fails or the
// result would be taller than max_height rows.
PixPtr square_pixels(PIX* page, int32_t x_dpi, int32_t y_dpi, int64_t max_height);

// rows_to_page: `r` (inclusive, rows of a page `square_height` rows tall) as rows of the page of
// `page_height` rows it was resampled from: every stored row whose samples fall inside.
Rect rows_to_page(const Rect& r, int32_t square_height, int32_t page_height);

// rows_to_square: the inverse direction, for a rectangle given on the stored page.
Rect rows_to_square(const Rect& r, int32_t page_height, int32_t square_height);

}  // namespace blockseg::host
