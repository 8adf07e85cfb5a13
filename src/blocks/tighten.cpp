// tighten.cpp - tightening and margin trimming of blocks.
#include "blocks/tighten.h"

#include <algorithm>

#include "probes/axis.h"
#include "blocks/block_table.h"
#include "image/working_image.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

void tighten_block(int32_t index) {
    CBlock& b = g_table.blocks[index];
    const int32_t left = b.left, top = b.top, right = b.right, bottom = b.bottom;
    // A single ink pixel among columns left to right - 1 makes a row an ink row, so the old width
    // decides which rows count.
    const RowLines::Probe row_probe(left, right, 1);
    const auto row_ink = [&](int32_t y) { return row_probe.has_ink(y) != 0; };

    // With ink in rows 10 to 30 of a block from 0 to 40, the walk counts five rows, stands at 15
    // and steps back seven: the top becomes 8.
    int32_t new_top = top < bottom ? tighten_walk(top, bottom, +1, row_ink) : top;
    // The step back can leave the image: a run that starts at row 0 gives -2.
    new_top = std::max(new_top, 0);
    // Without a run, new_top already equals bottom and this walk is skipped.
    int32_t new_bottom = bottom > new_top ? tighten_walk(bottom, new_top, -1, row_ink) : bottom;
    new_bottom = std::min(new_bottom, g_work.work_height - 1);

    // Set up only after both row walks, since ink in rows just cut away must not hold a column
    // side out.
    const ColumnLines::Probe column_probe(new_top, new_bottom, 1);
    const auto column_ink = [&](int32_t x) { return column_probe.has_ink(x) != 0; };
    int32_t new_left = left < right ? tighten_walk(left, right, +1, column_ink) : left;
    new_left = std::max(new_left, 0);
    int32_t new_right = new_left < right ? tighten_walk(right, new_left, -1, column_ink) : right;
    new_right = std::min(new_right, g_work.work_width - 1);

    b.left = new_left;
    b.top = new_top;
    b.right = new_right;
    b.bottom = new_bottom;
}

int trim_block_margins(int32_t index) {
    CBlock& b = g_table.blocks[index];
    const int32_t left = b.left, top = b.top, right = b.right, bottom = b.bottom;
    int32_t edge = 0;

    const RowLines::Probe row_probe(left, right, kTrimDenseInk);
    // In a block at most 24 columns wide this span is empty, so no row is dense inside and the
    // walk stops at the first dense row.
    const RowLines::Probe row_inside_probe(left + kTrimEndMargin, right - kTrimEndMargin, kTrimDenseInk);
    const auto row_dense = [&](int32_t y) { return row_probe.has_ink(y) != 0; };
    const auto row_dense_inside = [&](int32_t y) { return row_inside_probe.has_ink(y) != 0; };
    // Dense-inside rows 10 to 20 put the edge at 21; one more such row makes twelve and refuses
    // the whole trim.
    if (top >= bottom || !trim_walk(top, bottom, +1, row_dense, row_dense_inside, &edge)) return 0;
    const int32_t new_top = std::max(edge, 0);
    // A block without any dense row ends here, because the first walk ran down to bottom.
    if (bottom <= new_top || !trim_walk(bottom, new_top, -1, row_dense, row_dense_inside, &edge))
        return 0;
    const int32_t new_bottom = std::min(edge, g_work.work_height - 1);

    const ColumnLines::Probe column_probe(new_top, new_bottom, kTrimDenseInk);
    const ColumnLines::Probe column_inside_probe(new_top + kTrimEndMargin, new_bottom - kTrimEndMargin,
                                                 kTrimDenseInk);
    const auto column_dense = [&](int32_t x) { return column_probe.has_ink(x) != 0; };
    const auto column_dense_inside = [&](int32_t x) { return column_inside_probe.has_ink(x) != 0; };
    if (left >= right || !trim_walk(left, right, +1, column_dense, column_dense_inside, &edge))
        return 0;
    const int32_t new_left = std::max(edge, 0);
    if (new_left >= right ||
        !trim_walk(right, new_left, -1, column_dense, column_dense_inside, &edge))
        return 0;
    const int32_t new_right = std::min(edge, g_work.work_width - 1);

    // The record is written only below this point, so a refusal on the last side leaves no
    // half-trimmed block.
    if (new_left == left && new_top == top && new_right == right && new_bottom == bottom) return 0;
    b.left = new_left;
    b.top = new_top;
    b.right = new_right;
    b.bottom = new_bottom;
    return 1;
}

BLOCKSEG_ISA_END
}  // namespace blockseg
