// overlay.h - a picture of a segmentation, for people to check it.
//
//   render_overlay()          the ink bitmap in grey, each block tinted and outlined in the colour of
//                             its type with its reading-order number, a legend band below
//   overlay_png()             the overlay as PNG bytes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/page_result.h"
#include "input/pix_ptr.h"

namespace blockseg::host {

// render_overlay: a 32-bit colour picture of `ink` (the 1-bit page that was segmented, in source
// pixels) with the blocks of `page` drawn at their source rectangles, and a legend band of the
// four types below the page (page pixels keep their coordinates).  Returns null when Leptonica fails.
PixPtr render_overlay(PIX* ink, const PageResult& page);

// overlay_png: PNG bytes of a picture; false when Leptonica cannot encode it.
bool overlay_png(PIX* picture, std::vector<uint8_t>* bytes);

}  // namespace blockseg::host
