// line_pitch.h - the distance from one text line to the next in a rectangle of the page.
//
//   line_pitch()              the median distance between the tops of consecutive lines
//
// The height of a line's ink varies with the letters it holds (parentheses and descenders add a
// third to a line of small letters), but lines of one type size follow one another at one pitch,
// and nearly every line of words reaches the ascender height.  The pitch so tells two pieces of
// one column from text of another size where their line heights disagree.  Lengths in page pixels.
#pragma once

#include <cstdint>

#include "pipeline/geometry.h"
#include "regions/ink_rows.h"

namespace blockseg::host {

// line_pitch: the median distance between the first inked rows of consecutive lines of `box`
// (inclusive, page pixels) on `ink`; 0 when the box holds fewer than two lines.  A row holding any
// inked pixel counts (the thin stem of an ascender or descender holds a few); runs of such rows
// less than a 150th of an inch apart at `dpi` are one run, and a run much lower than the tallest
// (accents, the tops of a few ascenders standing apart) starts the line below it.
int32_t line_pitch(const InkRows& ink, const Rect& box, int32_t dpi);

}  // namespace blockseg::host
