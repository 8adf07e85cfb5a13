// displays.cpp - joined text groups divided around their displayed lines.
#include "regions/displays.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "regions/divide_blocks.h"

namespace blockseg::host {

namespace {

// Shares of the group's line height, percent.
constexpr int32_t kIndentPercent = 100;     // a display stands in from the left edge at least this far
constexpr int32_t kShortPercent = 200;      // and ends at least this far short of the right edge, as the line
                                            // before it does
constexpr int32_t kApartPercent = 15;       // the blank above and below it exceeds the lines' own gap by this
                                            // (the space a display is set off by; a hanging line, a list's
                                            // item, keeps the text's pitch)
constexpr int32_t kSharedRowsPercent = 25;  // a block goes with each piece holding this share of its rows
constexpr size_t kFewestLines = 3;          // a group of fewer lines holds no display between text

// Lines: the lines of a group, each one's margins looked at only when the division asks about them
// (a line set off from the text above it by a wide blank), as inked_columns() tells them.
class Lines {
public:
    Lines(const InkRows& ink, const Rect& box, std::vector<LineSpan> rows, int32_t indent, int32_t short_end)
        : ink_(ink), box_(box), rows_(std::move(rows)), indent_(indent), short_end_(short_end),
          margins_(rows_.size(), kUnknown) {}

    size_t size() const { return rows_.size(); }
    const LineSpan& rows(size_t i) const { return rows_[i]; }
    // gap_before: the blank rows between line i - 1 and line i.
    int32_t gap_before(size_t i) const { return rows_[i].top - rows_[i - 1].bottom - 1; }
    // indented: no ink within a line height of the group's left edge.
    bool indented(size_t i) { return margins(i) & kIndented; }
    // short_end: none within two of its right edge.
    bool short_end(size_t i) { return margins(i) & kShortEnd; }
    bool displayed(size_t i) { return margins(i) == (kIndented | kShortEnd); }

private:
    static constexpr uint8_t kIndented = 1;
    static constexpr uint8_t kShortEnd = 2;
    static constexpr uint8_t kUnknown = 4;

    uint8_t margins(size_t i) {
        if (margins_[i] == kUnknown) {
            const LineSpan& r = rows_[i];
            int32_t first = 0;
            int32_t last = 0;
            const bool left = ink_.inked_columns(box_.left, r.top, box_.left + indent_ - 1, r.bottom, &first, &last);
            const bool right = ink_.inked_columns(box_.right - short_end_ + 1, r.top, box_.right, r.bottom, &first, &last);
            margins_[i] = uint8_t((left ? 0 : kIndented) | (right ? 0 : kShortEnd));
        }
        return margins_[i];
    }

    const InkRows& ink_;
    Rect box_;
    std::vector<LineSpan> rows_;
    int32_t indent_;
    int32_t short_end_;
    std::vector<uint8_t> margins_;
};

// cut_rows: the rows after which the group is divided: above and below each run of displayed
// lines that follows text.  A run can be divided only where a wide blank stands above it, so the
// margins of the lines are looked at only there, and from there down through the run.
std::vector<int32_t> cut_rows(Lines& lines) {
    std::vector<int32_t> heights;
    std::vector<int32_t> gaps;
    for (size_t i = 0; i < lines.size(); ++i) {
        heights.push_back(lines.rows(i).height());
        if (i > 0) gaps.push_back(lines.gap_before(i));
    }
    const int32_t h = median(heights);
    const int32_t apart = median(gaps) + kApartPercent * h / 100;
    std::vector<int32_t> cuts;
    size_t next = 1;  // lines before this one belong to a run already looked at
    for (size_t i = next; i < lines.size(); ++i) {
        // A run of displayed lines starts at i (the line before it is text that ended its line)
        // and stands farther from that text than the lines of the text stand from each other.
        if (i < next || lines.gap_before(i) < apart || !lines.displayed(i) || lines.displayed(i - 1) ||
            !lines.short_end(i - 1))
            continue;
        size_t end = i;
        while (end + 1 < lines.size() && lines.displayed(end + 1)) ++end;
        if (end + 1 == lines.size() || lines.gap_before(end + 1) >= apart) {
            cuts.push_back(lines.rows(i - 1).bottom);
            if (end + 1 < lines.size()) cuts.push_back(lines.rows(end).bottom);
        }
        next = end + 1;
    }
    return cuts;
}

}  // namespace

void divide_displays(GroupSet* set, const std::vector<PageBlock>& blocks) {
    const InkRows& ink = set->ink();
    std::vector<RegionGroup>& groups = set->groups();
    const size_t count = groups.size();
    for (size_t i = 0; i < count; ++i) {
        if (!groups[i].alive || groups[i].kind != RegionKind::kText || groups[i].figure >= 0 ||
            groups[i].members.size() < 2 || size_t(groups[i].lines.lines) < kFewestLines)
            continue;
        const Rect box = groups[i].box;
        const int32_t indent = kIndentPercent * groups[i].lines.height / 100;
        const int32_t short_end = kShortPercent * groups[i].lines.height / 100;
        Lines lines(ink, box, find_lines(ink, box, set->dpi()), indent, short_end);
        if (lines.size() < kFewestLines) continue;
        const std::vector<int32_t> cuts = cut_rows(lines);
        if (cuts.empty()) continue;
        // The pieces' rows, tightened; each block to the pieces holding a good share of its rows.
        std::vector<Rect> pieces;
        int32_t top = box.top;
        for (size_t k = 0; k <= cuts.size(); ++k) {
            Rect piece{box.left, top, box.right, k < cuts.size() ? cuts[k] : box.bottom};
            if (tighten_to_ink(ink, &piece)) pieces.push_back(piece);
            if (k < cuts.size()) top = cuts[k] + 1;
        }
        std::vector<std::vector<int32_t>> members(pieces.size());
        for (const int32_t m : groups[i].members) {
            const Rect& b = blocks[size_t(m)].source;
            size_t best = 0;
            int32_t best_rows = -1;
            for (size_t p = 0; p < pieces.size(); ++p) {
                const int32_t rows = std::max(0, overlap_y(b, pieces[p]));
                if (rows > best_rows) best = p, best_rows = rows;
                if (rows > 0 && int64_t(rows) * 100 >= int64_t(kSharedRowsPercent) * height(b)) members[p].push_back(m);
            }
            if (std::find(members[best].begin(), members[best].end(), m) == members[best].end()) members[best].push_back(m);
        }
        // A piece without a block of its own stays with its neighbour: no division then.
        if (pieces.size() < 2 || std::any_of(members.begin(), members.end(), [](const auto& v) { return v.empty(); }))
            continue;
        const RegionGroup whole = groups[i];
        for (size_t p = 0; p < pieces.size(); ++p) {
            const size_t at = p == 0 ? i : groups.size();
            if (p > 0) groups.push_back(whole);
            set->reshape(at, pieces[p], members[p], blocks);
            set->measure(at);
        }
    }
}

}  // namespace blockseg::host
