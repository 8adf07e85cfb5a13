// block_table.h - the block table: the flat array of blocks in which the tree of cuts is held.
//
//   insert_block()      put a record at an index, pushing the later ones back
//   add_child_block()   create an undecided block at an index and fit it to its ink
//   record_split()      update the group counters after a cut into n parts
//
// A cut of the block at index i leaves its first part at i and its other parts directly behind it.
// group_open counts the groups (cuts) whose first record is the block, group_close those whose last
// record it is; read in table order they are balanced brackets.
#pragma once

#include "api/layout_api.h"
#include "platform/isa.h"
#include "platform/module_state.h"

#include <cstdint>

namespace blockseg {

enum BlockType : uint8_t {
    BT_HBANDS = 0,        // regular horizontal bands
    BT_VBANDS = 1,        // regular vertical bands; as a hint: first part of a cut between rows
    BT_FINE_STROKES = 2,  // irregular with fine strokes; as a hint: first part of a cut between columns
    BT_IRREGULAR = 3,     // no regular band structure
    BT_TINY = 4,          // right - left < 10 or bottom - top < 10
    BT_UNDECIDED = 255,   // created, not yet decided
};

// Direction hints carried in `type` by the first part of a gap cut.
inline constexpr uint8_t kHintCutBetweenRows = 1;
inline constexpr uint8_t kHintCutBetweenColumns = 2;

struct CBlock {
    int32_t left;   // working-image pixels, inclusive
    int32_t top;
    int32_t right;
    int32_t bottom;
    uint8_t type;   // BlockType, or a direction hint while undecided
    uint16_t group_open;
    uint16_t group_close;
};

// Records the table holds: every final block comes from it, so this is also the room a call may use.
inline constexpr int32_t kBlockTableCapacity = BLOCKSEG_MAX_RESULTS;

struct BlockTable {
    CBlock blocks[kBlockTableCapacity];
    int32_t count;
};

// The block table of the calling thread.
BLOCKSEG_MODULE_STATE BlockTable g_table;

BLOCKSEG_ISA_BEGIN

// insert_block: copies record into slot index (0 <= index <= count < capacity) and moves the records
// from index on one slot back.
void insert_block(int32_t index, const CBlock& record);

// add_child_block: inserts {left, top, right, bottom, BT_UNDECIDED, 0, 0} at index and tightens it.
// The rectangle must lie inside the working image.
void add_child_block(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom);

// record_split: the block at first has been cut into n parts, now at first to first + n - 1: the first
// part opens one more group and the last takes over the groups the cut block closed, plus the new one.
void record_split(int32_t first, int32_t n);

BLOCKSEG_ISA_END
}  // namespace blockseg
