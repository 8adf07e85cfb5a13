// roi_clip.h - a rectangle of interest on the page, and blocks held inside it in source pixels.
//
//   roi_on_page()             the part of a rectangle of interest that lies on the page
//   clip_to_roi()             a block's source rectangle moved inside that part
//
// The library reads the rectangle at its working resolution (about 1/100 inch), so its blocks may
// reach a working pixel, several source pixels, past the rectangle.  In source pixels the host
// holds them inside; in working pixels the library's own numbers stay.
#pragma once

#include <cstdint>
#include <optional>

#include "pipeline/geometry.h"

namespace blockseg::host {

// roi_on_page: the part of the inclusive rectangle `roi` that lies on a page of width x height
// pixels; none when it lies wholly outside (or is inverted).
std::optional<Rect> roi_on_page(const Rect& roi, int32_t width, int32_t height);

// clip_to_roi: `source` with each side moved inside `part` (the result of roi_on_page).  A rectangle
// that does not meet `part` becomes a line or a point on its edge.
Rect clip_to_roi(const Rect& source, const Rect& part);

}  // namespace blockseg::host
