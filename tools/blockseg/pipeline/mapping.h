// mapping.h - from working-image pixels back to the pixels of the page.
//
//   SourceMap                 per working column and row, the source pixels it stands for
//   SourceMap::to_source()    the source rectangle that a working rectangle covers, clipped to the page
//   rotate_to_source()        a point of a straightened page back on the page as scanned
//
// The library resamples by nearest-neighbour sampling (working pixel d takes the value of one source
// pixel, sample(d)), horizontally over the page width rounded up to whole bytes and vertically with the
// last working row left white.  SourceMap replays the same accumulator loops to know sample(d) for
// every column and row, and gives working pixel d the source pixels from sample(d) up to the pixel
// before the next larger sample (the first pixel also owns everything before it, the last everything
// after it).  So a working rectangle maps to the source pixels whose nearest working pixel lies inside
// it: the ink that produced a block always lies inside its source rectangle, and neighbouring blocks
// never overlap in source pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/geometry.h"

namespace blockseg::host {

class SourceMap {
public:
    // src_width, src_height > 0: the page as handed to the library; work: its working geometry
    // (both sides > 0).
    SourceMap(int32_t src_width, int32_t src_height, WorkingGeometry work);

    // to_source: the source rectangle of an inclusive working rectangle; coordinates outside the
    // working image are clamped to it first, so the result always lies on the page.
    Rect to_source(const Rect& working) const;

private:
    std::vector<int32_t> col_first_, col_last_;  // per working column: first and last source column
    std::vector<int32_t> row_first_, row_last_;  // per working row: first and last source row
};

// rotate_to_source: a point (x, y) of a page that was straightened by turning it `degrees` clockwise
// about its centre, taken back to the page as scanned (same width and height), rounded and clamped
// to the page.
void rotate_to_source(double x, double y, int32_t width, int32_t height, double degrees, int32_t* sx,
                      int32_t* sy);

}  // namespace blockseg::host
