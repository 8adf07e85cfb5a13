// grow_lines.cpp - widening text groups to the ends of their lines.
#include "regions/grow_lines.h"

#include <algorithm>

namespace blockseg::host {

namespace {

constexpr int32_t kWordSpacePercent = 150;  // widest blank inside a line, of the line height

}  // namespace

void grow_text_lines(GroupSet* set) {
    std::vector<RegionGroup>& groups = set->groups();
    const int32_t page_right = set->ink().width() - 1;
    for (size_t i = 0; i < groups.size(); ++i) {
        RegionGroup& g = groups[i];
        if (!g.alive || !is_text(g) || g.figure >= 0 || g.lines.lines == 0) continue;
        // Widen up to, not into, any other group beside this one.
        int32_t left_limit = 0;
        int32_t right_limit = page_right;
        for (size_t k = 0; k < groups.size(); ++k) {
            const RegionGroup& other = groups[k];
            if (k == i || !other.alive || overlap_y(other.box, g.box) <= 0) continue;
            if (other.box.left > g.box.right) right_limit = std::min(right_limit, other.box.left - 1);
            if (other.box.right < g.box.left) left_limit = std::max(left_limit, other.box.right + 1);
        }
        const int32_t space = kWordSpacePercent * g.lines.height / 100;
        const int32_t top = g.lines.first_top;
        const int32_t bottom = g.lines.last_bottom;
        const int32_t right = set->ink().reach(top, bottom, g.box.right + 1, 1, right_limit, space);
        const int32_t left = set->ink().reach(top, bottom, g.box.left - 1, -1, left_limit, space);
        if (right == g.box.right && left == g.box.left) continue;
        g.box.right = std::max(g.box.right, right);
        g.box.left = std::min(g.box.left, left);
        set->measure(i);
    }
}

}  // namespace blockseg::host
