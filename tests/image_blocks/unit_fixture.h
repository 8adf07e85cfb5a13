// unit_fixture.h - helpers of the unit tests: fixtures drawn once along rows and used along either
// axis by transposing them, the two sources of the column probes, refused storage.
//
//   Rect            an inclusive rectangle (of ink, or a block) as drawn for the row direction
//   Axis            kRows (the drawing as it is) or kColumns (x and y exchanged)
//   along()         a rectangle as it lies in the image for an axis
//   draw_along()    inks a list of rectangles for an axis
//   axis_name()     "rows" or "columns", for messages
//   rect_of()       "{l, t, r, b}" of a Rect
//   ColumnSource    where the column probes read: the rows themselves, or the transposed copy
//   use_columns()   makes the column probes read from a source, for the image as drawn so far
//   FailAllocations refuses platform storage requests for the life of a scope
//
// A procedure that exists for rows and for columns (gap search, gap span search, probes) is tested
// with one table: each case is drawn for the row function, and the column function must give the
// same answer on the transposed drawing and the transposed block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/column_image.h"
#include "platform/platform.h"
#include "support/fixture.h"

namespace blockseg::testing {

struct Rect {
    int32_t left, top, right, bottom;
};

enum class Axis { kRows, kColumns };

inline constexpr Axis kBothAxes[] = {Axis::kRows, Axis::kColumns};

// along: r unchanged for kRows, transposed (x and y exchanged) for kColumns.
inline Rect along(const Rect& r, Axis axis) {
    return axis == Axis::kRows ? r : Rect{r.top, r.left, r.bottom, r.right};
}

// draw_along: inks every rectangle of the list, transposed for kColumns.
inline void draw_along(const std::vector<Rect>& ink, Axis axis) {
    for (const Rect& r : ink) {
        const Rect o = along(r, axis);
        ink_rect(o.left, o.top, o.right, o.bottom);
    }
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

}  // namespace blockseg::testing
