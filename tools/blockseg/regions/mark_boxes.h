// mark_boxes.h - the bounding boxes of the 8-connected marks of a 1-bpp image, found from its runs.
//
//   mark_boxes()    every mark's rectangle, in the raster order of the marks' first pixels
//
// A figure block can hold a megapixel of drawing; labelling runs of ink row by row (union-find over
// the runs that touch, diagonals included) visits each run once, where a flood fill of each mark
// visits each pixel and keeps a stack of them.
#pragma once

#include <vector>

#include <leptonica/allheaders.h>

#include "pipeline/geometry.h"

namespace blockseg::host {

// mark_boxes: the rectangle (pixels of `pix`, inclusive) of each 8-connected mark of `pix` (1 bpp),
// ordered by the mark's first pixel in raster order (top row first, then left to right), the order
// a scan that erases each mark as it meets it would give; empty for a null or non-1-bpp image.
std::vector<Rect> mark_boxes(PIX* pix);

}  // namespace blockseg::host
