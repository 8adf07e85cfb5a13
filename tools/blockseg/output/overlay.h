// overlay.h - a picture of a segmentation, for people to check it.
//
//   render_overlay()          the ink bitmap in grey, each block tinted and outlined in the colour of
//                             its type with its reading-order number, the regions outlined thickly
//                             over them with theirs, a legend band below
//   region_colour()           the colour of a region kind's outline and number
//   overlay_png()             the overlay as PNG bytes
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/page_result.h"
#include "input/pix_ptr.h"

namespace blockseg::host {

struct OverlayColour {
    uint8_t red, green, blue;
};

// region_colour: the colour of the block type the kind shares (block_types.h), darkened.
OverlayColour region_colour(RegionKind kind);

// render_overlay: a 32-bit colour picture of `ink` (the 1-bit page that was segmented, in source
// pixels) with the blocks of `page` drawn at their source rectangles (thin outlines, numbers at
// their top left), when `regions` the regions over them (thick outlines in a darker shade of the
// kind's colour, "R1", "R2", ... at their top right), and a legend band of the four block types
// and the region kinds below the page (page pixels keep their coordinates).  Returns null when
// Leptonica fails.
PixPtr render_overlay(PIX* ink, const PageResult& page, bool regions);

// overlay_png: PNG bytes of a picture; false when Leptonica cannot encode it.
bool overlay_png(PIX* picture, std::vector<uint8_t>* bytes);

}  // namespace blockseg::host
