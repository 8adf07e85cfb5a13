// segment_page.h - the driver that cuts the root block until every block is a leaf.
#pragma once

#include "platform/isa.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// split_blocks: tightens the root block and walks the block table deciding every block until it is a
// leaf (irregular leaves become BT_FINE_STROKES or are trimmed and decided again).  Afterwards the
// table holds the leaves in the order of the walk, with the group counters of the cuts.
void split_blocks();

// segment_page: split_blocks, then build_groups, then drops every block with right - left or
// bottom - top under kTinyBlock, keeping the order of the others.  Needs a valid working image and
// a table holding the root block.
void segment_page();

BLOCKSEG_ISA_END

// Both builds' segment_page by name, for the choice at run time (segment_dispatch.cpp) and the tests
// that compare the builds: isa_base::segment_page always, isa_popcnt::segment_page where the library
// holds the popcount build.  The build a file belongs to is declared above; the other one here.
#if defined(BLOCKSEG_ISA_POPCNT)
namespace isa_base {
void segment_page();
}  // namespace isa_base
#elif defined(BLOCKSEG_HAVE_ISA_POPCNT)
namespace isa_popcnt {
void segment_page();
}  // namespace isa_popcnt
#endif

}  // namespace blockseg
