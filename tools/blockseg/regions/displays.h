// displays.h - lines set apart from the paragraph around them (a display of code or a formula),
// divided from the text group the joins made of them.
//
//   divide_displays()         split a joined text group above and below its displayed lines
//
// A display stands on lines of its own, indented from the column's left edge and ending well
// short of its right edge, after a line of text that ended short too, and set off from the text
// around it by more blank than the text's lines leave between them.  The joins may take such a line into the
// paragraphs before and after it when the pitch allows; a reader reads it as a piece of its own.
#pragma once

#include <vector>

#include "pipeline/page_result.h"
#include "regions/region_group.h"

namespace blockseg::host {

// divide_displays: divides each text group of `set` outside figures that holds several of the
// page's `blocks` (source rectangles, by member index) above and below each run of displayed
// lines (as the header says) among its lines, so that the display and the text on either side
// become groups of their own; each block goes with the pieces that hold a good share of its rows
// (the one holding most of it at least), and each piece is tightened to its ink.
void divide_displays(GroupSet* set, const std::vector<PageBlock>& blocks);

}  // namespace blockseg::host
