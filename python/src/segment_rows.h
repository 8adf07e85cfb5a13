// segment_rows.h - pages held in memory by a Python caller, segmented as the command segments a page.
//
//   RowsRequest               packed rows, resolution, rectangles of interest, limits
//   segment_rows()            one library call per rectangle, the working image built once
//   roi_off_page()            the reason given for a rectangle wholly outside the page
//
// The results are the command's own page records: blocks in working and in source pixels (mapped
// back exactly as the command maps them) and, when asked for, the regions built from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/geometry.h"
#include "pipeline/page_result.h"

namespace blockseg::python {

struct RowsRequest {
    const uint8_t* rows = nullptr;  // row 0 of the packed page; pad bits zero
    int64_t row_stride = 0;         // bytes from a row to the next
    int64_t width = 0;              // pixels, 1 .. 2^31 - 1
    int64_t height = 0;             // rows, 1 .. 2^31 - 1
    int32_t dpi = 0;                // > 0
    std::vector<host::Rect> rois;   // source pixels, inclusive; empty: the whole page once
    int64_t max_working_pixels = 0; // a larger working image is refused before it is built
    bool regions = false;           // build the regions of each result too
};

// segment_rows: one PageResult per rectangle of `request.rois` (one for the whole page when there
// is none), in the same order; the first call builds the working image and the others reuse it.
// Every result has file "", page 1 of 1 and dpi_from option.  Returns false with *reason (nothing
// in *pages) when a rectangle lies wholly outside the page, the page is too small for its
// resolution, its working image is over the limit or cannot be built.  Runs without Python: the caller may release the interpreter's lock.
bool segment_rows(const RowsRequest& request, std::vector<host::PageResult>* pages, std::string* reason);

// roi_off_page: the reason given for a rectangle of interest that lies wholly outside a page of
// width x height pixels: "rectangle of interest (l, t, r, b) lies wholly outside the page of W x H pixels".
std::string roi_off_page(const host::Rect& roi, int64_t width, int64_t height);

}  // namespace blockseg::python

namespace blockseg::python {

// rows_read: for a page of `height` rows whose working image has `work_height` rows (both > 0),
// which source rows the library's nearest-neighbour resampling reads (1) and which it skips (0):
// the same accumulator walk as the library's and the command's mapping.  Rows it skips need not
// be packed.
std::vector<uint8_t> rows_read(int64_t height, int64_t work_height);

}  // namespace blockseg::python
