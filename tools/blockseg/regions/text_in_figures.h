// text_in_figures.h - lines of text found inside blocks typed as pictures or drawings.
//
//   find_text_in_figures()    give the plainly textual rows of a figure a text region of their own
//
// The library may type a whole area as a picture or drawing when text runs beside or under a
// graphic.  Rows of letter-sized marks spaced like words, stacked at a regular line pitch, or a
// sentence set along a picture's edge, are text a reader (and the recogniser) needs; they become
// a text piece of the figure's block.
#pragma once

#include <cstdint>

#include <leptonica/allheaders.h>

#include "regions/region_group.h"

namespace blockseg::host {

// find_text_in_figures: for every picture or drawing group of `set`, finds on `ink` (1 bpp, the
// page the library segmented) runs of at least three text lines: each line a row of marks of
// letter size for the page's body lines (`line`, page pixels; 0: nothing done) chained by gaps
// no wider than a line height, the lines at a regular pitch (the dots of grey print are first
// joined by a dilation of a hundredth of an inch, but for the edge strips of a photograph, where
// it would run descenders into the picture); also a single line of many letters along the
// figure's top or bottom edge with no graphic beside it in its rows; in a solid bar or box of a
// few lines' height, the same in white letters (a running head on a black bar).  Each run or
// line becomes a new text group over the same member blocks, inside the figure's rectangle and
// tagged as lying in it (so that it is neither widened over the graphic nor joined with text
// outside); the figure keeps its rectangle.  Called on the library's own figure blocks, before
// their pieces join.
void find_text_in_figures(PIX* ink, GroupSet* set, int32_t line);

}  // namespace blockseg::host
