// displays.cpp - joined text groups divided around their displayed lines.
#include "regions/displays.h"

#include <algorithm>
#include <climits>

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

// Line: a line of the group, and whether it leaves the group's left and right margins blank.
struct Line {
    LineSpan rows;
    bool indented = false;  // no ink within a line height of the group's left edge
    bool short_end = false; // none within two of its right edge
};

int32_t median(std::vector<int32_t> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// cut_rows: the rows after which the group is divided: above and below each run of displayed
// lines that follows text.
std::vector<int32_t> cut_rows(const std::vector<Line>& lines) {
    std::vector<int32_t> heights;
    std::vector<int32_t> gaps;
    for (size_t i = 0; i < lines.size(); ++i) {
        heights.push_back(lines[i].rows.height());
        if (i > 0) gaps.push_back(lines[i].rows.top - lines[i - 1].rows.bottom - 1);
    }
    const int32_t h = median(heights);
    const int32_t apart = median(gaps) + kApartPercent * h / 100;
    auto ended = [&](const Line& l) { return l.short_end; };
    auto displayed = [&](const Line& l) { return l.indented && l.short_end; };
    auto gap_before = [&](size_t i) { return lines[i].rows.top - lines[i - 1].rows.bottom - 1; };
    std::vector<int32_t> cuts;
    for (size_t i = 0; i < lines.size();) {
        if (!displayed(lines[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end + 1 < lines.size() && displayed(lines[end + 1])) ++end;
        // The text before it ended its line, and the display stands farther from the text around
        // it than the lines of the text stand from each other.
        const bool above = i > 0 && ended(lines[i - 1]) && gap_before(i) >= apart;
        const bool below = end + 1 == lines.size() || gap_before(end + 1) >= apart;
        if (above && below) {
            cuts.push_back(lines[i - 1].rows.bottom);
            if (end + 1 < lines.size()) cuts.push_back(lines[end].rows.bottom);
        }
        i = end + 1;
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
        std::vector<Line> lines;
        int32_t first = 0;
        int32_t last = 0;
        for (const LineSpan& rows : find_lines(ink, box, set->dpi())) {
            // Only the margins are looked at, the line's columns as inked_columns() tells them.
            Line l{rows, false, false};
            l.indented = !ink.inked_columns(box.left, rows.top, box.left + indent - 1, rows.bottom, &first, &last);
            l.short_end = !ink.inked_columns(box.right - short_end + 1, rows.top, box.right, rows.bottom, &first, &last);
            lines.push_back(l);
        }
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
            RegionGroup& g = groups[at];
            g.box = pieces[p];
            g.working = set->working_of(pieces[p]);
            g.members = members[p];
            g.first_order = INT32_MAX;
            for (const int32_t m : g.members) g.first_order = std::min(g.first_order, blocks[size_t(m)].order);
            set->measure(at);
        }
    }
}

}  // namespace blockseg::host
