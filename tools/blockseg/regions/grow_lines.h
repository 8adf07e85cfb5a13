// grow_lines.h - text groups widened over the rest of their lines.
//
//   grow_text_lines()         widen each text group over the ink that continues its lines
//   extend_text_columns()     lengthen each text group over lines of text just above or below it
//
// The library may leave part of a line out of every block (the words before a block that starts
// mid-line, dot leaders, a page number at the end of the line).  A text group's rectangle is
// widened, never its blocks, over ink that continues its rows with no blank wider than a word
// space, up to the page edge, a figure or another group, and over a label (a section or item
// number, a bullet) set off by up to two quads before its first line.
#pragma once

#include "regions/region_group.h"

namespace blockseg::host {

// grow_text_lines: widens the rectangle of every text group of `set` outside figures as the header
// says, and measures its lines again.  A word space is measured on the group's lines, but never on
// lines much taller than the page's body lines (`line`, page pixels; 0: unknown), so that a drop
// capital or a heading does not bridge a gutter.
void grow_text_lines(GroupSet* set, int32_t line);

// extend_text_columns: lengthens the rectangle of every text group of `set` outside figures, over
// the columns it spans, by each line of ink just below (or above) it that is spaced like its own
// lines and of their height, up to the page edge or another group (a figure's labels, within a
// twelfth of an inch of it, left to the figure); measures its lines again.
// Lines the library left out of every block at the foot or head of a column piece so belong to
// it.  A group of a single line is taken as spaced like the page's body lines (`body_line`, page
// pixels; 0: unknown) when they are taller than its own.
void extend_text_columns(GroupSet* set, int32_t body_line);

}  // namespace blockseg::host
