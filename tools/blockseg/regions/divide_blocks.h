// divide_blocks.h - text blocks that plainly hold two columns, divided at the gutter.
//
//   divide_text_blocks()      split each text group at blank strips as wide as a column gutter
//
// The library may read two columns as one block (lines of both columns that happen to line up, a
// page turned by a degree).  A strip of blank columns through all of a block's rows, much wider than
// a word space, is a gutter: the block's region is divided there, and each piece keeps the block as
// its member (so a divided block belongs to one region per piece).
#pragma once

#include "regions/region_group.h"

namespace blockseg::host {

// divide_text_blocks: divides the text groups of `set` outside figures as the header says; the
// pieces are tightened to their ink.  A column of a tall block holds ink only when more than the
// few pixels that specks leave do.
void divide_text_blocks(GroupSet* set);

}  // namespace blockseg::host
