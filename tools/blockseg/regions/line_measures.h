// line_measures.h - the text lines of a rectangle of the page, measured from its rows of ink.
//
//   LineMeasures              count, height, spacing and extent of the lines in a rectangle
//   measure_lines()           find the lines of a rectangle from the rows that hold ink
//   find_lines()              the lines themselves, top to bottom
//   body_band()               the band of a line's lower-case letters
//
// A line is a run of inked rows (rows with more than a speck's few pixels); runs closer than a couple of pixels are one line, and runs much
// lower than the others (accents, dots, specks) go with their nearest neighbour, so that the
// measures are those of the body lines.  Lengths in page pixels.
#pragma once

#include <cstdint>
#include <vector>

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

// median: the middle value of `values` (the upper of the two middle ones), reordering them; 0 for
// none.
int32_t median(std::vector<int32_t>& values);

// LineSpan: one line of a rectangle, its first and last inked row (page pixels, inclusive).
struct LineSpan {
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t height() const { return bottom - top + 1; }
};

// BodyBand: the rows of a line holding at least a share of its fullest row's ink (about the
// x-height, whatever capitals, parentheses or descenders it holds).
struct BodyBand {
    int32_t rows = 0;   // rows of the band
    int32_t first = 0;  // its first and last row: a band of several lines run together (a tall
    int32_t last = 0;   // initial beside them) has fewer rows than first..last spans
};

// find_lines: the lines of `box` (inclusive, page pixels) on `ink`, top to bottom, as
// measure_lines() finds them; none for a box without ink.
std::vector<LineSpan> find_lines(const InkRows& ink, const Rect& box, int32_t dpi);

// body_band: the body band of `line` over columns left..right.  Costs a count of every row.
BodyBand body_band(const InkRows& ink, const LineSpan& line, int32_t left, int32_t right);

// measure_lines: the lines of `box` (inclusive, page pixels) on `ink`; `dpi` sets the blank rows
// that still join two runs into one line (a 150th of an inch, at least one row).  A box without
// ink gets lines == 0 and its own top and bottom as first_top and last_bottom.
LineMeasures measure_lines(const InkRows& ink, const Rect& box, int32_t dpi);

}  // namespace blockseg::host
