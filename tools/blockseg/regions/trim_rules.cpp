// trim_rules.cpp - rules and frame sides cut off the edges of text groups.
#include "regions/trim_rules.h"

#include "regions/divide_blocks.h"

namespace blockseg::host {

namespace {

constexpr int32_t kRuleFillPercent = 95;  // a rule's row (a frame side's column) is inked over this share
                                          // of the group's width (the rows left); a row of letters
                                          // leaves the spaces between them
constexpr int32_t kRuleLines = 4;         // a group is this many line heights wide at least to be looked at
                                          // (a letter's bar fills the rows of a box as narrow as itself)

bool rule_row(const InkRows& ink, int32_t y, const Rect& box) {
    return int64_t(ink.row_pixels(y, box.left, box.right)) * 100 >= int64_t(kRuleFillPercent) * width(box);
}

bool frame_column(const InkRows& ink, int32_t x, const Rect& box) {
    return ink.count(x, box.top, x, box.bottom) * 100 >= int64_t(kRuleFillPercent) * height(box);
}

// cut_rows: moves the edge of `box` (the top when step is +1, the bottom when -1) past blank rows
// and rules while it meets rules; true when it cut one.
bool cut_rows(const InkRows& ink, Rect* box, int32_t step) {
    bool cut = false;
    int32_t& edge = step > 0 ? box->top : box->bottom;
    auto inside = [&](int32_t v) { return step > 0 ? v <= box->bottom : v >= box->top; };
    while (box->top <= box->bottom) {
        int32_t y = edge;
        while (inside(y) && !ink.any(y, box->left, box->right)) y += step;
        if (!inside(y) || !rule_row(ink, y, *box)) return cut;
        while (inside(y) && rule_row(ink, y, *box)) y += step;
        edge = y;
        cut = true;
    }
    return cut;
}

// cut_columns: the same for the left edge (step +1) or the right edge (step -1) and frame sides.
void cut_columns(const InkRows& ink, Rect* box, int32_t step) {
    int32_t& edge = step > 0 ? box->left : box->right;
    auto inside = [&](int32_t v) { return step > 0 ? v <= box->right : v >= box->left; };
    while (box->left <= box->right) {
        int32_t x = edge;
        while (inside(x) && ink.count(x, box->top, x, box->bottom) == 0) x += step;
        if (!inside(x) || !frame_column(ink, x, *box)) return;
        while (inside(x) && frame_column(ink, x, *box)) x += step;
        edge = x;
    }
}

}  // namespace

void trim_rules(GroupSet* set, int32_t line) {
    const InkRows& ink = set->ink();
    std::vector<RegionGroup>& groups = set->groups();
    for (size_t i = 0; i < groups.size(); ++i) {
        RegionGroup& g = groups[i];
        if (!g.alive || g.kind != RegionKind::kText || g.figure >= 0 || g.lines.lines == 0) continue;
        const int32_t own = line > 0 ? line : g.lines.height;
        if (width(g.box) < kRuleLines * own) continue;
        Rect box = g.box;
        const bool top = cut_rows(ink, &box, 1);
        const bool bottom = cut_rows(ink, &box, -1);
        if (!top && !bottom) continue;
        if (box.top > box.bottom) continue;
        cut_columns(ink, &box, 1);
        cut_columns(ink, &box, -1);
        if (box.left > box.right || !tighten_to_ink(ink, &box)) continue;
        if (measure_lines(ink, box, set->dpi()).lines == 0) continue;
        g.box = box;
        g.working = set->working_of(box);
        set->measure(i);
    }
}

}  // namespace blockseg::host
