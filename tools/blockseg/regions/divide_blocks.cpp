// divide_blocks.cpp - dividing text groups at gutters and between cells.
#include "regions/divide_blocks.h"

#include <algorithm>

namespace blockseg::host {

namespace {

constexpr int32_t kGutterPercent = 180;  // a gutter is at least this wide, of the line height
constexpr int32_t kColumnLines = 6;      // a column is at least this many line heights wide
constexpr int32_t kSpeckCheckLines = 3;  // blocks of this many lines are looked at with specks left out
constexpr int32_t kCellGapPercent = 150; // a blank this wide, of the line height, through every line of a
                                         // block is no word space (at most half a line height, stretched)
                                         // but the gap between the columns of a table or the parts of a
                                         // running head
constexpr int32_t kLabelLines = 3;       // a label before a single line is at most this many line heights wide

}  // namespace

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
        int32_t start = 0;
        int32_t blank = ink.widest_blank_columns(box.left, box.top, box.right, box.bottom, 1, &start);
        if (columns && blank < gutter && groups[i].lines.lines >= kSpeckCheckLines) {
            const int32_t mark = std::max(ink.mark_rows(), height(box) / InkRows::kRowsPerSpeckPixel);
            blank = ink.widest_blank_columns(box.left, box.top, box.right, box.bottom, mark, &start);
        }
        if (blank < (columns ? std::min(gutter, cell) : cell)) continue;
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

}  // namespace blockseg::host
