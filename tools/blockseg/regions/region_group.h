// region_group.h - a region while the layer builds it: member blocks, rectangle, kind, lines.
//
//   RegionGroup               blocks that will make one region, with their joint rectangle
//   GroupSet                  every group of a page, and how two of them become one
//   union_of(), overlap_x(), overlap_y(), width(), height()   inclusive-rectangle arithmetic
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "pipeline/geometry.h"
#include "pipeline/page_result.h"
#include "regions/line_measures.h"

namespace blockseg::host {

inline int32_t width(const Rect& r) { return r.right - r.left + 1; }
inline int32_t height(const Rect& r) { return r.bottom - r.top + 1; }
inline int64_t area(const Rect& r) { return int64_t{width(r)} * height(r); }

inline Rect union_of(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// overlap_x, overlap_y: columns (rows) the two rectangles share; 0 or less when they share none
// (minus the number of columns or rows between them).
inline int32_t overlap_x(const Rect& a, const Rect& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left) + 1;
}
inline int32_t overlap_y(const Rect& a, const Rect& b) {
    return std::min(a.bottom, b.bottom) - std::max(a.top, b.top) + 1;
}

// intersection_area: pixels the two rectangles share.
inline int64_t intersection_area(const Rect& a, const Rect& b) {
    const int32_t x = overlap_x(a, b);
    const int32_t y = overlap_y(a, b);
    return x > 0 && y > 0 ? int64_t{x} * y : 0;
}

struct RegionGroup {
    bool alive = true;
    RegionKind kind = RegionKind::kText;
    TextRole role = TextRole::kParagraph;
    Rect box;                       // source pixels, inclusive: the union of the members
    Rect working;                   // the same in working-image pixels
    std::vector<int32_t> members;   // indices into PageResult::blocks
    int32_t first_order = 0;        // the smallest reading-order number of the members
    int32_t figure = -1;            // text: the figure group it lies in (-1: none)
    LineMeasures lines;             // text: lines of the box, kept up to date by GroupSet
};

// GroupSet: the page's groups, one per block to begin with.
class GroupSet {
public:
    GroupSet(const PageResult& page, const InkRows& ink);

    std::vector<RegionGroup>& groups() { return groups_; }
    const std::vector<RegionGroup>& groups() const { return groups_; }
    const InkRows& ink() const { return ink_; }
    int32_t dpi() const { return dpi_; }

    // join: moves the members of group `from` into group `into` (both alive, different), grows
    // the rectangle, keeps the kind of the larger by area and, when `remeasure`, measures the lines
    // again (text); a caller that joins many pieces of one line may measure once at the end.
    void join(size_t into, size_t from, bool remeasure = true);

    // measure: the lines of group i measured again from the ink.
    void measure(size_t i);

    // reshape: group i becomes `box` (source pixels) holding `members` (indices into `blocks`, the
    // page's blocks): its working rectangle and first reading-order number follow.  The lines are
    // not measured again (measure()).
    void reshape(size_t i, const Rect& box, std::vector<int32_t> members, const std::vector<PageBlock>& blocks);

    // working_of: the working-image rectangle that covers a source rectangle, by the ratio of the
    // two sizes, clamped to the working image.
    Rect working_of(const Rect& source) const;

private:
    const InkRows& ink_;
    int32_t dpi_ = 0;
    int64_t width_ = 1, height_ = 1;                  // the page
    int64_t work_width_ = 1, work_height_ = 1;        // its working image
    std::vector<RegionGroup> groups_;
};

// is_text: the group holds text (in rows or in columns).
inline bool is_text(const RegionGroup& g) {
    return g.kind == RegionKind::kText || g.kind == RegionKind::kVerticalText;
}

}  // namespace blockseg::host
