// headings.cpp - dividing text groups where the type size changes, and marking headings.
#include "regions/headings.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "regions/divide_blocks.h"

namespace blockseg::host {

namespace {

constexpr int32_t kLargerTypePercent = 125;  // a line of larger type: its body band and its height at least
                                             // this share of the group's body lines
constexpr int32_t kOneBandPercent = 90;      // a line's body band fills this share of the rows it spans (lines
                                             // run together by a tall initial fill far fewer)
constexpr int32_t kBodyLinePercent = 45;     // the lines below a heading are at least this share of the page's
                                             // body line high (not accents or the dots of a leader)
constexpr size_t kHeadingLines = 2;          // a heading divided from its block has at most this many lines
constexpr int32_t kHeadingPercent = 125;     // a group of lines this much taller than the page's body lines is a heading
constexpr int32_t kMarkedLines = 2;          // a heading has at most this many lines

// lower_median: the lower of the middle values of `values` (the smaller of two), reordering them.
int32_t lower_median(std::vector<int32_t>& values) {
    const size_t mid = (values.size() - 1) / 2;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(mid), values.end());
    return values[mid];
}

// heading_lines: how many of the first lines of `lines` (over columns left..right) are of larger
// type than the lines after them, which must be lines of body text (`line`, page pixels, is the
// page's body line height): their body bands and their heights a quarter above those of the rest
// (the lower medians), each band a single one, and the lines taller than the page's body lines.
// 0 when the first line is not, or no body line follows.
size_t heading_lines(const InkRows& ink, const std::vector<LineSpan>& lines, int32_t left, int32_t right, int32_t line) {
    // The heights first, as for the first line alone below (no count of a row when they decide).
    {
        std::vector<int32_t> heights;
        for (size_t i = 1; i < lines.size(); ++i) heights.push_back(lines[i].height());
        const int32_t rest_height = lower_median(heights);
        if (int64_t(rest_height) * 100 < int64_t(kBodyLinePercent) * line) return 0;
        if (int64_t(lines[0].height()) * 100 < int64_t(kLargerTypePercent) * std::max(rest_height, line)) return 0;
    }
    std::vector<BodyBand> bands;
    for (const LineSpan& l : lines) bands.push_back(body_band(ink, l, left, right));
    auto one_band = [](const BodyBand& b) {
        return b.rows > 0 && int64_t(b.rows) * 100 >= int64_t(kOneBandPercent) * (b.last - b.first + 1);
    };
    for (size_t k = 1; k <= kHeadingLines && k < lines.size(); ++k) {
        // The first k lines against the rest.
        std::vector<int32_t> heights;
        std::vector<int32_t> rows;
        for (size_t i = k; i < lines.size(); ++i) {
            heights.push_back(lines[i].height());
            rows.push_back(bands[i].rows);
        }
        const int32_t rest_height = lower_median(heights);
        const int32_t rest_band = lower_median(rows);
        if (int64_t(rest_height) * 100 < int64_t(kBodyLinePercent) * line) return 0;
        auto larger = [&](size_t i) {
            return one_band(bands[i]) && int64_t(bands[i].rows) * 100 >= int64_t(kLargerTypePercent) * rest_band &&
                   int64_t(lines[i].height()) * 100 >= int64_t(kLargerTypePercent) * std::max(rest_height, line);
        };
        bool heading = true;
        for (size_t i = 0; i < k && heading; ++i) heading = larger(i);
        if (!heading) return k - 1;
        // The next line is of body type: the heading ends here.
        if (!larger(k)) return k;
    }
    return 0;
}

// may_hold_heading: the tallest line of text group `g` (as its measures, taken from its present
// rectangle, tell) is tall enough for heading_lines() to find its first line of larger type.
bool may_hold_heading(const RegionGroup& g, int32_t line) {
    return int64_t(g.lines.tallest) * 100 >= int64_t(kLargerTypePercent) * line;
}

// intersection_of: the rectangle two rectangles share (empty, left > right or top > bottom, when
// they share none).
Rect intersection_of(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// held_elsewhere: most of `part` lies in a live group of `set` other than group `self`.
bool held_elsewhere(const GroupSet& set, size_t self, const Rect& part) {
    for (size_t k = 0; k < set.groups().size(); ++k) {
        const RegionGroup& g = set.groups()[k];
        if (k != self && g.alive && intersection_area(g.box, part) * 2 > area(part)) return true;
    }
    return false;
}

// widen_to_neighbours: `piece` (inside `strip`, rows of group `self`) widened to the whole strip up
// to, not into, the other live groups beside it, so that lines the group grew over stay in it.
Rect widen_to_neighbours(const GroupSet& set, size_t self, const Rect& piece, const Rect& strip) {
    Rect out = strip;
    for (size_t k = 0; k < set.groups().size(); ++k) {
        const RegionGroup& g = set.groups()[k];
        if (k == self || !g.alive || overlap_y(g.box, out) <= 0) continue;
        if (g.box.left > piece.right) out.right = std::min(out.right, g.box.left - 1);
        if (g.box.right < piece.left) out.left = std::max(out.left, g.box.right + 1);
    }
    return out;
}

}  // namespace

void divide_headings(GroupSet* set, int32_t line) {
    if (line <= 0) return;
    const InkRows& ink = set->ink();
    std::vector<RegionGroup>& groups = set->groups();
    const size_t count = groups.size();
    for (size_t i = 0; i < count; ++i) {
        if (!groups[i].alive || groups[i].kind != RegionKind::kText || groups[i].figure >= 0 || groups[i].lines.lines < 2 ||
            !may_hold_heading(groups[i], line))
            continue;
        const Rect box = groups[i].box;
        const std::vector<LineSpan> lines = find_lines(ink, box, set->dpi());
        const size_t heading = lines.size() >= 2 ? heading_lines(ink, lines, box.left, box.right, line) : 0;
        if (heading == 0) continue;
        Rect top{box.left, lines.front().top, box.right, lines[heading - 1].bottom};
        Rect rest{box.left, lines[heading].top, box.right, lines.back().bottom};
        if (!tighten_to_ink(ink, &top) || !tighten_to_ink(ink, &rest)) continue;
        // The heading becomes a group of its own; the block stays a member of both.
        RegionGroup piece = groups[i];
        piece.box = top;
        piece.working = set->working_of(top);
        piece.role = TextRole::kHeading;
        groups[i].box = rest;
        groups[i].working = set->working_of(rest);
        set->measure(i);
        groups.push_back(std::move(piece));
        set->measure(groups.size() - 1);
    }
}

void divide_joined_headings(GroupSet* set, const std::vector<PageBlock>& blocks, int32_t line) {
    if (line <= 0) return;
    const InkRows& ink = set->ink();
    std::vector<RegionGroup>& groups = set->groups();
    const size_t count = groups.size();
    for (size_t i = 0; i < count; ++i) {
        if (!groups[i].alive || !is_text(groups[i]) || groups[i].figure >= 0 || groups[i].members.size() < 2 ||
            groups[i].lines.lines < 2 || !may_hold_heading(groups[i], line))
            continue;
        const Rect box = groups[i].box;
        const std::vector<LineSpan> lines = find_lines(ink, box, set->dpi());
        const size_t heading = lines.size() >= 2 ? heading_lines(ink, lines, box.left, box.right, line) : 0;
        if (heading == 0) continue;
        const Rect rows_above{box.left, box.top, box.right, lines[heading - 1].bottom};
        const Rect rows_below{box.left, lines[heading].top, box.right, box.bottom};
        // Each block goes with each piece whose rows it reaches into, over its part of them,
        // unless another group holds that part already (a block divided before the joins).
        std::vector<int32_t> upper;
        std::vector<int32_t> lower;
        Rect top{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        Rect rest = top;
        for (const int32_t m : groups[i].members) {
            for (const bool above : {true, false}) {
                const Rect& rows = above ? rows_above : rows_below;
                const Rect part = intersection_of(blocks[size_t(m)].source, rows);
                if (part.left > part.right || part.top > part.bottom || held_elsewhere(*set, i, part)) continue;
                (above ? upper : lower).push_back(m);
                Rect& piece = above ? top : rest;
                piece = union_of(piece, part);
            }
        }
        if (upper.empty() || lower.empty()) continue;
        top = widen_to_neighbours(*set, i, top, rows_above);
        rest = widen_to_neighbours(*set, i, rest, rows_below);
        if (!tighten_to_ink(ink, &top) || !tighten_to_ink(ink, &rest)) continue;
        RegionGroup piece = groups[i];
        groups.push_back(std::move(piece));
        groups.back().role = TextRole::kHeading;
        set->reshape(groups.size() - 1, top, std::move(upper), blocks);
        set->reshape(i, rest, std::move(lower), blocks);
        set->measure(i);
        set->measure(groups.size() - 1);
    }
}

void mark_headings(GroupSet* set, int32_t line) {
    if (line <= 0) return;
    for (RegionGroup& g : set->groups()) {
        if (!g.alive || !is_text(g) || g.role != TextRole::kParagraph || g.figure >= 0) continue;
        if (g.lines.lines >= 1 && g.lines.lines <= kMarkedLines && g.lines.height * 100 >= kHeadingPercent * line)
            g.role = TextRole::kHeading;
    }
}

}  // namespace blockseg::host
