// reorder_siblings.cpp - the order of the parts of one cut: right before left where vertical bands
// stand side by side.
#include <algorithm>

#include "grouping/build_groups.h"

namespace blockseg {

namespace {

int32_t width(const CGroupEntry& e) { return e.block.right - e.block.left; }

// Whether a and b share at least two rows (one shared edge row does not count).
bool share_rows(const CGroupEntry& a, const CGroupEntry& b) {
    return b.block.top < a.block.bottom && a.block.top < b.block.bottom;
}

// Whether a stands left of b, reaching at most kSideBySideOverlap columns past b's left edge.
bool left_of(const CGroupEntry& a, const CGroupEntry& b) {
    return a.block.right <= b.block.left + kSideBySideOverlap;
}

// The type test of the pair rule: a vertical-band member goes behind its right-hand neighbour,
// against horizontal bands only when that neighbour is narrower.
bool types_exchange(const CGroupEntry& a, const CGroupEntry& b) {
    const uint8_t ta = a.block.type, tb = b.block.type;
    if (ta == BT_VBANDS && tb == BT_VBANDS) return true;
    if ((ta == BT_VBANDS && tb == BT_HBANDS) || (ta == BT_HBANDS && tb == BT_VBANDS))
        return width(b) < width(a);
    return ta == BT_VBANDS || tb == BT_VBANDS;
}

// apply_order: lays out the group's stretch as the members' stretches in `order` (indices into the
// table order M0..Mm-1), each kept in its own order, by rotating whole stretches in place.
void apply_order(const CGroupEntry* const* in_table_order, int32_t m, const int32_t* order) {
    CBlock* base = g_table.blocks + in_table_order[0]->first_index;
    int32_t layout[kMaxGroupMembers];
    for (int32_t j = 0; j < m; ++j) layout[j] = j;
    int32_t offset = 0;
    for (int32_t t = 0; t < m; ++t) {
        int32_t q = t, q_offset = offset;
        while (layout[q] != order[t]) q_offset += in_table_order[layout[q++]]->block_count;
        const int32_t count = in_table_order[order[t]]->block_count;
        if (q != t) {
            std::rotate(base + offset, base + q_offset, base + q_offset + count);
            std::rotate(layout + t, layout + q, layout + q + 1);
        }
        offset += count;
    }
}

}  // namespace

void reorder_siblings(const CGroupEntry* members, int32_t m) {
    if (m < 2 || m > kMaxGroupMembers) return;
    const CGroupEntry* in_table_order[kMaxGroupMembers];
    for (int32_t j = 0; j < m; ++j) in_table_order[j] = &members[m - 1 - j];

    // order[k] is the member whose blocks come k-th; pair exchanges swap neighbours' places.
    int32_t order[kMaxGroupMembers];
    for (int32_t j = 0; j < m; ++j) order[j] = j;
    bool moved = false;
    for (int32_t j = 0; j + 1 < m; ++j) {
        const CGroupEntry& a = *in_table_order[j];
        const CGroupEntry& b = *in_table_order[j + 1];
        if (share_rows(a, b) && left_of(a, b) && types_exchange(a, b)) {
            std::swap(*std::find(order, order + m, j), *std::find(order, order + m, j + 1));
            moved = true;
        }
    }
    if (m == 3) {
        const CGroupEntry& x = *in_table_order[0];
        const CGroupEntry& y = *in_table_order[1];
        const CGroupEntry& z = *in_table_order[2];
        if (share_rows(x, y) && share_rows(x, z) && left_of(x, y) && left_of(x, z) &&
            x.block.type == BT_VBANDS && z.block.type == BT_VBANDS && y.block.type != BT_VBANDS) {
            order[0] = 1;
            order[1] = 2;
            order[2] = 0;
            moved = true;
        }
    }
    if (moved) apply_order(in_table_order, m, order);
}

}  // namespace blockseg
