// grow_lines.cpp - widening text groups to the ends of their lines.
#include "regions/grow_lines.h"

#include <algorithm>
#include <cstdlib>

namespace blockseg::host {

namespace {

constexpr int32_t kWordSpacePercent = 150;  // widest blank inside a line, of the line height
constexpr int32_t kTallLinePercent = 150;   // lines measured no taller than this share of the body lines
// Labels before a first line (section and item numbers, bullets), of the height of the group's or
// the page's body lines, the taller:
constexpr int32_t kLabelGapPercent = 300;    // set off from the line by at most this (two quads)
constexpr int32_t kLabelWidthPercent = 300;  // at most this wide ("3.2.1", "(iv)")
constexpr int32_t kLabelMarginPercent = 25;  // of the line's own rows: no ink this near above or below it
constexpr int32_t kNeighbourLines = 3;       // the lines above and below looked for within this many line heights
// Shares of the line height, percent, for extend_text_columns():
constexpr int32_t kDefaultGapPercent = 35;  // blank between lines when a group has one line only
constexpr int32_t kLooseGapPercent = 35;    // the blank before a further line may exceed the own gap so
constexpr int32_t kLowestLinePercent = 45;  // a further line is at least this high
constexpr int32_t kTallestLinePercent = 130;  // and at most this high
constexpr int32_t kFigureMarginPerInch = 12;  // a figure's labels lie within dpi / this of it
constexpr int32_t kFragmentGapPercent = 25;   // pieces of one line lie at most this far apart

// next_line: the first and last row of the next line of ink after row `from` (exclusive), walking by
// `step` (+1 down, -1 up) over columns left..right, no farther than `limit`; false when the blank
// before it is wider than `gap` rows or no line starts before the limit.
bool next_line(const InkRows& ink, int32_t from, int32_t step, int32_t limit, int32_t left, int32_t right,
               int32_t gap, int32_t* first, int32_t* last) {
    int32_t y = from + step;
    int32_t blank = 0;
    while ((step > 0 ? y <= limit : y >= limit) && !ink.row_holds_ink(y, left, right)) {
        if (++blank > gap) return false;
        y += step;
    }
    if (step > 0 ? y > limit : y < limit) return false;
    *first = y;
    while ((step > 0 ? y + step <= limit : y + step >= limit) && ink.row_holds_ink(y + step, left, right)) y += step;
    *last = y;
    return true;
}

// label_start: the left edge of a label (a section or item number, a bullet) standing before the
// first line of `g` in rows top..bottom: short ink no farther than a label's gap left of the group,
// alone in its rows (blank to its left up to `limit`, the page edge or another group, for a line
// height at least), not running on above or below the line, and no cell of a table; g.box.left
// when there is none.  `line` is the height of the group's or the page's body lines, the taller,
// `space` the group's word space (page pixels).  Columns blank_from..g.box.left - 1 are known to
// hold no ink in those rows, as InkRows::inked_columns() counts a column (g.box.left: none are).
int32_t label_start(const InkRows& ink, const RegionGroup& g, int32_t top, int32_t bottom, int32_t limit, int32_t line,
                    int32_t space, int32_t blank_from) {
    const int32_t window = std::max(limit, g.box.left - kLabelGapPercent * line / 100);
    // Only the window's columns not known to be blank are counted.
    const int32_t counted = std::min(g.box.left, std::max(window, blank_from)) - 1;
    int32_t first = 0;
    int32_t right = 0;
    if (window > counted || !ink.inked_columns(window, top, counted, bottom, &first, &right)) return g.box.left;
    const int32_t left = ink.reach(top, bottom, right, -1, limit, space);
    if (right - left + 1 > kLabelWidthPercent * line / 100) return g.box.left;
    const int32_t alone = std::max(limit, left - line);
    if (alone < left && ink.inked_columns(alone, top, left - 1, bottom, &first, &first)) return g.box.left;
    const int32_t rows = bottom - top + 1;
    const int32_t margin = kLabelMarginPercent * rows / 100;
    if (ink.inked_columns(left, top - margin, right, top - 1, &first, &first) ||
        ink.inked_columns(left, bottom + 1, right, bottom + margin, &first, &first))
        return g.box.left;
    // A cell of a table: the line above or below holds ink over it but leaves the gap blank (the
    // gutter between two columns of the table), and neither runs on across the gap as the lines
    // of a list or the text after a heading do.  Rules and specks, lower than a line, are neither.
    bool cell = false;
    bool prose = false;
    for (const int32_t step : {-1, 1}) {
        int32_t from = step > 0 ? bottom : top;
        int32_t near_first = 0;
        int32_t near_last = 0;
        const int32_t limit_row = from + step * kNeighbourLines * rows;
        bool found = false;
        while ((found = next_line(ink, from, step, limit_row, left, g.box.left - 1, rows, &near_first, &near_last)) &&
               (std::abs(near_last - near_first) + 1) * 100 < kLowestLinePercent * rows)
            from = near_last;
        if (!found) continue;
        const int32_t y0 = std::min(near_first, near_last);
        const int32_t y1 = std::max(near_first, near_last);
        const bool across = ink.longest_blank_columns(right + 1, y0, g.box.left - 1, y1) <= space;
        prose = prose || across;
        cell = cell || (!across && ink.inked_columns(left, y0, right, y1, &first, &first));
    }
    return cell && !prose ? g.box.left : left;
}

// blank_left_of: the first of the columns left of `left` known to hold no ink in rows
// top..first_bottom once InkRows::reach() walking left over rows top..bottom, no farther than
// `limit`, with at most `space` blank columns between inked ones, has stopped at `left`: the blank
// columns it passed over before stopping, when the rows are the same (a group of one line), so
// that a column holds ink by the same count; `left` when none are known.
int32_t blank_left_of(int32_t bottom, int32_t first_bottom, int32_t left, int32_t limit, int32_t space) {
    if (first_bottom != bottom) return left;
    return std::max({limit, 0, left - space - 1});
}

// page_line_pitch: the median pitch (line height and blank rows after it) of the lines of the
// text groups of `set` outside figures with at least two lines, each counted once per line; 0
// when there is none.
int32_t page_line_pitch(const GroupSet& set) {
    std::vector<int32_t> pitches;
    for (const RegionGroup& g : set.groups())
        if (g.alive && is_text(g) && g.figure < 0 && g.lines.lines >= 2)
            pitches.insert(pitches.end(), size_t(g.lines.lines), g.lines.height + g.lines.gap);
    if (pitches.empty()) return 0;
    std::nth_element(pitches.begin(), pitches.begin() + std::ptrdiff_t(pitches.size() / 2), pitches.end());
    return pitches[pitches.size() / 2];
}

}  // namespace

void grow_text_lines(GroupSet* set, int32_t line) {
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
        const int32_t own = line > 0 ? std::min(g.lines.height, kTallLinePercent * line / 100) : g.lines.height;
        const int32_t space = kWordSpacePercent * own / 100;
        const int32_t top = g.lines.first_top;
        const int32_t bottom = g.lines.last_bottom;
        const int32_t right = set->ink().reach(top, bottom, g.box.right + 1, 1, right_limit, space);
        const int32_t left = set->ink().reach(top, bottom, g.box.left - 1, -1, left_limit, space);
        const bool wider = right != g.box.right || left != g.box.left;
        g.box.right = std::max(g.box.right, right);
        g.box.left = std::min(g.box.left, left);
        // A number or bullet set off by more than a word space before the first line.
        const int32_t first_bottom = std::min(bottom, top + g.lines.height - 1);
        const int32_t label = label_start(set->ink(), g, top, first_bottom, left_limit, std::max(line, g.lines.height),
                                          space, blank_left_of(bottom, first_bottom, left, left_limit, space));
        if (!wider && label == g.box.left) continue;
        g.box.left = label;
        set->measure(i);
    }
}

