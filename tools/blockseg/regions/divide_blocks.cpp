// divide_blocks.cpp - dividing text groups at gutters and between cells.
#include "regions/divide_blocks.h"

#include <algorithm>
#include <climits>

namespace blockseg::host {

namespace {

constexpr int32_t kGutterPercent = 180;  // a gutter is at least this wide, of the line height
constexpr int32_t kColumnLines = 6;      // a column is at least this many line heights wide
constexpr int32_t kSpeckCheckLines = 3;  // blocks of this many lines are looked at with specks left out
constexpr int32_t kCellGapPercent = 150; // a blank this wide, of the line height, through every line of a
                                         // block is no word space (at most half a line height, stretched)
                                         // but the gap between the columns of a table or the parts of a
                                         // running head
constexpr int32_t kJoinedLines = 5;           // a group of joined blocks this many line heights tall or more is
constexpr int32_t kJoinedGutterPercent = 100; // divided at a blank this wide, of a line height, through all its
                                              // rows: word spaces never line up through so many lines
constexpr int32_t kSharedBlockPercent = 25;  // a block lies on both sides of a gutter with this share of it on each
constexpr int32_t kFirstLineCheckLines = 2;  // blocks of this many lines are looked at in their first line first
constexpr int32_t kMiddleRowsPart = 3;  // a line's middle rows leave out this part of its height above and below
constexpr int32_t kLabelLines = 3;       // a label before a single line is at most this many line heights wide

// joined_line_height: the line height of group `g`, or, when it measures as fewer lines than it
// has blocks (lines run together by specks between them, or pieces of one line side by side), the
// median of its blocks' own line heights.
int32_t joined_line_height(const GroupSet& set, const RegionGroup& g, const std::vector<PageBlock>& blocks) {
    if (g.lines.lines >= int32_t(g.members.size())) return g.lines.height;
    std::vector<int32_t> heights;
    for (const int32_t m : g.members) {
        const LineMeasures lines = measure_lines(set.ink(), blocks[size_t(m)].source, set.dpi());
        if (lines.lines > 0) heights.push_back(lines.height);
    }
    if (heights.empty()) return g.lines.height;
    std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2), heights.end());
    return heights[heights.size() / 2];
}

}  // namespace

bool no_blank_as_wide(const InkRows& ink, const Rect& box, int32_t top, int32_t bottom, int32_t wide) {
    int32_t start = 0;
    if (ink.widest_blank_columns(box.left, top, box.right, bottom, 1, &start) >= wide) return false;
    const int32_t first = ink.first_inked_column(top, bottom, box.left, 1, box.right);
    if (first > box.right) return false;
    const int32_t last = ink.first_inked_column(top, bottom, box.right, -1, box.left);
    if (first - box.left >= wide && ink.widest_blank_columns(box.left, box.top, first, box.bottom, 1, &start) >= wide)
        return false;
    return box.right - last < wide || ink.widest_blank_columns(last, box.top, box.right, box.bottom, 1, &start) < wide;
}

bool tighten_to_ink(const InkRows& ink, Rect* box) {
    int32_t first = 0;
    int32_t last = 0;
    if (!ink.inked_columns(box->left, box->top, box->right, box->bottom, &first, &last)) return false;
    box->left = first;
    box->right = last;
    int32_t top = box->top;
    while (top < box->bottom && !ink.any(top, box->left, box->right)) ++top;
    int32_t bottom = box->bottom;
    while (bottom > top && !ink.any(bottom, box->left, box->right)) --bottom;
    box->top = top;
    box->bottom = bottom;
    return true;
}

void divide_text_blocks(GroupSet* set) {
    const InkRows& ink = set->ink();
    std::vector<RegionGroup>& groups = set->groups();
    for (size_t i = 0; i < groups.size(); ++i) {
        if (!groups[i].alive || !is_text(groups[i]) || groups[i].figure >= 0 || groups[i].lines.lines == 0) continue;
        const Rect box = groups[i].box;
        const int32_t line = groups[i].lines.height;
        const int32_t gutter = kGutterPercent * line / 100;
        const int32_t cell = kCellGapPercent * groups[i].lines.tallest / 100;
        if (cell <= 0) continue;
        const bool columns = width(box) >= 2 * kColumnLines * line + gutter;
        // Every pixel counts first (quick); a block of several lines wide enough for two columns is
        // then looked at again with specks left out, which costs a count of each column's ink.
        const bool speck_check = columns && groups[i].lines.lines >= kSpeckCheckLines;
        const int32_t enough = columns ? std::min(gutter, cell) : cell;
        // In a block of several lines, the middle rows of the first line most often show that no
        // blank as wide as needed runs through it (its letters leave only word spaces and it runs
        // the block's width): the rest is not counted then.
        const int32_t middle = groups[i].lines.first_top + line / kMiddleRowsPart;
        const int32_t middle_bottom = std::min(box.bottom, groups[i].lines.first_top + line - 1 - line / kMiddleRowsPart);
        const bool narrow = groups[i].lines.lines >= kFirstLineCheckLines && middle <= middle_bottom &&
                            no_blank_as_wide(ink, box, middle, middle_bottom, speck_check ? gutter : enough);
        int32_t start = 0;
        int32_t blank = narrow ? 0 : ink.widest_blank_columns(box.left, box.top, box.right, box.bottom, 1, &start);
        if (speck_check && blank < gutter) {
            const int32_t mark = std::max(ink.mark_rows(), height(box) / InkRows::kRowsPerSpeckPixel);
            blank = ink.widest_blank_columns(box.left, box.top, box.right, box.bottom, mark, &start);
        }
        if (blank < enough) continue;
        // A number or label before a single line is that line's (a section number before its
        // title), however far it stands from it, unless the rest holds another such gap (a row of
        // a table).
        if (groups[i].lines.lines == 1 && start - box.left <= kLabelLines * line) {
            int32_t next = 0;
            if (ink.widest_blank_columns(start + blank, box.top, box.right, box.bottom, 1, &next) < cell) continue;
        }
        Rect left{box.left, box.top, start - 1, box.bottom};
        Rect right{start + blank, box.top, box.right, box.bottom};
        if (!tighten_to_ink(ink, &left) || !tighten_to_ink(ink, &right)) continue;
        // The right piece becomes a group of its own, tried again in its turn (a third column).
        RegionGroup piece = groups[i];
        piece.box = right;
        piece.working = set->working_of(right);
        groups[i].box = left;
        groups[i].working = set->working_of(left);
        set->measure(i);
        groups.push_back(std::move(piece));
        set->measure(groups.size() - 1);
        --i;  // the left piece may hold another gutter
    }
}

