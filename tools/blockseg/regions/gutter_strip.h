// gutter_strip.h - whether the blank between two pieces of one line is a column gutter.
//
//   gutter_strip()            a blank strip between two pieces that runs on through the lines
//                             above and below them, with lines on both sides
//
// A wide word space (a stretched one in a justified line, the space after a label) is blank on its
// own line only: the lines above and below set their words elsewhere.  A gutter, however narrow,
// stays blank at the same place line after line with text on both sides.  Lengths in page pixels.
#pragma once

#include <cstdint>

#include "pipeline/geometry.h"
#include "regions/ink_rows.h"

namespace blockseg::host {

// gutter_strip: `left` and `right` are the rectangles of two pieces side by side on the same rows,
// `left` before `right`, `line` the taller of their line heights, `dpi` the page's resolution.
// True when a blank at least one line height wide runs between their inked columns through their
// shared rows and on through the lines above and below them (up to a few line pitches each way),
// with at least three lines, the pieces' own among them, on each side of it (within a few line
// heights of it, or across the piece on that side).  False when the pieces touch, overlap in
// columns or share no rows.
bool gutter_strip(const InkRows& ink, const Rect& left, const Rect& right, int32_t line, int32_t dpi);

}  // namespace blockseg::host
