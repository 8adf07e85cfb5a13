// mark_boxes.h - the bounding boxes of the 8-connected marks of a 1-bpp image, found from its runs.
//
//   mark_boxes()            every mark's rectangle, in the raster order of the marks' first pixels
//   dilated_mark_boxes()    the same for a part of a page thickened by a square brick, without
//                           copying or dilating the part as an image
//   blank_mark_boxes()      the same for the blank pixels of a part of a page (white letters)
//   unspecked_mark_boxes()  the marks of a part of a page (ink or blank) less most of its specks
//   marks_unless()          the marks of a part of a page, unless enough marks of a kind come first
//   descent_rows()          the rows of the longest chain of ink running down a part of a page
//
// A figure block can hold a megapixel of drawing; labelling runs of ink row by row (union-find over
// the labels of runs that touch, diagonals included, the runs found 64 pixels at a time) visits
// each run once, where a flood fill of each mark visits each pixel and keeps a stack of them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <leptonica/allheaders.h>

#include "pipeline/geometry.h"

namespace blockseg::host {

// mark_boxes: the rectangle (pixels of `pix`, inclusive) of each 8-connected mark of `pix` (1 bpp),
// ordered by the mark's first pixel in raster order (top row first, then left to right), the order
// a scan that erases each mark as it meets it would give; empty for a null or non-1-bpp image.
std::vector<Rect> mark_boxes(PIX* pix);

// dilated_mark_boxes: the marks of the part `clip` (inclusive, clipped to the page) of `page`
// (1 bpp) dilated by a `size` x `size` brick, in page pixels and in the order of mark_boxes():
// the same rectangles as mark_boxes(pixDilateBrick(pixClipRectangle(page, clip), size, size))
// moved by the part's corner.  The part is read row by row from the page; empty for a null or
// non-1-bpp page, a part off the page, or a size below 1.
std::vector<Rect> dilated_mark_boxes(PIX* page, const Rect& clip, int32_t size);

// blank_mark_boxes: the marks of the blank pixels of the part `clip` (inclusive, clipped to the
// page) of `page` (1 bpp), in page pixels and in the order of mark_boxes(): the same rectangles as
// mark_boxes(pixInvert(pixClipRectangle(page, clip))) moved by the part's corner.  Empty for a
// null or non-1-bpp page or a part off the page.
std::vector<Rect> blank_mark_boxes(PIX* page, const Rect& clip);

// kSpeckPixels: the side of the square a speck fits in (pixels).
inline constexpr int32_t kSpeckPixels = 2;

// unspecked_mark_boxes: dilated_mark_boxes(page, clip, 1), or blank_mark_boxes(page, clip) when
// `blank`, less the marks that fit in a square of kSpeckPixels whose top left pixel lies in the
// part and whose ring of pixels just around it holds none of the part's pixels labelled (the dots
// of a tint or a photograph, which cost most of the labelling there and are no letter); the other
// marks all come, in their order.
std::vector<Rect> unspecked_mark_boxes(PIX* page, const Rect& clip, bool blank);

// marks_unless: dilated_mark_boxes(page, clip, 1), unless `enough` (at least 1) of those marks for
// which `wanted` (given a mark's rectangle, page pixels) holds are found whole first: then the
// labelling stops there, *found is set and nothing is given.  A mark less than `tall` rows high is
// never wanted (`wanted` is not asked).  The marks whole so far (none of them in the row labelled
// last) are looked over every `every` rows.  *found is cleared otherwise.
std::vector<Rect> marks_unless(PIX* page, const Rect& clip, int32_t enough, int32_t every, int32_t tall,
                               const std::function<bool(const Rect&)>& wanted, bool* found);

// descent_rows: sets *top and *bottom to the first and last row (page pixels) of a chain of inked
// pixels of the part `clip` of `page` (1 bpp), each one row below the one before and at most one
// column beside it: all of one mark, which so spans at least those rows.  The chains are followed
// down the part, all at once, from its first inked row; where none goes on, new ones start at the
// next inked row; the longest so found is given (the first of equals).  A few operations a word of
// each row, where labelling the part costs a few for each run.  False when the part holds no ink,
// is off the page or the page is null or not 1 bpp.
bool descent_rows(PIX* page, const Rect& clip, int32_t* top, int32_t* bottom);

}  // namespace blockseg::host