bool divide_joined_columns(GroupSet* set, const std::vector<PageBlock>& blocks) {
    bool divided = false;
    const InkRows& ink = set->ink();
    std::vector<RegionGroup>& groups = set->groups();
    for (size_t i = 0; i < groups.size(); ++i) {
        const RegionGroup& g = groups[i];
        if (!g.alive || !is_text(g) || g.figure >= 0 || g.members.size() < 2 || g.lines.lines == 0) continue;
        // Only a group with two blocks side by side (one ending left of where another starts)
        // can hold two columns.
        int32_t rightmost_left = INT32_MIN;
        int32_t leftmost_right = INT32_MAX;
        for (const int32_t m : g.members) {
            rightmost_left = std::max(rightmost_left, blocks[size_t(m)].source.left);
            leftmost_right = std::min(leftmost_right, blocks[size_t(m)].source.right);
        }
        if (rightmost_left <= leftmost_right) continue;
        const int32_t own = joined_line_height(*set, g, blocks);
        const int32_t gutter = kJoinedGutterPercent * own / 100;
        const Rect box = g.box;
        if (gutter <= 0 || height(box) < kJoinedLines * own || width(box) < 2 * kColumnLines * own + gutter) continue;
        const int32_t mark = std::max(ink.mark_rows(), height(box) / InkRows::kRowsPerSpeckPixel);
        int32_t start = 0;
        const int32_t blank = ink.widest_blank_columns(box.left, box.top, box.right, box.bottom, mark, &start);
        if (blank < gutter) continue;
        Rect left{box.left, box.top, start - 1, box.bottom};
        Rect right{start + blank, box.top, box.right, box.bottom};
        if (!tighten_to_ink(ink, &left) || !tighten_to_ink(ink, &right)) continue;
        // Columns of text, not a column of numbers or labels beside one.
        if (std::min(width(left), width(right)) < kColumnLines * own) continue;
        // Each block goes with the side that holds most of it, or with both when each holds a
        // good share (a block the library read across the gutter).
        std::vector<int32_t> on_left;
        std::vector<int32_t> on_right;
        for (const int32_t m : g.members) {
            const Rect& b = blocks[size_t(m)].source;
            const int64_t l = intersection_area(b, left);
            const int64_t r = intersection_area(b, right);
            const bool to_left = l > 0 ? l >= r || l * 100 >= kSharedBlockPercent * area(b) : r == 0 && b.left < start;
            const bool to_right = r > 0 ? r > l || r * 100 >= kSharedBlockPercent * area(b) : !to_left;
            if (to_left) on_left.push_back(m);
            if (to_right) on_right.push_back(m);
        }
        if (on_left.empty() || on_right.empty()) continue;
        // Each piece over the rows of its own blocks only.
        auto rows_of = [&](const std::vector<int32_t>& members, Rect* side) {
            int32_t top = INT32_MAX;
            int32_t bottom = INT32_MIN;
            for (const int32_t m : members) {
                top = std::min(top, blocks[size_t(m)].source.top);
                bottom = std::max(bottom, blocks[size_t(m)].source.bottom);
            }
            side->top = std::max(side->top, top);
            side->bottom = std::min(side->bottom, bottom);
            return side->top <= side->bottom && tighten_to_ink(ink, side);
        };
        if (!rows_of(on_left, &left) || !rows_of(on_right, &right)) continue;
        RegionGroup piece = groups[i];
        groups.push_back(std::move(piece));
        set->reshape(groups.size() - 1, right, std::move(on_right), blocks);
        set->reshape(i, left, std::move(on_left), blocks);
        set->measure(i);
        set->measure(groups.size() - 1);
        divided = true;
        --i;  // the left piece may hold another gutter
    }
    return divided;
}

}  // namespace blockseg::host