void extend_text_columns(GroupSet* set, int32_t body_line) {
    std::vector<RegionGroup>& groups = set->groups();
    const InkRows& ink = set->ink();
    const int32_t pitch = page_line_pitch(*set);
    for (size_t i = 0; i < groups.size(); ++i) {
        RegionGroup& g = groups[i];
        if (!g.alive || !is_text(g) || g.figure >= 0 || g.lines.lines == 0) continue;
        // Lengthen up to, not into, any other group over the same columns.
        int32_t top_limit = 0;
        int32_t bottom_limit = ink.height() - 1;
        for (size_t k = 0; k < groups.size(); ++k) {
            const RegionGroup& other = groups[k];
            if (k == i || !other.alive || overlap_x(other.box, g.box) <= 0) continue;
            // A group that overlaps this one (neighbouring blocks' rectangles may) and reaches
            // lower (higher) stops it at its own edge: the lines it holds are its own.  A figure
            // keeps a margin for its labels (the numbers along an axis).
            const int32_t margin = is_text(other) ? 0 : set->dpi() / kFigureMarginPerInch;
            if (other.box.bottom > g.box.bottom && other.box.top > g.box.top)
                bottom_limit = std::min(bottom_limit, std::max(other.box.top - 1 - margin, g.box.bottom));
            if (other.box.top < g.box.top && other.box.bottom < g.box.bottom)
                top_limit = std::max(top_limit, std::min(other.box.bottom + 1 + margin, g.box.top));
        }
        const int32_t line = g.lines.height;
        // A single line shows no spacing of its own: it is taken as set at the page's pitch, or
        // spaced as a body line, or as its own height when taller (capitals or small type measure
        // lower than the body lines).
        const int32_t own_gap = g.lines.lines >= 2 ? g.lines.gap
                                                   : std::max(kDefaultGapPercent * std::max(line, body_line) / 100,
                                                              pitch - line);
        const int32_t gap = own_gap + kLooseGapPercent * line / 100;
        bool grown = false;
        for (const int32_t step : {1, -1}) {
            int32_t edge = step > 0 ? g.lines.last_bottom : g.lines.first_top;
            const int32_t limit = step > 0 ? bottom_limit : top_limit;
            int32_t first = 0;
            int32_t last = 0;
            while (next_line(ink, edge, step, limit, g.box.left, g.box.right, gap, &first, &last)) {
                // Rows that hold only a thin stroke (the stem of an ascender in a short word, the dot
                // of an i, the curves of a digit) end a run early.  A run takes in the runs after it
                // while it or the next is too low for a line, each lies within a fragment's gap of
                // the last, the blank rows before the first within the gap, and the whole stays no
                // taller than a line.
                int32_t more_first = 0;
                int32_t more_last = 0;
                int32_t blank = std::abs(first - edge) - 1;
                auto low = [&](int32_t a, int32_t b) { return (std::abs(b - a) + 1) * 100 < kLowestLinePercent * line; };
                while (next_line(ink, last, step, limit, g.box.left, g.box.right,
                                 std::min(gap - blank, kFragmentGapPercent * line / 100), &more_first, &more_last) &&
                       (low(first, last) || low(more_first, more_last)) &&
                       (std::abs(more_last - first) + 1) * 100 <= kTallestLinePercent * line) {
                    blank += std::abs(more_first - last) - 1;
                    last = more_last;
                }
                const int32_t h = std::abs(last - first) + 1;
                if (h * 100 < kLowestLinePercent * line || h * 100 > kTallestLinePercent * line) break;
                edge = last;
                grown = true;
            }
            if (step > 0) g.box.bottom = std::max(g.box.bottom, edge);
            else g.box.top = std::min(g.box.top, edge);
        }
        if (grown) set->measure(i);
    }
}

}  // namespace blockseg::host
