// column_rules.cpp - the column joins' rules: alignment, a clear gap, one pitch apart, one type size.
#include "regions/column_rules.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "regions/line_measures.h"

namespace blockseg::host {

namespace {

// Shares of a line height (percent) unless said otherwise.
constexpr int32_t kSameWidthPercent = 85;     // narrower width, of the wider, for two pieces of one column
constexpr int32_t kFlushPercent = 40;         // edges of lines set flush lie this close (ink of the end letters)
constexpr int32_t kSameBodyPercent = 115;     // lower-case letters of one type size, of each other (the next
                                              // size up is about 20 % larger)
constexpr int32_t kGutterPercent = 150;       // blank columns through two stacked pieces wider than this part
                                              // them (a wide word space does not recur line after line)
constexpr int32_t kPageGapPercent = 70;       // the page's line gap stands for a single line's up to this
constexpr int32_t kJoinRowsPerInch = 150;     // blank rows up to dpi / this lie inside one line
constexpr int32_t kIndentPercent = 200;       // an edge may move by this much (first-line indent, ragged end)
constexpr int32_t kDefaultGapPercent = 35;    // blank between lines when no piece has two lines to measure
constexpr int32_t kLooseGapPercent = 35;      // a gap between two pieces may exceed the lines' own gap by this
constexpr int32_t kTallerLinePercent = 125;   // a line this much taller than its neighbour's is a heading
constexpr int32_t kShorterLinePercent = 45;   // a line this much lower is of other type (a label); a last
                                              // line of small letters only ("users.") is about 55 %
constexpr int32_t kSameHeightPercent = 130;   // two pieces of many lines: their line heights differ at most so
                                              // (the median of two or three lines varies with their letters)
constexpr int32_t kSamePitchPercent = 110;    // or their line pitches (type a size apart differs by 20 %)
constexpr int32_t kRulePercent = 35;          // a run of ink lower than this in a gap is a rule
constexpr int32_t kRuleLengthPercent = 100;   // when a row of it holds this much ink (else specks)
constexpr int32_t kObjectPercent = 170;       // a run of ink taller than this in a gap is no text line
constexpr int32_t kGrazePercent = 30;         // rows two stacked pieces may share, of the lower line height
constexpr int32_t kProbeLines = 2;            // lines of the wider piece read first for columns side by side

// edge_line: the rows of g's first line (`first`) or last line, over g's columns: every row holding
// any ink counts (the thin stem of a descender holds too little for a line of its own).
Rect edge_line(const GroupSet& set, const RegionGroup& g, bool first) {
    const int32_t step = first ? 1 : -1;
    const int32_t start = first ? g.lines.first_top : g.lines.last_bottom;
    const int32_t end = first ? g.lines.last_bottom : g.lines.first_top;
    const int32_t join = std::max(1, set.dpi() / kJoinRowsPerInch);
    int32_t y = start;
    int32_t blank = 0;
    for (int32_t next = start + step; next != end + step && blank <= join; next += step) {
        if (set.ink().any(next, g.box.left, g.box.right)) {
            y = next;
            blank = 0;
        } else {
            ++blank;
        }
    }
    return Rect{g.box.left, std::min(start, y), g.box.right, std::max(start, y)};
}

// same_body: the single line of `single` and the line of `other` next to it have lower-case
// letters of one height (a name set a size larger above an address of the same width does not).
bool same_body(const GroupSet& set, const RegionGroup& single, const RegionGroup& other) {
    const bool single_above = single.box.top < other.box.top;
    const LineMeasures next = measure_lines(set.ink(), edge_line(set, other, single_above), set.dpi());
    const int32_t bs = single.lines.body;
    const int32_t bo = next.body;
    return bs > 0 && bo > 0 && std::max(bs, bo) * 100 <= kSameBodyPercent * std::min(bs, bo);
}

// body_pitch_apart: the single lines a and b stand one body pitch of the page apart and neither is
// taller than the body's lines by more than kTallerLinePercent: lines of the body text whatever
// their letters (a line of code in type of one width beside a line of italics).
bool body_pitch_apart(const PageText& page, const RegionGroup& a, const RegionGroup& b) {
    const int32_t step = std::abs(b.lines.first_top - a.lines.first_top);
    return page.pitch > 0 && page.line > 0 &&
           std::max(line_height(a), line_height(b)) * 100 <= kTallerLinePercent * page.line &&
           std::abs(step - page.pitch) * 100 <= (kSamePitchPercent - 100) * page.pitch;
}

// compatible_type: the lines of a and b are of one type size.  Two pieces of many lines have line
// heights within kSameHeightPercent, or line pitches within kSamePitchPercent (the heights of a
// few lines differ with their parentheses and descenders, their pitch does not).  A single line
// much taller than the lines of the other piece is a heading (kTallerLinePercent; kTwoLinesPercent
// between two single lines, whose heights vary more with the letters they hold, so that two single
// lines are also of one type when the body bands of their letters are within kTwoLinesPercent); a
// single line lower than the other piece's lines may be a line of small letters only ("users."),
// down to kShorterLinePercent.
bool compatible_type(const GroupSet& set, JoinMemo* memo, const PageText& page, size_t ia, size_t ib) {
    const RegionGroup& a = set.groups()[ia];
    const RegionGroup& b = set.groups()[ib];
    const int32_t ha = line_height(a);
    const int32_t hb = line_height(b);
    if (ha <= 0 || hb <= 0) return false;
    if (a.lines.lines >= 2 && b.lines.lines >= 2) {
        if (std::max(ha, hb) * 100 <= kSameHeightPercent * std::min(ha, hb)) return true;
        const int32_t pa = memo->pitch(ia);
        const int32_t pb = memo->pitch(ib);
        return pa > 0 && pb > 0 && std::max(pa, pb) * 100 <= kSamePitchPercent * std::min(pa, pb);
    }
    if (a.lines.lines < 2 && b.lines.lines < 2) {
        if (std::max(ha, hb) * 100 <= kTwoLinesPercent * std::min(ha, hb)) return true;
        // A line of small letters beside one with capitals, parentheses or descenders differs in
        // full height, not in the height of its lower-case letters.
        const int32_t ba = a.lines.body;
        const int32_t bb = b.lines.body;
        if (ba > 0 && bb > 0 && std::max(ba, bb) * 100 <= kTwoLinesPercent * std::min(ba, bb)) return true;
        return body_pitch_apart(page, a, b);
    }
    const RegionGroup& single = a.lines.lines < 2 ? a : b;
    const RegionGroup& other = a.lines.lines < 2 ? b : a;
    const int32_t hs = line_height(single);
    const int32_t ho = line_height(other);
    if (hs * 100 < kShorterLinePercent * ho) return false;
    // Parentheses and descenders may make a line below others as tall as a heading: its small
    // letters tell (a taller line above them may be their heading whatever its letters).
    return hs * 100 <= kTallerLinePercent * ho || (single.box.top > other.box.top && same_body(set, single, other));
}

// Alignment: how b, below a, continues a's column.
enum class Alignment {
    kNone,
    kColumn,  // both about as wide with a common left or right edge (a first line may be indented,
              // a last line ragged), or b a last line no wider than a that starts at a's left edge
    kFlush,   // the narrower lies within the wider's columns and starts exactly at its left edge
              // (the ragged lines of a column set flush left, a table's column) or ends exactly at
              // its right edge (a first line whose start is indented or was left out of every
              // block, lines set flush right, a table's column of figures)
};

Alignment alignment(const RegionGroup& above, const RegionGroup& below, int32_t line) {
    const Rect& a = above.box;
    const Rect& b = below.box;
    if (overlap_x(a, b) * 100 < kColumnOverlapPercent * std::min(width(a), width(b))) return Alignment::kNone;
    const int32_t tolerance = kIndentPercent * line / 100;
    const bool same_left = std::abs(a.left - b.left) <= tolerance;
    const bool same_right = std::abs(a.right - b.right) <= tolerance;
    if (std::min(width(a), width(b)) * 100 >= kSameWidthPercent * std::max(width(a), width(b)))
        return same_left || same_right ? Alignment::kColumn : Alignment::kNone;
    if (below.lines.lines < 2 && width(b) < width(a) && same_left && b.right <= a.right + tolerance)
        return Alignment::kColumn;
    const bool a_narrow = width(a) < width(b);
    const RegionGroup& narrow = a_narrow ? above : below;
    const Rect& n = narrow.box;
    const Rect& w = a_narrow ? b : a;
    const int32_t flush = kFlushPercent * line / 100;
    if (n.left < w.left - flush || n.right > w.right + flush) return Alignment::kNone;
    if (n.left - w.left <= flush) return Alignment::kFlush;
    return w.right - n.right <= flush ? Alignment::kFlush : Alignment::kNone;
}

// clear_gap: the rows between a's last line and b's first line, over the columns both share, hold
// no rule, no object and no blank wider than `allowed`; lines of text the library left out of
// every block may lie there (they belong to the paragraph).
bool clear_gap(const GroupSet& set, const RegionGroup& above, const RegionGroup& below, int32_t line,
               int32_t allowed) {
    const int32_t left = std::max(above.box.left, below.box.left);
    const int32_t right = std::min(above.box.right, below.box.right);
    const int32_t top = above.lines.last_bottom + 1;
    const int32_t bottom = below.lines.first_top - 1;
    if (bottom < top) return true;
    const int32_t rule = kRulePercent * line / 100;
    const int32_t object = kObjectPercent * line / 100;
    const int32_t rule_length = kRuleLengthPercent * line / 100;
    // The rows' counts in one question: the same gap is looked through again for one pitch apart.
    thread_local std::vector<int32_t> counts;
    counts.resize(size_t(bottom - top + 1));  // every entry written by rows_pixels()
    set.ink().rows_pixels(top, bottom, left, right, counts.data());
    int32_t blank = 0;
    int32_t run = 0;
    int32_t fullest = 0;  // inked pixels of the run's fullest row
    for (int32_t y = top; y <= bottom + 1; ++y) {
        const int32_t pixels = y <= bottom ? counts[size_t(y - top)] : 0;
        if (pixels > 0) {
            ++run;
            fullest = std::max(fullest, pixels);
            continue;
        }
        if (run > 0) {
            // A run touching a piece's own line is part of that line (a descender, an accent); a
            // low run of a few pixels is specks, blank to a reader.
            const bool at_edge = y - run == top || y == bottom + 1;
            if (!at_edge && run < rule && fullest < rule_length) {
                blank += run;
            } else {
                if (!at_edge && (run < rule || run > object)) return false;
                if (blank > allowed) return false;
                blank = 0;
            }
            run = 0;
            fullest = 0;
        }
        if (y <= bottom) ++blank;
    }
    return blank <= allowed;
}

// flush_type: groups ia and ib, joined by Alignment::kFlush, are of one type size: a single line
// beside lines by same_body() or by their pitch, two single lines by their heights or
// body_pitch_apart(), two pieces of lines as compatible_type() found.
bool flush_type(const GroupSet& set, JoinMemo* memo, const PageText& page, size_t ia, size_t ib) {
    const RegionGroup& a = set.groups()[ia];
    const RegionGroup& b = set.groups()[ib];
    const bool single_a = a.lines.lines < 2;
    const bool single_b = b.lines.lines < 2;
    if (single_a != single_b) {
        const RegionGroup& single = single_a ? a : b;
        const RegionGroup& other = single_a ? b : a;
        if (same_body(set, single, other)) return true;
        // A line no taller than the other's lines, one of their pitches from the line next to it,
        // is one of them whatever its letters (keys in type of one width beside words in italics).
        const int32_t pitch = memo->pitch(single_a ? ib : ia);
        const int32_t step = single_a ? other.lines.first_top - single.lines.first_top
                                      : single.lines.first_top - edge_line(set, other, false).top;
        return pitch > 0 && line_height(single) <= line_height(other) &&
               std::abs(step - pitch) * 100 <= (kSamePitchPercent - 100) * pitch;
    }
    if (!single_a) return true;
    const int32_t ha = line_height(a);
    const int32_t hb = line_height(b);
    return std::max(ha, hb) * 100 <= kTwoLinesPercent * std::min(ha, hb) || body_pitch_apart(page, a, b);
}

// no_wide_blank: no run of columns of left..right wider than `widest` holds no ink in rows
// top..bottom (any pixel counts), at either end of the range or between inked columns.
bool no_wide_blank(const InkRows& ink, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t widest) {
    if (ink.first_inked_column(top, bottom, left, 1, right) - left > widest) return false;
    if (right - ink.first_inked_column(top, bottom, right, -1, left) > widest) return false;
    int32_t start = 0;
    return ink.widest_blank_columns(left, top, right, bottom, 1, &start) <= widest;
}

// side_by_side: a strip of blank columns wider than kGutterPercent of a line runs, with ink on both
// sides, through the last kGutterLines lines of a and the first of b: the pieces hold columns side
// by side (the cells of a table's rows) that a join would read as one.
bool side_by_side(const GroupSet& set, const RegionGroup& above, const RegionGroup& below, int32_t line) {
    const int32_t top = std::max(above.lines.first_top,
                                 above.lines.last_bottom - kGutterLines * (above.lines.height + above.lines.gap));
    const int32_t bottom = std::min(below.lines.last_bottom,
                                    below.lines.first_top + kGutterLines * (below.lines.height + below.lines.gap));
    const int32_t left = std::min(above.box.left, below.box.left);
    const int32_t right = std::max(above.box.right, below.box.right);
    // A blank run through every row of the band is blank through any of its rows: a few full
    // lines of the wider piece with no wide blank anywhere across the band's columns (between
    // their words or at either end) settle it without the whole band being read.
    const int32_t widest = kGutterPercent * line / 100;
    const RegionGroup& wide = width(above.box) >= width(below.box) ? above : below;
    const int32_t pitch = wide.lines.height + wide.lines.gap;
    if (wide.lines.lines > kProbeLines && pitch > 0) {
        // The probe skips the wider piece's line next to the other (a paragraph's ragged last
        // line, an indented first one).
        const int32_t probe_top = &wide == &above ? std::max(top, wide.lines.last_bottom - (kProbeLines + 1) * pitch)
                                                  : wide.lines.first_top + pitch;
        const int32_t probe_bottom = std::min(bottom, probe_top + kProbeLines * pitch - 1);
        if (probe_top >= top && probe_bottom >= probe_top && no_wide_blank(set.ink(), left, probe_top, right, probe_bottom, widest))
            return false;
    }
    int32_t start = 0;
    const int32_t blank = set.ink().widest_blank_columns(left, top, right, bottom, 1, &start);
    return blank * 100 > kGutterPercent * line;
}

// nothing_between: no other live group covers the space between rectangles a and b (a above b)
// over their shared columns (the groups memo tracks).
bool nothing_between(const JoinMemo& memo, const Rect& a, const Rect& b) {
    const Rect strip{std::max(a.left, b.left), a.bottom + 1, std::min(a.right, b.right), b.top - 1};
    return strip.bottom < strip.top || !memo.covered(strip);
}

// one_pitch_apart: b's first line starts one line pitch below the top of a's last line (a's own
// pitch; the page's body pitch when both are single lines of body height, body_pitch_apart()), and
// the rows between hold no rule or object: the blank between two lines varies with their
// descenders, capitals and brackets, their pitch does not.  (A single line one pitch above a
// paragraph may be its heading: such a line's blank is measured as before.)
bool one_pitch_apart(const GroupSet& set, JoinMemo* memo, const PageText& page, size_t ia, size_t ib, int32_t line) {
    const RegionGroup& a = set.groups()[ia];
    const RegionGroup& b = set.groups()[ib];
    if (a.lines.lines < 2 && b.lines.lines < 2)
        return body_pitch_apart(page, a, b) && clear_gap(set, a, b, line, page.pitch);
    const int32_t pitch = a.lines.lines >= 2 ? memo->pitch(ia) : 0;
    if (pitch <= 0) return false;
    const int32_t step = b.lines.first_top - edge_line(set, a, false).top;
    return std::abs(step - pitch) * 100 <= (kSamePitchPercent - 100) * pitch && clear_gap(set, a, b, line, pitch);
}

// pair_rules: the rules of same_column() after nothing_between(), in order: one type size, a clear
// gap or one pitch apart, and for pieces set flush their letters, no columns side by side.
// They depend only on the two groups' rectangles and lines, and on the page's measures only where
// both are single lines.
bool pair_rules(const GroupSet& set, JoinMemo* memo, const PageText& page, size_t ia, size_t ib, Alignment how,
                int32_t line, int32_t allowed) {
    const RegionGroup& a = set.groups()[ia];
    const RegionGroup& b = set.groups()[ib];
    // Every rule must hold and none changes what another finds: the type sizes, told mostly by
    // the lines already measured, are compared before the gap's rows are read.
    if (!compatible_type(set, memo, page, ia, ib)) return false;
    if (b.lines.first_top - a.lines.last_bottom - 1 > 0 && !clear_gap(set, a, b, line, allowed) &&
        !one_pitch_apart(set, memo, page, ia, ib, line))
        return false;
    // A single line beside lines of another width is compared by its letters, two single lines of
    // different widths by their whole height (a lone capital heading an index has no body band).
    if (how == Alignment::kFlush && !flush_type(set, memo, page, ia, ib)) return false;
    return !memo->side_by_side(ia, ib, [&] { return side_by_side(set, a, b, line); });
}

bool same_lines(const LineMeasures& x, const LineMeasures& y) {
    return x.lines == y.lines && x.height == y.height && x.gap == y.gap && x.tallest == y.tallest &&
           x.body == y.body && x.first_top == y.first_top && x.last_bottom == y.last_bottom;
}

bool same_page(const PageText& x, const PageText& y) {
    return x.line == y.line && x.gap == y.gap && x.pitch == y.pitch;
}

}  // namespace

bool JoinMemo::known_rules(size_t ia, size_t ib, const PageText& page, bool* value) const {
    const auto found = rules_.find(uint64_t(ia) << 32 | uint64_t(ib));
    if (found == rules_.end()) return false;
    const Rules& r = found->second;
    const RegionGroup& a = set_.groups()[ia];
    const RegionGroup& b = set_.groups()[ib];
    if (!(r.a == a.box) || !(r.b == b.box) || !same_lines(r.la, a.lines) || !same_lines(r.lb, b.lines)) return false;
    // The page's measures stand in only for two single lines (their gap, their pitch).
    if (a.lines.lines < 2 && b.lines.lines < 2 && !same_page(r.page, page)) return false;
    *value = r.value;
    return true;
}

void JoinMemo::track_boxes() {
    boxes_.clear();
    for (const RegionGroup& g : set_.groups()) boxes_.push_back(g.alive ? g.box : kTaken);
    bands_.resize(size_t(std::max(1, (set_.ink().height() + kBandRows - 1) / kBandRows)));
    for (std::vector<uint32_t>& band : bands_) band.clear();
    for (size_t g = 0; g < boxes_.size(); ++g) index(g);
}

void JoinMemo::joined(size_t into, size_t from) {
    boxes_[into] = set_.groups()[into].box;
    boxes_[from] = kTaken;
    // The grown rectangle is listed again under its bands; a group listed twice is looked at twice.
    index(into);
}

void JoinMemo::index(size_t g) {
    const Rect& box = boxes_[g];
    if (box.bottom < box.top) return;
    const int32_t last = int32_t(bands_.size()) - 1;
    const int32_t from = std::clamp(box.top / kBandRows, 0, last);
    const int32_t to = std::clamp(box.bottom / kBandRows, 0, last);
    for (int32_t k = from; k <= to; ++k) bands_[size_t(k)].push_back(uint32_t(g));
}

bool JoinMemo::covered(const Rect& strip) const {
    const int32_t last = int32_t(bands_.size()) - 1;
    const int32_t from = std::clamp(strip.top / kBandRows, 0, last);
    const int32_t to = std::clamp(strip.bottom / kBandRows, 0, last);
    for (int32_t k = from; k <= to; ++k)
        for (const uint32_t g : bands_[size_t(k)]) {
            const Rect& r = boxes_[g];
            if (r.left <= strip.right && r.right >= strip.left && r.top <= strip.bottom && r.bottom >= strip.top)
                return true;
        }
    return false;
}

void JoinMemo::remember_rules(size_t ia, size_t ib, const PageText& page, bool value) {
    const RegionGroup& a = set_.groups()[ia];
    const RegionGroup& b = set_.groups()[ib];
    rules_[uint64_t(ia) << 32 | uint64_t(ib)] = Rules{a.box, b.box, a.lines, b.lines, page, value};
}

// same_column: b lies below a and continues it (see the header); the quickest rules first.  The
// rules after nothing_between() are asked once for each state of the two groups and the page: a
// pair found apart in one sweep of column joins is apart in the next unless one of them changed.
bool same_column(const GroupSet& set, JoinMemo* memo, const PageText& page, size_t ia, size_t ib) {
    const RegionGroup& a = set.groups()[ia];
    const RegionGroup& b = set.groups()[ib];
    // Stacked: b starts below a's top and shares at most a sliver of rows with it (the library's
    // rectangles of two lines may graze).
    if (b.box.top <= a.box.top || overlap_y(a.box, b.box) * 100 > kGrazePercent * std::min(line_height(a), line_height(b)))
        return false;
    const RegionGroup& measured = a.lines.lines >= b.lines.lines ? a : b;
    const int32_t line = line_height(measured);
    const Alignment how = alignment(a, b, line);
    if (how == Alignment::kNone) return false;
    // Two single lines: their blank may be the page's (a line of small letters leaves more).
    const int32_t own_gap = measured.lines.lines >= 2
                                ? measured.lines.gap
                                : std::max(kDefaultGapPercent * line / 100, std::min(page.gap, kPageGapPercent * line / 100));
    const int32_t allowed = own_gap + kLooseGapPercent * line / 100;
    bool known = false;
    const bool remembered = memo->known_rules(ia, ib, page, &known);
    if (remembered && !known) return false;
    // All rules must hold; another group between the two is the quickest to find.
    if (!nothing_between(*memo, set.groups()[ia].box, set.groups()[ib].box)) return false;
    if (remembered) return known;
    const bool holds = pair_rules(set, memo, page, ia, ib, how, line, allowed);
    memo->remember_rules(ia, ib, page, holds);
    return holds;
}

}  // namespace blockseg::host
