// trim_rules.cpp - text groups divided at rules, and rules and frame sides cut off them.
#include "regions/trim_rules.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "regions/divide_blocks.h"

namespace blockseg::host {

namespace {

constexpr int32_t kRuleFillPercent = 95;  // a rule's row (a frame side's column) is inked over this share
                                          // of the group's width (of the rows from rule to rule); a row
                                          // of letters leaves the spaces between them
constexpr int32_t kRuleLines = 4;         // a rule is at least this many line heights long, counting what it
                                          // runs on with past the group's sides (a table's rule across a
                                          // column of numbers); a letter's bar fills the rows of a box as
                                          // narrow as itself

constexpr int32_t kMarginPercent = 25;      // a wide group's ink starts within this share of its width from
                                            // either side, so that a rule across its ink fills
constexpr int32_t kMiddleFillPercent = 90;  // this share of the middle columns at least (95 % of the ink's
                                            // width, any blank of it among them)

// Piece: rows of a group between rules (or its edges), with or without a rule above and below.
struct Piece {
    int32_t top = 0;
    int32_t bottom = 0;
    int32_t rule_above = -1;  // first row of the rule above (-1: none)
    int32_t rule_below = -1;  // last row of the rule below (-1: none)
};

bool inked(const InkRows& ink, int32_t x, int32_t y) { return ink.row_pixels(y, x, x) > 0; }

// rule_row: row y is a rule across `box`: inked over nearly all its width, and a rule at least
// `length` pixels long counting the ink it runs on with past the box's sides.
// `pixels`: the row's inked pixels within the box.
bool rule_row(const InkRows& ink, int32_t y, const Rect& box, int32_t length, int32_t pixels) {
    if (int64_t(pixels) * 100 < int64_t(kRuleFillPercent) * width(box)) return false;
    int32_t run = width(box);
    for (int32_t x = box.left - 1; run < length && inked(ink, x, y); --x) ++run;
    for (int32_t x = box.right + 1; run < length && inked(ink, x, y); ++x) ++run;
    return run >= length;
}

// frame_column: column x is a frame's side from the rule above to the rule below.
bool frame_column(const InkRows& ink, int32_t x, int32_t top, int32_t bottom) {
    return ink.count(x, top, x, bottom) * 100 >= int64_t(kRuleFillPercent) * (bottom - top + 1);
}

// cut_sides: moves the left edge of `box` (step +1) or its right edge (step -1) past blank columns
// and frame sides running from row `top` to row `bottom` while it meets them.
void cut_sides(const InkRows& ink, Rect* box, int32_t step, int32_t top, int32_t bottom) {
    int32_t& edge = step > 0 ? box->left : box->right;
    auto inside = [&](int32_t v) { return step > 0 ? v <= box->right : v >= box->left; };
    while (box->left <= box->right) {
        int32_t x = ink.first_inked_column(box->top, box->bottom, edge, step, step > 0 ? box->right : box->left);
        if (!inside(x) || !frame_column(ink, x, top, bottom)) return;
        while (inside(x) && frame_column(ink, x, top, bottom)) x += step;
        edge = x;
    }
}

// may_hold_rule: some row of `box` is inked over nearly all of the box's middle columns, as a
// rule across the ink of the box is (a quick look before the ink's own columns are counted).
// The rows' counts across the whole box, which measuring the group's lines took already, bound
// those of the middle columns: only a row holding enough ink across the box is counted again.
bool may_hold_rule(const InkRows& ink, const Rect& box) {
    const int32_t margin = width(box) * kMarginPercent / 100;
    const int32_t left = box.left + margin;
    const int32_t right = box.right - margin;
    const int64_t need = int64_t(right - left + 1) * kMiddleFillPercent;
    thread_local std::vector<int32_t> counts;
    counts.assign(size_t(std::max(0, box.bottom - box.top + 1)), 0);
    ink.rows_pixels(box.top, box.bottom, box.left, box.right, counts.data());
    for (int32_t y = box.top; y <= box.bottom; ++y)
        if (int64_t(counts[size_t(y - box.top)]) * 100 >= need && int64_t(ink.row_pixels(y, left, right)) * 100 >= need)
            return true;
    return false;
}

// pieces_between_rules: the inked rows of `box` between its rules, top to bottom; empty when the
// box holds no rule.
std::vector<Piece> pieces_between_rules(const InkRows& ink, const Rect& box, int32_t length) {
    std::vector<Piece> pieces;
    std::vector<Piece> rules;  // runs of rule rows, as top and bottom
    bool after_rule = false;
    // Every row's ink within the box, counted in one call.
    std::vector<int32_t> counts(size_t(std::max(0, box.bottom - box.top + 1)), 0);
    ink.rows_pixels(box.top, box.bottom, box.left, box.right, counts.data());
    for (int32_t y = box.top; y <= box.bottom; ++y) {
        const int32_t pixels = counts[size_t(y - box.top)];
        if (pixels == 0) continue;
        if (rule_row(ink, y, box, length, pixels)) {
            if (!rules.empty() && rules.back().bottom == y - 1) {
                rules.back().bottom = y;
            } else {
                rules.push_back(Piece{y, y});
            }
            after_rule = true;
            continue;
        }
        if (pieces.empty() || after_rule) {
            pieces.push_back(Piece{y, y, rules.empty() ? -1 : rules.back().top, -1});
        } else {
            pieces.back().bottom = y;
        }
        after_rule = false;
    }
    if (rules.empty()) return {};
    for (Piece& p : pieces)
        for (const Piece& r : rules)
            if (r.top > p.bottom) {
                p.rule_below = r.bottom;
                break;
            }
    return pieces;
}

}  // namespace

void trim_rules(GroupSet* set, int32_t line) {
    const InkRows& ink = set->ink();
    std::vector<RegionGroup>& groups = set->groups();
    const size_t count = groups.size();
    for (size_t i = 0; i < count; ++i) {
        if (!groups[i].alive || !is_text(groups[i]) || groups[i].figure >= 0 || groups[i].lines.lines == 0) continue;
        Rect box = groups[i].box;
        const int32_t length = kRuleLines * std::max(line, groups[i].lines.height);
        if (width(box) >= length && !may_hold_rule(ink, box)) continue;
        if (!tighten_to_ink(ink, &box)) continue;
        std::vector<std::pair<Rect, LineMeasures>> kept;  // each piece with its lines
        for (const Piece& p : pieces_between_rules(ink, box, length)) {
            Rect piece{box.left, p.top, box.right, p.bottom};
            // Under or over a rule, the sides of a frame running from it to the next rule or past
            // the group's edge.
            if (p.rule_above >= 0 || p.rule_below >= 0) {
                const int32_t top = p.rule_above >= 0 ? p.rule_above : box.top;
                const int32_t bottom = p.rule_below >= 0 ? p.rule_below : box.bottom;
                cut_sides(ink, &piece, 1, top, bottom);
                cut_sides(ink, &piece, -1, top, bottom);
            }
            if (piece.left > piece.right || !tighten_to_ink(ink, &piece)) continue;
            const LineMeasures lines = measure_lines(ink, piece, set->dpi());
            if (lines.lines == 0) continue;
            kept.emplace_back(piece, lines);
        }
        // The first piece stays group i; each other becomes a group of its own with the same block.
        for (size_t k = 0; k < kept.size(); ++k) {
            const size_t at = k == 0 ? i : groups.size();
            if (k > 0) groups.push_back(groups[i]);
            groups[at].box = kept[k].first;
            groups[at].working = set->working_of(kept[k].first);
            groups[at].lines = kept[k].second;  // as set->measure(at) would find them
        }
    }
}

}  // namespace blockseg::host
