// split_test_util.h - helpers shared by the splitting and grouping tests: drawing along either
// axis, the rectangle tightening makes of a part, and record comparisons.
//
//   Axis                   draws and names rectangles as given, or with rows and columns exchanged
//   Rect                   a plain rectangle, comparable and printable
//   bounds()               the rectangle of a block record
//   tightened()            what tighten_block makes of a rectangle on the current working image
//   table_rects()          the rectangles of the block table, in table order
//   expect_same_records()  two lists of records hold the same records, in any order
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <tuple>
#include <vector>

#include "blocks/block_table.h"
#include "blocks/tighten.h"
#include "support/fixture.h"

namespace blockseg::testing {

struct Rect {
    int32_t left, top, right, bottom;
    bool operator==(const Rect&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << '{' << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << '}';
}

inline Rect bounds(const CBlock& b) { return Rect{b.left, b.top, b.right, b.bottom}; }

// Axis: a picture described along the rows is drawn as given; the transposed axis draws it with
// x and y exchanged, so that one description serves the cut between rows and the cut between
// columns.
struct Axis {
    bool transposed;
    // fill: inks the inclusive rectangle (l, t, r, b) of the description.
    void fill(int32_t l, int32_t t, int32_t r, int32_t b) const {
        if (transposed)
            ink_rect(t, l, b, r);
        else
            ink_rect(l, t, r, b);
    }
    // rect: the rectangle (l, t, r, b) of the description in image coordinates.
    Rect rect(int32_t l, int32_t t, int32_t r, int32_t b) const {
        return transposed ? Rect{t, l, b, r} : Rect{l, t, r, b};
    }
};

// tightened: the rectangle that tighten_block gives r on the current working image.  The block
// table is left as it was.
inline Rect tightened(const Rect& r) {
    const std::vector<CBlock> saved = table_blocks();
    put_blocks({block(r.left, r.top, r.right, r.bottom)});
    tighten_block(0);
    const Rect out = bounds(g_table.blocks[0]);
    g_table.count = 0;
    for (const CBlock& b : saved) g_table.blocks[g_table.count++] = b;
    return out;
}

inline std::vector<Rect> table_rects() {
    std::vector<Rect> out;
    for (int32_t i = 0; i < g_table.count; ++i) out.push_back(bounds(g_table.blocks[i]));
    return out;
}

// expect_same_records: `after` holds exactly the records of `before` (every field, counters
// included), possibly in another order.
inline void expect_same_records(std::vector<CBlock> before, std::vector<CBlock> after) {
    const auto key = [](const CBlock& b) {
        return std::make_tuple(b.left, b.top, b.right, b.bottom, b.type, b.group_open,
                               b.group_close);
    };
    const auto less = [&](const CBlock& a, const CBlock& b) { return key(a) < key(b); };
    std::sort(before.begin(), before.end(), less);
    std::sort(after.begin(), after.end(), less);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_TRUE(key(before[i]) == key(after[i]))
            << "record " << bounds(before[i]) << " changed";
}

}  // namespace blockseg::testing
