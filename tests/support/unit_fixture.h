// unit_fixture.h - helpers of the unit tests: fixtures drawn once along rows and used along either
// axis by transposing them, the two sources of the column probes, refused storage, and the block
// table seen as rectangles.
//
//   Rect            an inclusive rectangle (of ink, or a block) as drawn for the row direction,
//                   comparable and printable
//   Axis            kRows (the drawing as it is) or kColumns (x and y exchanged)
//   axis_of()       kColumns when transposed, kRows otherwise
//   along()         a rectangle as it lies in the image for an axis
//   fill_along()    inks one rectangle for an axis
//   draw_along()    inks a list of rectangles for an axis
//   axis_name()     "rows" or "columns", for messages
//   rect_of()       "{l, t, r, b}" of a Rect
//   bounds()        the rectangle of a block record
//   tightened()     what tighten_block makes of a rectangle on the current working image
//   table_rects()   the rectangles of the block table, in table order
//   expect_same_records()  two lists of records hold the same records, in any order
//   ColumnSource    where the column probes read: the rows themselves, or the transposed copy
//   use_columns()   makes the column probes read from a source, for the image as drawn so far
//   FailAllocations refuses platform storage requests for the life of a scope
//
// A procedure that exists for rows and for columns (gap search, gap span search, probes) is tested
// with one table: each case is drawn for the row function, and the column function must give the
// same answer on the transposed drawing and the transposed block.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "blocks/block_table.h"
#include "blocks/tighten.h"
#include "image/column_image.h"
#include "platform/platform.h"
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

// Axis: a picture described along the rows is drawn as given for kRows; kColumns draws it with
// x and y exchanged, so that one description serves the cut between rows and the cut between
// columns.
enum class Axis { kRows, kColumns };

inline constexpr Axis kBothAxes[] = {Axis::kRows, Axis::kColumns};

// axis_of: kColumns for a transposed drawing, kRows for one as given.
inline constexpr Axis axis_of(bool transposed) { return transposed ? Axis::kColumns : Axis::kRows; }

// along: r unchanged for kRows, transposed (x and y exchanged) for kColumns.
inline Rect along(const Rect& r, Axis axis) {
    return axis == Axis::kRows ? r : Rect{r.top, r.left, r.bottom, r.right};
}

// fill_along: inks the inclusive rectangle r, transposed for kColumns.
inline void fill_along(const Rect& r, Axis axis) {
    const Rect o = along(r, axis);
    ink_rect(o.left, o.top, o.right, o.bottom);
}

// draw_along: inks every rectangle of the list, transposed for kColumns.
inline void draw_along(const std::vector<Rect>& ink, Axis axis) {
    for (const Rect& r : ink) fill_along(r, axis);
}

inline const char* axis_name(Axis axis) { return axis == Axis::kRows ? "rows" : "columns"; }

// rect_of: "{l, t, r, b}" for comparisons and messages.
inline std::string rect_of(const Rect& r) { return rect_of(block(r.left, r.top, r.right, r.bottom)); }

// A built page has a transposed copy of its working image, from which the column probes read; a
// drawn fixture has none until it is built.  Tables that probe columns run with both.
enum class ColumnSource { kRows, kTransposedCopy };

inline constexpr ColumnSource kBothColumnSources[] = {ColumnSource::kRows, ColumnSource::kTransposedCopy};

// use_columns: call after drawing; builds the transposed copy of the image or drops it.
inline void use_columns(ColumnSource source) {
    if (source == ColumnSource::kTransposedCopy)
        build_column_image();
    else
        drop_column_image();
}

inline const char* source_name(ColumnSource source) {
    return source == ColumnSource::kRows ? "probing the rows" : "probing the transposed copy";
}

// FailAllocations: the platform grants the next `after` storage requests and refuses the later
// ones, until the scope ends.
struct FailAllocations {
    explicit FailAllocations(int after) { platform_fail_allocations_after(after); }
    ~FailAllocations() { platform_fail_allocations_after(-1); }
    FailAllocations(const FailAllocations&) = delete;
    FailAllocations& operator=(const FailAllocations&) = delete;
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
