// region_members.h - the member blocks of a region as the formats that nest them write them.
//
//   member_box()              a member block's rectangle, kept inside its region
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "pipeline/page_result.h"

namespace blockseg::host {

// member_box: the rectangle, in `coords`, of block number `number` of `page` as a member of
// `region`: the block's rectangle cut to the region's (a block the region layer divided lends
// each of its regions only its piece), so that a nested element never passes its parent.  The
// region's own rectangle when the two do not meet; nullopt when the page has no such block.
inline std::optional<Rect> member_box(const PageResult& page, const PageRegion& region, int32_t number,
                                      Coords coords) {
    const PageBlock* block = nullptr;
    if (number >= 1 && size_t(number) <= page.blocks.size() && page.blocks[size_t(number) - 1].order == number) {
        block = &page.blocks[size_t(number) - 1];
    } else {
        for (const PageBlock& b : page.blocks)
            if (b.order == number) block = &b;
    }
    if (block == nullptr) return std::nullopt;
    const Rect& b = block_box(*block, coords);
    const Rect& r = region_box(region, coords);
    const Rect cut{std::max(b.left, r.left), std::max(b.top, r.top), std::min(b.right, r.right),
                   std::min(b.bottom, r.bottom)};
    if (cut.left > cut.right || cut.top > cut.bottom) return r;
    return cut;
}

}  // namespace blockseg::host
