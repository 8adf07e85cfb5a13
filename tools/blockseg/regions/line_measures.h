// line_measures.h - the text lines of a rectangle of the page, measured from its rows of ink.
//
//   LineMeasures              count, height, spacing and extent of the lines in a rectangle
//   measure_lines()           find the lines of a rectangle from the rows that hold ink
//
// A line is a run of inked rows (rows with more than a speck's few pixels); runs closer than a couple of pixels are one line, and runs much
// lower than the others (accents, dots, specks) go with their nearest neighbour, so that the
// measures are those of the body lines.  Lengths in page pixels.
#pragma once

#include <cstdint>

#include "pipeline/geometry.h"
#include "regions/ink_rows.h"

namespace blockseg::host {

struct LineMeasures {
    int32_t lines = 0;        // lines found (0: the rectangle holds no ink)
    int32_t height = 0;       // median height of a line
    int32_t gap = 0;          // median blank rows between two lines (0 with fewer than 2 lines)
    int32_t tallest = 0;      // height of the tallest line
    int32_t body = 0;         // of a single line (0 otherwise): the height of its body band, the
                              // rows holding at least a share of its fullest row's ink (about the
                              // x-height, whatever capitals, parentheses or descenders it holds)
    int32_t first_top = 0;    // first inked row
    int32_t last_bottom = 0;  // last inked row
};

// measure_lines: the lines of `box` (inclusive, page pixels) on `ink`; `dpi` sets the blank rows
// that still join two runs into one line (a 150th of an inch, at least one row).  A box without
// ink gets lines == 0 and its own top and bottom as first_top and last_bottom.
LineMeasures measure_lines(const InkRows& ink, const Rect& box, int32_t dpi);

}  // namespace blockseg::host
