// grow_lines.cpp - widening text groups to the ends of their lines.
#include "regions/grow_lines.h"

#include <algorithm>
#include <climits>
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

// Edges: the edges of the rectangles of a set's groups, one array an edge (a group not alive has an
// empty rectangle, which overlaps none), so that a group's neighbours are looked for in a loop the
// compiler can run several groups at a time; kept up to date by the caller as a group changes.
struct Edges {
    static constexpr int32_t kFar = INT32_MAX / 4;  // pixels: an empty rectangle's edges lie this far out

    explicit Edges(const GroupSet& set) {
        const std::vector<RegionGroup>& groups = set.groups();
        for (size_t k = 0; k < groups.size(); ++k) {
            const Rect box = groups[k].alive ? groups[k].box : Rect{kFar, kFar, -kFar, -kFar};
            left.push_back(box.left);
            top.push_back(box.top);
            right.push_back(box.right);
            bottom.push_back(box.bottom);
            margin.push_back(is_text(groups[k]) ? 0 : set.dpi() / kFigureMarginPerInch);
        }
    }
    void update(size_t k, const Rect& box) {
        left[k] = box.left;
        top[k] = box.top;
        right[k] = box.right;
        bottom[k] = box.bottom;
    }

    std::vector<int32_t> left, top, right, bottom;
    std::vector<int32_t> margin;  // pixels a figure keeps free below and above it for its labels
};

// Limits: the nearest edges of the groups around a group that stop it, on its two sides.
struct Limits {
    int32_t low = 0;   // the first column (row) it may take, left of (above) it
    int32_t high = 0;  // the last, right of (below) it
};

// beside_limits_body, over_limits_body: the loops of beside_limits() and over_limits(), without
// branches so that they run several groups at a time.
[[gnu::always_inline]] inline Limits beside_limits_body(const Edges& edges, size_t i, const Rect& own,
                                                        int32_t page_right) {
    const int32_t n = int32_t(edges.left.size());
    const int32_t self = int32_t(i);
    const int32_t* left = edges.left.data();
    const int32_t* top = edges.top.data();
    const int32_t* right = edges.right.data();
    const int32_t* bottom = edges.bottom.data();
    int32_t low = 0;
    int32_t high = page_right;
    for (int32_t k = 0; k < n; ++k) {
        const bool beside = (k != self) & (std::min(bottom[k], own.bottom) >= std::max(top[k], own.top));
        high = std::min(high, (beside & (left[k] > own.right)) ? left[k] - 1 : page_right);
        low = std::max(low, (beside & (right[k] < own.left)) ? right[k] + 1 : 0);
    }
    return Limits{low, high};
}

[[gnu::always_inline]] inline Limits over_limits_body(const Edges& edges, size_t i, const Rect& own,
                                                      int32_t page_bottom) {
    const int32_t n = int32_t(edges.left.size());
    const int32_t self = int32_t(i);
    const int32_t* left = edges.left.data();
    const int32_t* top = edges.top.data();
    const int32_t* right = edges.right.data();
    const int32_t* bottom = edges.bottom.data();
    const int32_t* margin = edges.margin.data();
    int32_t low = 0;
    int32_t high = page_bottom;
    for (int32_t k = 0; k < n; ++k) {
        const bool over = (k != self) & (std::min(right[k], own.right) >= std::max(left[k], own.left));
        const bool below = over & (bottom[k] > own.bottom) & (top[k] > own.top);
        const bool above = over & (top[k] < own.top) & (bottom[k] < own.bottom);
        high = std::min(high, below ? std::max(top[k] - 1 - margin[k], own.bottom) : page_bottom);
        low = std::max(low, above ? std::min(bottom[k] + 1 + margin[k], own.top) : 0);
    }
    return Limits{low, high};
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// The same, built for processors with AVX2 (eight groups at a time), chosen at run time.
__attribute__((target("avx2"))) Limits beside_limits_avx2(const Edges& edges, size_t i, const Rect& own,
                                                          int32_t page_right) {
    return beside_limits_body(edges, i, own, page_right);
}
__attribute__((target("avx2"))) Limits over_limits_avx2(const Edges& edges, size_t i, const Rect& own,
                                                        int32_t page_bottom) {
    return over_limits_body(edges, i, own, page_bottom);
}
// has_avx2: the processor runs AVX2 instructions (asked once).
bool has_avx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

// beside_limits: for group i of `edges`, rectangle `own`: the columns it may widen over, up to, not
// into, the other groups that share rows with it (left: from 0, right: up to `page_right`).
Limits beside_limits(const Edges& edges, size_t i, const Rect& own, int32_t page_right) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    if (has_avx2()) return beside_limits_avx2(edges, i, own, page_right);
#endif
    return beside_limits_body(edges, i, own, page_right);
}

