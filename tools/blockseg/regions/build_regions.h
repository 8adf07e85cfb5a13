// build_regions.h - the regions a reader sees, built from the library's blocks and the page.
//
//   build_regions()           fill a page's regions from its blocks
//
// The blocks stay as the library returned them (numbers, types, rectangles); regions only group
// them, and every block belongs to exactly one region.
#pragma once

#include <leptonica/allheaders.h>

#include "pipeline/page_result.h"

namespace blockseg::host {

// build_regions: sets page->regions from page->blocks (reading order, working and source
// rectangles) and `ink`, the 1-bit page the library segmented (1 = ink, as in source pixels).
// Never fails: a page without blocks gets no regions.
void build_regions(PIX* ink, PageResult* page);

}  // namespace blockseg::host
