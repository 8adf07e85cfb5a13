// divide_blocks.h - text blocks that plainly hold two columns (or a table's cells), divided at the gap.
//
//   divide_text_blocks()      split each text group at blank strips as wide as a column gutter or
//                             the gap between a table's cells
//   divide_joined_columns()   split a group of joined blocks at a gutter, each block to its side
//   tighten_to_ink()          a rectangle shrunk to the ink inside it
//   no_blank_as_wide()        a rectangle shown to hold no blank strip of a width from a few rows
//
// The library may read two columns as one block (lines of both columns that happen to line up, a
// page turned by a degree), and a table's row or the parts of a running head as one line.  A strip
// of blank columns through all of a block's rows, much wider than a word space, is a gutter or the
// gap between cells: the block's region is divided there, and each piece keeps the block as its
// member (so a divided block belongs to one region per piece).  A short label before a single line
// (a section number) stays with it.
#pragma once

#include <cstdint>
#include <vector>

#include "pipeline/page_result.h"
#include "regions/region_group.h"

namespace blockseg::host {

// divide_text_blocks: divides the text groups of `set` outside figures as the header says; the
// pieces are tightened to their ink.  A column of a tall block holds ink only when more than the
// few pixels that specks leave do.
void divide_text_blocks(GroupSet* set);

// divide_joined_columns: divides each text group of `set` outside figures that holds several of
// the page's `blocks` (source rectangles, by member index) and many lines at a gutter through all
// its rows, specks left out, where both sides are columns of text; each block goes with the piece
// that holds most of it, or with both when each holds a good share.  A group measured as fewer
// lines than it has blocks (its lines run together by specks) is measured by its blocks' own line
// height.  Groups that would leave a piece without a block stay whole.  True when any was divided.
bool divide_joined_columns(GroupSet* set, const std::vector<PageBlock>& blocks);

// tighten_to_ink: `box` shrunk to the columns and rows of `ink` inside it (a column of a tall box
// holds ink as InkRows::inked_columns() says); false, and `box` unchanged, when it holds none.
bool tighten_to_ink(const InkRows& ink, Rect* box);

// no_blank_as_wide: true when `box` holds no run of blank columns `wide` columns wide or wider (every
// pixel counting, runs with ink on both sides, as InkRows::widest_blank_columns() with a mark of 1
// finds them), told from its rows top..bottom (within the box) where they settle it; false when
// they do not.  A column inked in some rows is inked through the box, so each run through the box
// lies within a run through those rows: within one of their own, narrower, or beyond their
// outermost pixels, where the box is looked at through all its rows.  Costs a count of those rows,
// and of the ends' columns when they are wide.
bool no_blank_as_wide(const InkRows& ink, const Rect& box, int32_t top, int32_t bottom, int32_t wide);

}  // namespace blockseg::host
