// decide_block.cpp - the block decision: size test, gap cut, band analysis, leaf rules and the cuts at
// a break of the band regularity.
#include "split/decide_block.h"

#include <algorithm>

#include "blocks/block_table.h"
#include "blocks/tighten.h"
#include "image/working_image.h"
#include "split/band_analysis.h"
#include "split/gap_search.h"
#include "split/gap_span.h"

namespace blockseg {
BLOCKSEG_ISA_BEGIN

namespace {

// finish_cut: gives the block at index its new rectangle (the parts behind it are already in
// place), tightens it and records the cut into k parts.
int finish_cut(int32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t k) {
    CBlock& b = g_table.blocks[index];
    b.left = left;
    b.top = top;
    b.right = right;
    b.bottom = bottom;
    tighten_block(index);
    record_split(index, k);
    return 0;
}

// Two-way cut between rows at break line rc: both parts share the row rc - 2.
int cut_rows_at_break(int32_t index, const CBlock& b, int32_t rc) {
    const int32_t line = rc - kCutOffset;
    add_child_block(index + 1, b.left, line, b.right, b.bottom);
    return finish_cut(index, b.left, b.top, b.right, line, 2);
}

// Two-way cut between columns at break line cc.
int cut_columns_at_break(int32_t index, const CBlock& b, int32_t cc) {
    const int32_t line = cc - kCutOffset;
    add_child_block(index + 1, line, b.top, b.right, b.bottom);
    return finish_cut(index, b.left, b.top, line, b.bottom, 2);
}

// The inner gap of a three-way cut and the section of lines in which it was found.
struct InnerGap {
    int32_t start;
    int32_t length;
    int32_t section_first;
    int32_t section_last;
};

// find_inner_gap: the inner gap of a three-way cut at break line brk with last line `last`.  It is
// searched first in the lines first to brk and taken when longer than kInnerGapMin, else in the
// breaking band brk to last, whose search replaces the start and length held only when it finds a
// gap.  search(from, to, &start, &length) is the gap search across the lines from to to.
template <class Search>
InnerGap find_inner_gap(Search search, int32_t first, int32_t brk, int32_t last) {
    InnerGap g{0, 0, first, brk};
    if (search(first, brk, &g.start, &g.length) && g.length > kInnerGapMin) return g;
    search(brk, last, &g.start, &g.length);
    g.section_first = brk;
    g.section_last = last;
    return g;
}

// Three-way cut between rows at break line rc with last line re: an inner gap between columns near
// the break splits the region in which it holds into a left and a right column, with the rest of
// the block above and below.  Without an inner gap longer than kInnerGapMin, a two-way cut.
int cut_rows_three_way(int32_t index, const CBlock& b, int32_t rc, int32_t re) {
    const int32_t left = b.left, top = b.top, right = b.right, bottom = b.bottom;
    const InnerGap gap = find_inner_gap(
        [&](int32_t from, int32_t to, int32_t* start, int32_t* length) {
            return find_column_gap(left, from, right, to, start, length);
        },
        top, rc, re);
    const int32_t s = gap.start, n = gap.length;
    if (n <= kInnerGapMin) return cut_rows_at_break(index, b, rc);
    int32_t sec_top = gap.section_first, sec_bottom = gap.section_last;

    find_gap_row_span(left, top, right, bottom, s + 2, n - 4, &sec_top, &sec_bottom);
    const int32_t upper = sec_top - kCutOffset;  // T - 2
    const int32_t column_left_end = s + kCutOffset;
    const int32_t column_right_start = s + n - kCutOffset;
    if (sec_top - top < kRegionEdgeRoom) {
        // Kept inside the image: when the region reaches the block's last row and that row is the
        // image's last, B + 2 would be the row below the image.
        const int32_t lower = std::min(sec_bottom + kCutOffset, g_work.work_height - 1);
        add_child_block(index + 1, left, lower, right, bottom);
        add_child_block(index + 1, column_right_start, top, right, lower);
        return finish_cut(index, left, top, column_left_end, lower, 3);
    }
    if (bottom - sec_bottom < kRegionEdgeRoom) {
        add_child_block(index + 1, column_right_start, upper, right, bottom);
        add_child_block(index + 1, left, upper, column_left_end, bottom);
        return finish_cut(index, left, top, right, upper, 3);
    }
    const int32_t lower = sec_bottom + kCutOffset;
    add_child_block(index + 1, left, lower, right, bottom);
    add_child_block(index + 1, column_right_start, upper, right, lower);
    add_child_block(index + 1, left, upper, column_left_end, lower);
    return finish_cut(index, left, top, right, upper, 4);
}

// Three-way cut between columns at break line cc with last line ce: the same with rows and columns
// exchanged, except that the part right of the region comes first where there is one.
int cut_columns_three_way(int32_t index, const CBlock& b, int32_t cc, int32_t ce) {
    const int32_t left = b.left, top = b.top, right = b.right, bottom = b.bottom;
    const InnerGap gap = find_inner_gap(
        [&](int32_t from, int32_t to, int32_t* start, int32_t* length) {
            return find_row_gap(from, top, to, bottom, start, length);
        },
        left, cc, ce);
    const int32_t s = gap.start, n = gap.length;
    if (n <= kInnerGapMin) return cut_columns_at_break(index, b, cc);
    int32_t sec_left = gap.section_first, sec_right = gap.section_last;

    find_gap_column_span(left, top, right, bottom, s + 2, n - 4, &sec_left, &sec_right);
    const int32_t outer_left = sec_left - kCutOffset;  // L - 2
    const int32_t upper_end = s + kCutOffset;
    const int32_t lower_start = s + n - kCutOffset;
    if (sec_left - left < kRegionEdgeRoom) {
        // Kept inside the image, as for the rows.
        const int32_t outer_right = std::min(sec_right + kCutOffset, g_work.work_width - 1);
        add_child_block(index + 1, left, lower_start, outer_right, bottom);
        add_child_block(index + 1, left, top, outer_right, upper_end);
        return finish_cut(index, outer_right, top, right, bottom, 3);
    }
    if (right - sec_right < kRegionEdgeRoom) {
        add_child_block(index + 1, outer_left, lower_start, right, bottom);
        add_child_block(index + 1, outer_left, top, right, upper_end);
        return finish_cut(index, left, top, outer_left, bottom, 3);
    }
    const int32_t outer_right = sec_right + kCutOffset;
    add_child_block(index + 1, left, top, outer_left, bottom);
    add_child_block(index + 1, outer_left, lower_start, outer_right, bottom);
    add_child_block(index + 1, outer_left, top, outer_right, upper_end);
    return finish_cut(index, outer_right, top, right, bottom, 4);
}

// Type of a leaf from the band heights and single-band flags of both directions.
uint8_t leaf_type(const BandOutcome& rows, const BandOutcome& columns, int32_t width,
                  int32_t height) {
    const int32_t hr = rows.height, hc = columns.height;
    const uint8_t by_shape = height >= width ? BT_VBANDS : BT_HBANDS;
    if (rows.single && columns.single) {
        if (hr > kTallBand || hc > kTallBand) return BT_IRREGULAR;
        if (hr > kSingleBandMinHeight && hc > kSingleBandMinHeight) return BT_HBANDS;
        return by_shape;
    }
    if (rows.single) return hr > kTallBand ? BT_VBANDS : BT_HBANDS;
    if (columns.single) return hc > kTallBand ? BT_HBANDS : BT_VBANDS;
    return by_shape;
}

}  // namespace

int decide_block(int32_t index) {
    CBlock& block = g_table.blocks[index];
    const CBlock b = block;
    const int32_t width = b.right - b.left, height = b.bottom - b.top;
    if (width < kTinyBlock || height < kTinyBlock) {
        block.type = BT_TINY;
        return 1;
    }
    // The table is bounded: a block that could not be cut without overrunning it stays whole.
    if (kBlockTableCapacity - g_table.count < kSlotsPerCut) {
        block.type = BT_IRREGULAR;
        return 1;
    }

    int32_t rs = 0, rn = 0, cs = 0, cn = 0;
    const bool row_gap =
        b.type != kHintCutBetweenRows && find_row_gap(b.left, b.top, b.right, b.bottom, &rs, &rn);
    const bool column_gap = b.type != kHintCutBetweenColumns &&
                            find_column_gap(b.left, b.top, b.right, b.bottom, &cs, &cn);
    if (row_gap && (!column_gap || rn > cn)) {
        add_child_block(index + 1, b.left, rs + rn - kCutOffset, b.right, b.bottom);
        record_split(index, 2);
        block.bottom = rs + kCutOffset;
        block.type = kHintCutBetweenRows;
        tighten_block(index);
        return 0;
    }
    if (column_gap) {
        add_child_block(index + 1, cs + cn - kCutOffset, b.top, b.right, b.bottom);
        record_split(index, 2);
        block.right = cs + kCutOffset;
        block.type = kHintCutBetweenColumns;
        tighten_block(index);
        return 0;
    }

    const BandOutcome rows = analyse_row_bands(b.left, b.top, b.right, b.bottom);
    const BandOutcome columns = analyse_column_bands(b.left, b.top, b.right, b.bottom);
    if (rows.broke) {
        if (!columns.broke && columns.height < kTallBand) {
            block.type = BT_VBANDS;
            return 1;
        }
        return cut_rows_three_way(index, b, rows.break_line, rows.last_line);
    }
    if (columns.broke) {
        if (rows.height >= kTallBand)
            return cut_columns_three_way(index, b, columns.break_line, columns.last_line);
        block.type = BT_HBANDS;
        return 1;
    }
    block.type = leaf_type(rows, columns, width, height);
    return 1;
}

BLOCKSEG_ISA_END
}  // namespace blockseg
