// region_group.cpp - groups of blocks: one per block at the start, joined two at a time.
#include "regions/region_group.h"

#include <climits>
#include <utility>

namespace blockseg::host {

namespace {

// kind_of_block: the region kind of a library block type (0 text in rows, 1 vertical text,
// 2 fine strokes, 3 picture).
RegionKind kind_of_block(uint8_t type) {
    switch (type) {
        case 1: return RegionKind::kVerticalText;
        case 2: return RegionKind::kDrawing;
        case 3: return RegionKind::kFigure;
        default: return RegionKind::kText;
    }
}

}  // namespace

// A missing resolution falls back to 300 and each size is at least 1, so working_of() never
// divides by zero and its clamp range is never empty.
GroupSet::GroupSet(const PageResult& page, const InkRows& ink)
    : ink_(ink),
      dpi_(page.dpi > 0 ? page.dpi : 300),
      width_(std::max<int64_t>(page.width, 1)),
      height_(std::max<int64_t>(page.height, 1)),
      work_width_(std::max<int64_t>(page.working.width, 1)),
      work_height_(std::max<int64_t>(page.working.height, 1)) {
    groups_.reserve(page.blocks.size());
    for (size_t i = 0; i < page.blocks.size(); ++i) {
        const PageBlock& block = page.blocks[i];
        RegionGroup g;
        g.kind = kind_of_block(block.type);
        g.box = block.source;
        g.working = block.working;
        // Group i starts with block i as its single member, so group and block indices agree until
        // groups are joined, reshaped or added.
        g.members.push_back(int32_t(i));
        g.first_order = block.order;
        groups_.push_back(std::move(g));
        if (is_text(groups_.back())) measure(groups_.size() - 1);
    }
}

// The emptied group stays in the vector, marked dead, so indices of other groups, such as those in
// `figure`, remain valid.
void GroupSet::join(size_t into, size_t from, bool remeasure) {
    RegionGroup& a = groups_[into];
    RegionGroup& b = groups_[from];
    // Areas are compared before a.box grows below; on a tie `into` keeps its kind.
    if (area(b.box) > area(a.box)) a.kind = b.kind;
    a.box = union_of(a.box, b.box);
    a.working = union_of(a.working, b.working);
    a.members.insert(a.members.end(), b.members.begin(), b.members.end());
    a.first_order = std::min(a.first_order, b.first_order);
    b.alive = false;
    b.members.clear();
    // Without this step `lines` still describes the rectangle before the join, until measure() is
    // called.
    if (remeasure && is_text(a)) measure(into);
}

void GroupSet::reshape(size_t i, const Rect& box, std::vector<int32_t> members, const std::vector<PageBlock>& blocks) {
    RegionGroup& g = groups_[i];
    g.box = box;
    g.working = working_of(box);
    g.members = std::move(members);
    // An empty member list leaves INT32_MAX, which compares after any real order number.
    g.first_order = INT32_MAX;
    for (const int32_t m : g.members) g.first_order = std::min(g.first_order, blocks[size_t(m)].order);
}

Rect GroupSet::working_of(const Rect& source) const {
    // The product is taken in 64 bits before dividing, rounding down: with width_ 2000 and
    // work_width_ 1000, column 1999 gives 999, and 2000 gives 1000, clamped to 999.
    auto x = [&](int32_t v) { return int32_t(std::clamp<int64_t>(int64_t{v} * work_width_ / width_, 0, work_width_ - 1)); };
    auto y = [&](int32_t v) { return int32_t(std::clamp<int64_t>(int64_t{v} * work_height_ / height_, 0, work_height_ - 1)); };
    return Rect{x(source.left), y(source.top), x(source.right), y(source.bottom)};
}

void GroupSet::measure(size_t i) { groups_[i].lines = measure_lines(ink_, groups_[i].box, dpi_); }

}  // namespace blockseg::host
