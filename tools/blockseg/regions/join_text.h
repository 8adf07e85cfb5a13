// join_text.h - text blocks joined into the paragraphs and column pieces a reader sees.
//
//   join_nested_text()        join text pieces that lie largely inside one another
//   join_text()               join overlapping pieces, pieces of one line, and lines of one column
//   page_line_height()        the height of a body text line on the page
//
// Every rule is measured against the lines of the blocks themselves (their height, pitch and the
// blank rows between them), so the same rules hold at any resolution and type size.  Pieces of one
// column are about as wide, or the narrower is set flush with the wider's edge (ragged lines, a
// table's column, a first line whose opening words no block took in); two pieces of one justified
// line may stand farther apart than a word space where the lines below fill the space.  Text is never joined across
// a gutter (a run of blank columns wider than a word space, also one through the rows of two
// stacked pieces, as between a table's columns), a rule, a figure or another region, nor between a
// line of larger type (a heading) and the text below it.
#pragma once

#include <cstdint>

#include "regions/region_group.h"

namespace blockseg::host {

// join_nested_text: joins text groups of `set` of which one lies at least half inside the other.
void join_nested_text(GroupSet* set);

// join_text: joins the text groups of `set` until no rule joins two more.  Groups inside a figure
// (RegionGroup::figure) join only groups of the same figure.
void join_text(GroupSet* set);

// page_line_height: the median line height of the text groups of `set` with at least two lines,
// each counted once per line; failing that, of all text groups; 0 when there is no text.
int32_t page_line_height(const GroupSet& set);

}  // namespace blockseg::host
