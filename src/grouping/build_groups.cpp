// build_groups.cpp - the grouping pass and the type vote.
#include "grouping/build_groups.h"

#include "platform/platform.h"

namespace blockseg {

constinit thread_local GroupStack g_groups{};

namespace {

PRect rect_of(const CBlock& b) { return PRect{b.left, b.top, b.right, b.bottom}; }

// close_group: pops the members of the innermost open group and pushes the completed group.
// Returns 0 when no marker is found (counters that do not balance).
int close_group() {
    CGroupEntry members[kMaxGroupMembers];
    int32_t m = 0;
    for (;;) {
        if (g_groups.count == 0) return 0;
        const CGroupEntry& e = g_groups.entries[--g_groups.count];
        if (e.is_marker) break;
        if (m == kMaxGroupMembers) return 0;
        members[m++] = e;
    }
    if (m == 0) return 0;
    reorder_siblings(members, m);

    // The group's entry starts from its first member in table order, the last in the list.
    CGroupEntry group = members[m - 1];
    group.block.type = vote_group_type(members, m);
    PRect rect = rect_of(group.block);
    for (int32_t j = m - 2; j >= 0; --j) union_rect(&rect, rect, rect_of(members[j].block));
    group.block.left = rect.left;
    group.block.top = rect.top;
    group.block.right = rect.right;
    group.block.bottom = rect.bottom;
    group.block_count = 0;
    for (int32_t j = 0; j < m; ++j) group.block_count += members[j].block_count;
    g_groups.entries[g_groups.count++] = group;
    return 1;
}

}  // namespace

uint8_t vote_group_type(const CGroupEntry* members, int32_t m) {
    int32_t sums[BT_TINY + 1] = {0, 0, 0, 0, 0};
    for (int32_t j = 0; j < m; ++j) {
        const int32_t end = members[j].first_index + members[j].block_count;
        for (int32_t r = members[j].first_index; r < end; ++r) {
            const CBlock& b = g_table.blocks[r];
            if (b.type <= BT_TINY) sums[b.type] += (b.right - b.left) * (b.bottom - b.top);
        }
    }
    const int32_t h = sums[BT_HBANDS], v = sums[BT_VBANDS], irregular = sums[BT_IRREGULAR];
    if (h > v && h > irregular) return BT_HBANDS;
    if (v > h && v > irregular) return BT_VBANDS;
    return BT_IRREGULAR;
}

void build_groups() {
    g_groups.count = 0;
    for (int32_t i = 0; i < g_table.count; ++i) {
        const CBlock& record = g_table.blocks[i];
        for (uint32_t k = 0; k < record.group_open; ++k) {
            // The entry of the record before may have taken the last slot.
            if (g_groups.count == kGroupStackCapacity) return;
            g_groups.entries[g_groups.count].is_marker = 1;
            if (++g_groups.count == kGroupStackCapacity) return;
        }
        if (g_groups.count == kGroupStackCapacity) return;
        g_groups.entries[g_groups.count++] = CGroupEntry{0, record, i, 1};
        // The close reads the counter of the record as it stood when pushed: a reorder moves
        // records only inside the closing group's stretch, which ends at i.
        const uint16_t closes = record.group_close;
        for (uint32_t k = 0; k < closes; ++k) {
            if (!close_group()) return;
        }
    }
}

}  // namespace blockseg