// over_limits: for group i of `edges`, rectangle `own`: the rows it may lengthen over, up to, not
// into, the other groups over the same columns that reach lower (higher) than it, less a figure's
// margin for its labels (top: from 0, bottom: up to `page_bottom`).
Limits over_limits(const Edges& edges, size_t i, const Rect& own, int32_t page_bottom) {
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
    if (has_avx2()) return over_limits_avx2(edges, i, own, page_bottom);
#endif
    return over_limits_body(edges, i, own, page_bottom);
}

// next_line: the first and last row of the next line of ink after row `from` (exclusive), walking by
// `step` (+1 down, -1 up) over columns left..right, no farther than `limit`; false when the blank
// before it is wider than `gap` rows or no line starts before the limit.
bool next_line(const InkRows& ink, int32_t from, int32_t step, int32_t limit, int32_t left, int32_t right,
               int32_t gap, int32_t* first, int32_t* last) {
    int32_t y = from + step;
    // Rows looked at before the blank is too wide or the limit is passed: when all of them together
    // hold fewer inked pixels than a row of a line needs, none is one (one count of the band
    // instead of one a row).
    const int32_t reach_row = step > 0 ? std::min(limit, y + std::max(gap, 0)) : std::max(limit, y - std::max(gap, 0));
    if (ink.count(left, std::min(y, reach_row), right, std::max(y, reach_row)) < ink.mark_rows()) return false;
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
    // Most often the window holds no pixel at all, which one count of it tells.
    if (window > counted || ink.count(window, top, counted, bottom) == 0 ||
        !ink.inked_columns(window, top, counted, bottom, &first, &right))
        return g.box.left;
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
    Edges edges(*set);
    for (size_t i = 0; i < groups.size(); ++i) {
        RegionGroup& g = groups[i];
        if (!g.alive || !is_text(g) || g.figure >= 0 || g.lines.lines == 0) continue;
        // Widen up to, not into, any other group beside this one.
        const Limits beside = beside_limits(edges, i, g.box, page_right);
        const int32_t left_limit = beside.low;
        const int32_t right_limit = beside.high;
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
        edges.update(i, g.box);
        set->measure(i);
    }
}

void extend_text_columns(GroupSet* set, int32_t body_line) {
    std::vector<RegionGroup>& groups = set->groups();
    const InkRows& ink = set->ink();
    const int32_t pitch = page_line_pitch(*set);
    const int32_t page_bottom = ink.height() - 1;
    Edges edges(*set);
    for (size_t i = 0; i < groups.size(); ++i) {
        RegionGroup& g = groups[i];
        if (!g.alive || !is_text(g) || g.figure >= 0 || g.lines.lines == 0) continue;
        // Lengthen up to, not into, any other group over the same columns.  A group that overlaps
        // this one (neighbouring blocks' rectangles may) and reaches lower (higher) stops it at its
        // own edge: the lines it holds are its own.  A figure keeps a margin for its labels (the
        // numbers along an axis).
        const Limits over = over_limits(edges, i, g.box, page_bottom);
        const int32_t top_limit = over.low;
        const int32_t bottom_limit = over.high;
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
        edges.update(i, g.box);
        if (grown) set->measure(i);
    }
}

}  // namespace blockseg::host
