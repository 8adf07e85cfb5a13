// headings.cpp - dividing text groups where the type size changes, and marking headings.
#include "regions/headings.h"

#include <algorithm>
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

}  // namespace

void divide_headings(GroupSet* set, int32_t line) {
    if (line <= 0) return;
    const InkRows& ink = set->ink();
    std::vector<RegionGroup>& groups = set->groups();
    const size_t count = groups.size();
    for (size_t i = 0; i < count; ++i) {
        if (!groups[i].alive || groups[i].kind != RegionKind::kText || groups[i].figure >= 0 || groups[i].lines.lines < 2)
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

void mark_headings(GroupSet* set, int32_t line) {
    if (line <= 0) return;
    for (RegionGroup& g : set->groups()) {
        if (!g.alive || !is_text(g) || g.role != TextRole::kParagraph || g.figure >= 0) continue;
        if (g.lines.lines >= 1 && g.lines.lines <= kMarkedLines && g.lines.height * 100 >= kHeadingPercent * line)
            g.role = TextRole::kHeading;
    }
}

}  // namespace blockseg::host
