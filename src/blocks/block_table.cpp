// block_table.cpp - the block table and the operations that create blocks and record cuts.
#include "blocks/block_table.h"

#include "blocks/tighten.h"

namespace blockseg {

// The table is defined once, by the portable build; the popcount build shares it.
#if !defined(BLOCKSEG_ISA_POPCNT)
constinit thread_local BlockTable g_table{};
#endif

BLOCKSEG_ISA_BEGIN

void insert_block(int32_t index, const CBlock& record) {
    CBlock* blocks = g_table.blocks;
    for (int32_t k = g_table.count - 1; k >= index; --k) blocks[k + 1] = blocks[k];
    blocks[index] = record;
    ++g_table.count;
}

void add_child_block(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    insert_block(index, CBlock{left, top, right, bottom, BT_UNDECIDED, 0, 0});
    tighten_block(index);
}

void record_split(int32_t first, int32_t n) {
    CBlock* blocks = g_table.blocks;
    blocks[first + n - 1].group_close = static_cast<uint16_t>(blocks[first].group_close + 1);
    blocks[first].group_open = static_cast<uint16_t>(blocks[first].group_open + 1);
    blocks[first].group_close = 0;
}

BLOCKSEG_ISA_END
}  // namespace blockseg
