// segment_page.cpp - the segmentation driver.
#include "split/segment_page.h"

#include "blocks/block_table.h"
#include "blocks/tighten.h"
#include "grouping/build_groups.h"
#include "split/decide_block.h"
#include "strokes/run_histogram.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

namespace {

// remove_small_blocks: drops every block with right - left < kTinyBlock or bottom - top < kTinyBlock,
// keeping the order of the others.
void remove_small_blocks() {
    int32_t kept = 0;
    for (int32_t j = 0; j < g_table.count; ++j) {
        const CBlock& b = g_table.blocks[j];
        if (b.right - b.left < kTinyBlock || b.bottom - b.top < kTinyBlock) continue;
        g_table.blocks[kept++] = b;
    }
    g_table.count = kept;
}

}  // namespace

void split_blocks() {
    tighten_block(0);
    // A cut leaves its first part at i, to be examined in its turn; the walk never returns below i.
    for (int32_t i = 0; i < g_table.count;) {
        if (decide_block(i) != 1) continue;
        CBlock& b = g_table.blocks[i];
        if (b.type == BT_IRREGULAR) {
            if (has_fine_strokes(b)) {
                b.type = BT_FINE_STROKES;
            } else if (trim_block_margins(i)) {
                continue;  // decided anew with both gap searches, its type being no hint
            }
        }
        ++i;
    }
}

void segment_page() {
    split_blocks();
    build_groups();
    remove_small_blocks();
}

BLOCKSEG_ISA_END
}  // namespace blockseg
