// segment.h - one call of the library on a 1-bit page.
//
//   segment_bitmap()          pack a Leptonica ink bitmap into rows and call local_topdown
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/geometry.h"
#include "layout_api.h"
#include "input/page_rows.h"
#include "input/pix_ptr.h"

namespace blockseg::host {

struct Segmentation {
    WorkingGeometry work;              // the working image the library built
    std::vector<CBlockResult> blocks;  // in the library's order, working-image pixels
};

// segment_bitmap: segments a 1-bit ink bitmap (1 = ink, zero pad bits) scanned at dpi (> 0), read
// from `rows` when they are given (the same bits in the library's byte order), within
// the rectangle of interest `roi` (source pixels, inclusive) when it is not null.  A working image
// larger than max_working_pixels is refused before the library builds it.  Returns false with
// *reason when the page is too small for its resolution, its working image too large, or the
// library cannot build the working image.
bool segment_bitmap(PIX* ink, const PageRows& rows, int32_t dpi, const Rect* roi, int64_t max_working_pixels, Segmentation* out,
                    std::string* reason);

}  // namespace blockseg::host
