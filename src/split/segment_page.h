// segment_page.h - the driver that cuts the root block until every block is a leaf.
#pragma once

#include "platform/isa.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// split_blocks: tightens the root block and walks the block table deciding every block until it is a
// leaf (irregular leaves become BT_FINE_STROKES or are trimmed and decided again).  Afterwards the
// table holds the leaves in the order of the walk, with the group counters of the cuts.
void split_blocks();

// segment_page: tightens the root block, walks the block table deciding every block until it is a
// leaf (irregular leaves become BT_FINE_STROKES or are trimmed and decided again), runs the grouping
// pass and removes every block with right - left < 10 or bottom - top < 10, keeping the order of the
// others.  Needs a valid working image and a table holding the root block.
void segment_page();

BLOCKSEG_ISA_END
}  // namespace blockseg
