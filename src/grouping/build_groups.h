// build_groups.h - the grouping pass: rebuild the tree of cuts, vote a type and a rectangle for every
// group and settle the order of the parts of each cut.
//
//   build_groups()       the pass over the whole block table
//   reorder_siblings()   the order of the members of one group within its stretch of the table
//   vote_group_type()    the type of a group from the areas of its leaves
#pragma once

#include "platform/module_state.h"

#include <cstdint>

#include "blocks/block_table.h"

namespace blockseg {

// One entry of the group stack: a marker (an opened group), a block, or a completed group whose
// `block` holds the group's rectangle and voted type.  The entry covers block_count consecutive
// records of the table from first_index on.
struct CGroupEntry {
    int32_t is_marker;
    CBlock block;
    int32_t first_index;
    int32_t block_count;
};

// Entries of the group stack.
inline constexpr int32_t kGroupStackCapacity = 2048;
// Room of the member list; a cut makes 2 to 4 parts.
inline constexpr int32_t kMaxGroupMembers = 20;
// reorder_siblings: a member may reach this many columns (working-image pixels, about 1/100 inch)
// past its right-hand neighbour's left edge.
inline constexpr int32_t kSideBySideOverlap = 2;

struct GroupStack {
    CGroupEntry entries[kGroupStackCapacity];
    int32_t count;
};

// The group stack of the calling thread.
BLOCKSEG_MODULE_STATE GroupStack g_groups;

// build_groups: walks the table in order, pushing group_open markers and the block's entry for
// every record and closing group_close groups behind it; each closed group has its members
// reordered, is voted a type, gets the union of its members' rectangles and is pushed as one
// entry.  Only the order of the records changes.  Ends early, keeping the order reached, when the
// stack is full or the counters do not balance.
void build_groups();

// reorder_siblings: members[0..m-1] are the members of one group, the last in table order first.
// Applies the pair rule (side-by-side neighbours with vertical bands: right before left) and, for
// three members, the three-member rule (a left BT_VBANDS part behind the two on its right), moving
// only whole stretches of records within the group's stretch.  The entries are not changed.
void reorder_siblings(const CGroupEntry* members, int32_t m);

// vote_group_type: over the records of the members' stretches, sums (right - left) * (bottom - top)
// per type and returns BT_HBANDS or BT_VBANDS when its sum leads strictly over the other two of
// BT_HBANDS, BT_VBANDS and BT_IRREGULAR, else BT_IRREGULAR.
uint8_t vote_group_type(const CGroupEntry* members, int32_t m);

}  // namespace blockseg
