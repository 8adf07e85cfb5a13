// join_text.cpp - the three joins of text groups: overlap, one line, one column.
#include "regions/join_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

#include "regions/line_pitch.h"

namespace blockseg::host {

namespace {

// Shares of a line height (percent) unless said otherwise.
constexpr int32_t kSameLinePercent = 50;      // rows two pieces must share, of the lower piece's height
constexpr int32_t kWordSpacePercent = 150;    // widest blank between two pieces of one line
constexpr int32_t kLinePieceLines = 2;        // a piece of a line cut from its neighbour has at most this many lines
constexpr int32_t kColumnOverlapPercent = 50; // columns two stacked pieces share, of the narrower width
constexpr int32_t kSameWidthPercent = 85;     // narrower width, of the wider, for two pieces of one column
constexpr int32_t kFlushPercent = 40;         // edges of lines set flush lie this close (ink of the end letters)
constexpr int32_t kSameBodyPercent = 115;     // lower-case letters of one type size, of each other (the next
                                              // size up is about 20 % larger)
constexpr int32_t kGutterPercent = 150;       // blank columns through two stacked pieces wider than this part
                                              // them (a wide word space does not recur line after line)
constexpr int32_t kGutterLines = 5;           // lines of each piece next to the other looked through for it
constexpr int32_t kStretchPitchPercent = 160; // a line's pitch at most, of its height, for the lines looked
                                              // through below a stretched space
constexpr int32_t kLabelLines = 3;           // a label before a stretched space is at most this many line
                                              // heights wide (a section number, a short word)
constexpr int32_t kRuleRowPercent = 95;      // a row inked over this share of a line's width is a rule
constexpr int32_t kPitchLines = 3;            // the page's pitch is measured on pieces of this many lines
constexpr int32_t kPageGapPercent = 70;       // the page's line gap stands for a single line's up to this
constexpr int32_t kJoinRowsPerInch = 150;     // blank rows up to dpi / this lie inside one line
constexpr int32_t kIndentPercent = 200;       // an edge may move by this much (first-line indent, ragged end)
constexpr int32_t kDefaultGapPercent = 35;    // blank between lines when no piece has two lines to measure
constexpr int32_t kLooseGapPercent = 35;      // a gap between two pieces may exceed the lines' own gap by this
constexpr int32_t kTallerLinePercent = 125;   // a line this much taller than its neighbour's is a heading
constexpr int32_t kTwoLinesPercent = 130;     // the same between two single lines
constexpr int32_t kShorterLinePercent = 45;   // a line this much lower is of other type (a label); a last
                                              // line of small letters only ("users.") is about 55 %
constexpr int32_t kSameHeightPercent = 130;   // two pieces of many lines: their line heights differ at most so
                                              // (the median of two or three lines varies with their letters)
constexpr int32_t kSamePitchPercent = 110;    // or their line pitches (type a size apart differs by 20 %)
constexpr int32_t kRulePercent = 35;          // a run of ink lower than this in a gap is a rule
constexpr int32_t kRuleLengthPercent = 100;   // when a row of it holds this much ink (else specks)
constexpr int32_t kObjectPercent = 170;       // a run of ink taller than this in a gap is no text line
constexpr int32_t kGrazePercent = 30;         // rows two stacked pieces may share, of the lower line height
constexpr int32_t kNestedPercent = 50;        // share of the smaller rectangle inside the other to join them
constexpr size_t kNearestBelow = 4;           // groups below one group tried as its continuation

bool may_join(const RegionGroup& a, const RegionGroup& b) {
    return a.alive && b.alive && is_text(a) && is_text(b) && a.figure == b.figure;
}

int32_t line_height(const RegionGroup& g) { return g.lines.lines > 0 ? g.lines.height : height(g.box); }

// overlapping: one rectangle lies largely inside the other (a word inside its line, pieces of one
// paragraph); rectangles of tilted lines that merely graze each other across a gutter do not count.
bool overlapping(const RegionGroup& a, const RegionGroup& b) {
    return intersection_area(a.box, b.box) * 100 >= kNestedPercent * std::min(area(a.box), area(b.box));
}

// same_line: a and b stand side by side on the same rows with at most a word space between them.
// The groups were widened over the ink that continues their lines (grow_text_lines), so whatever
// lies between two groups farther apart is blank page or another group.
bool same_line(const RegionGroup& a, const RegionGroup& b) {
    // Two pieces of many lines side by side are columns (or columns of a table), not one line.
    if (a.lines.lines > kLinePieceLines && b.lines.lines > kLinePieceLines) return false;
    const int32_t shared = overlap_y(a.box, b.box);
    if (shared * 100 < kSameLinePercent * std::min(height(a.box), height(b.box))) return false;
    const int32_t word_space = kWordSpacePercent * std::min(line_height(a), line_height(b)) / 100;
    const int32_t distance = -overlap_x(a.box, b.box);
    return distance >= 0 && distance <= word_space;
}

// Memo: what the column joins measure of a group or a pair of groups, kept while their rectangles
// stay the same (the same pairs are compared round after round): each group's line pitch, and for
// each pair looked through whether columns stand side by side in it.
class Memo {
public:
    explicit Memo(const GroupSet& set) : set_(set), pitches_(set.groups().size()) {}

    int32_t pitch(size_t i) {
        Pitch& p = pitches_[i];
        const Rect& box = set_.groups()[i].box;
        if (!p.known || !(p.box == box)) p = Pitch{box, line_pitch(set_.ink(), box, set_.dpi()), true};
        return p.value;
    }

    // side_by_side: the answer of `measure` for groups ia and ib, measured again when either
    // rectangle has changed.
    template <typename Measure>
    bool side_by_side(size_t ia, size_t ib, Measure measure) {
        const Rect& a = set_.groups()[ia].box;
        const Rect& b = set_.groups()[ib].box;
        Pair& p = pairs_[{ia, ib}];
        if (!p.known || !(p.a == a) || !(p.b == b)) p = Pair{a, b, measure(), true};
        return p.value;
    }

private:
    struct Pitch {
        Rect box;
        int32_t value = 0;
        bool known = false;
    };
    struct Pair {
        Rect a, b;
        bool value = false;
        bool known = false;
    };
    const GroupSet& set_;
    std::vector<Pitch> pitches_;
    std::map<std::pair<size_t, size_t>, Pair> pairs_;
};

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

// PageText: measures of the page's body text, taken again before each sweep of column joins.
struct PageText {
    int32_t line = 0;   // median height of a line (0: unknown)
    int32_t gap = 0;    // median blank between two lines (0: unknown)
    int32_t pitch = 0;  // median line pitch of pieces of kPitchLines lines or more (0: unknown)
};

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
bool compatible_type(const GroupSet& set, Memo* memo, const PageText& page, size_t ia, size_t ib) {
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
    int32_t blank = 0;
    int32_t run = 0;
    int32_t fullest = 0;  // inked pixels of the run's fullest row
    for (int32_t y = top; y <= bottom + 1; ++y) {
        const int32_t pixels = y <= bottom ? set.ink().row_pixels(y, left, right) : 0;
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
bool flush_type(const GroupSet& set, Memo* memo, const PageText& page, size_t ia, size_t ib) {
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
    int32_t start = 0;
    const int32_t blank = set.ink().widest_blank_columns(left, top, right, bottom, 1, &start);
    return blank * 100 > kGutterPercent * line;
}

// nothing_between: no other live group covers the space between a and b over their shared columns.
bool nothing_between(const GroupSet& set, size_t ia, size_t ib) {
    const Rect& a = set.groups()[ia].box;
    const Rect& b = set.groups()[ib].box;
    const Rect strip{std::max(a.left, b.left), a.bottom + 1, std::min(a.right, b.right), b.top - 1};
    if (strip.bottom < strip.top) return true;
    for (size_t k = 0; k < set.groups().size(); ++k) {
        const RegionGroup& g = set.groups()[k];
        if (k == ia || k == ib || !g.alive) continue;
        if (intersection_area(g.box, strip) > 0) return false;
    }
    return true;
}

// one_pitch_apart: b's first line starts one line pitch below the top of a's last line (a's own
// pitch; the page's body pitch when both are single lines of body height, body_pitch_apart()), and
// the rows between hold no rule or object: the blank between two lines varies with their
// descenders, capitals and brackets, their pitch does not.  (A single line one pitch above a
// paragraph may be its heading: such a line's blank is measured as before.)
bool one_pitch_apart(const GroupSet& set, Memo* memo, const PageText& page, size_t ia, size_t ib, int32_t line) {
    const RegionGroup& a = set.groups()[ia];
    const RegionGroup& b = set.groups()[ib];
    if (a.lines.lines < 2 && b.lines.lines < 2)
        return body_pitch_apart(page, a, b) && clear_gap(set, a, b, line, page.pitch);
    const int32_t pitch = a.lines.lines >= 2 ? memo->pitch(ia) : 0;
    if (pitch <= 0) return false;
    const int32_t step = b.lines.first_top - edge_line(set, a, false).top;
    return std::abs(step - pitch) * 100 <= (kSamePitchPercent - 100) * pitch && clear_gap(set, a, b, line, pitch);
}

// same_column: b lies below a and continues it: the rules of the header, in order.
bool same_column(const GroupSet& set, Memo* memo, const PageText& page, size_t ia, size_t ib) {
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
    // All rules must hold; another group between the two is the quickest to find.
    if (!nothing_between(set, ia, ib)) return false;
    if (b.lines.first_top - a.lines.last_bottom - 1 > 0 && !clear_gap(set, a, b, line, allowed) &&
        !one_pitch_apart(set, memo, page, ia, ib, line))
        return false;
    if (!compatible_type(set, memo, page, ia, ib)) return false;
    // A single line beside lines of another width is compared by its letters, two single lines of
    // different widths by their whole height (a lone capital heading an index has no body band).
    if (how == Alignment::kFlush && !flush_type(set, memo, page, ia, ib)) return false;
    return !memo->side_by_side(ia, ib, [&] { return side_by_side(set, a, b, line); });
}

// join_pass: joins every pair of groups that overlap (kOverlap) or stand on one line (kLine), in
// one sweep; true when any was joined.
enum class Join { kOverlap, kLine };

// Sweeps: what the sweeps over one page's groups keep between them.  Whether two groups overlap or
// stand on one line depends on those two groups alone, so a sweep passes over the pairs that the
// last sweep of its rule that joined nothing found apart, unless one of the two changed since.
class Sweeps {
public:
    explicit Sweeps(size_t groups) : changed_(groups, 1) {}

    // touch: group g took other members or was measured again (or was taken into another).
    void touch(size_t g) { changed_[g] = ++clock_; }
    // known_apart: the last sweep of `rule` that joined nothing found i and j apart, and neither
    // changed since.
    bool known_apart(Join rule, size_t i, size_t j) const {
        const uint64_t apart = apart_[size_t(rule)];
        return changed_[i] <= apart && changed_[j] <= apart;
    }
    // joined_nothing: a sweep of `rule` ended without a join.
    void joined_nothing(Join rule) { apart_[size_t(rule)] = clock_; }

private:
    std::vector<uint64_t> changed_;  // per group: the clock at its last change
    uint64_t clock_ = 1;
    uint64_t apart_[2] = {0, 0};     // per rule: the clock at its last sweep without a join (0: none)
};

// text_groups: the indices of the live text groups, in order.
std::vector<size_t> text_groups(const std::vector<RegionGroup>& groups) {
    std::vector<size_t> out;
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].alive && is_text(groups[i])) out.push_back(i);
    return out;
}

bool join_pass(GroupSet* set, Join rule, Sweeps* sweeps) {
    bool joined = false;
    std::vector<RegionGroup>& groups = set->groups();
    // Only live text groups can join, and a sweep makes no group live or text.
    const std::vector<size_t> text = text_groups(groups);
    for (size_t a = 0; a < text.size(); ++a) {
        const size_t i = text[a];
        if (!groups[i].alive) continue;
        bool grown = false;
        for (size_t b = a + 1; b < text.size(); ++b) {
            const size_t j = text[b];
            if (sweeps->known_apart(rule, i, j) || !may_join(groups[i], groups[j])) continue;
            const bool join = rule == Join::kOverlap ? overlapping(groups[i], groups[j])
                                                     : same_line(groups[i], groups[j]);
            if (!join) continue;
            // The pieces are of one line (or one inside the other): the group is measured once
            // it has taken all of them.
            set->join(i, j, false);
            sweeps->touch(i);
            sweeps->touch(j);
            grown = true;
        }
        if (grown) set->measure(i);
        joined = joined || grown;
    }
    if (!joined) sweeps->joined_nothing(rule);
    return joined;
}

// stretched_space: a and b, single lines of one type side by side on the same rows, farther apart
// than a word space with no group between, the left one no wider than kLabelLines line heights,
// are the pieces of one justified line whose space was stretched (a section number before its
// title, a short word before the rest of a line of a narrow column): the blank between them is no
// gutter, since the lines below them (kGutterLines of them, up to any rule) hold ink in every
// column from a's left to b's right but for word spaces.
bool stretched_space(const GroupSet& set, size_t ia, size_t ib) {
    const RegionGroup& l = set.groups()[ia].box.left < set.groups()[ib].box.left ? set.groups()[ia] : set.groups()[ib];
    const RegionGroup& r = &l == &set.groups()[ia] ? set.groups()[ib] : set.groups()[ia];
    if (l.lines.lines != 1 || r.lines.lines != 1) return false;
    const int32_t shared = overlap_y(l.box, r.box);
    if (shared * 100 < kSameLinePercent * std::min(height(l.box), height(r.box))) return false;
    const int32_t line = std::min(line_height(l), line_height(r));
    const int32_t word_space = kWordSpacePercent * line / 100;
    const int32_t distance = -overlap_x(l.box, r.box);
    if (distance <= word_space || width(l.box) > kLabelLines * line) return false;
    const int32_t hl = line_height(l);
    const int32_t hr = line_height(r);
    if (std::max(hl, hr) * 100 > kTwoLinesPercent * std::min(hl, hr)) return false;
    const Rect strip{l.box.right + 1, std::max(l.box.top, r.box.top), r.box.left - 1, std::min(l.box.bottom, r.box.bottom)};
    for (size_t k = 0; k < set.groups().size(); ++k) {
        const RegionGroup& g = set.groups()[k];
        if (k != ia && k != ib && g.alive && intersection_area(g.box, strip) > 0) return false;
    }
    // The lines below, from the first inked row, up to any rule (a table's rule fills every column).
    const InkRows& ink = set.ink();
    const int32_t span = r.box.right - l.box.left + 1;
    auto rule = [&](int32_t y) { return int64_t(ink.row_pixels(y, l.box.left, r.box.right)) * 100 >= int64_t(kRuleRowPercent) * span; };
    const int32_t limit = std::min(ink.height() - 1, std::max(l.lines.last_bottom, r.lines.last_bottom) + kGutterLines * kStretchPitchPercent * line / 100);
    int32_t top = std::max(l.lines.last_bottom, r.lines.last_bottom) + 1;
    while (top <= limit && (!ink.any(top, l.box.left, r.box.right) || rule(top))) ++top;
    int32_t bottom = top;
    while (bottom < limit && !rule(bottom + 1)) ++bottom;
    if (top > limit) return false;
    int32_t start = 0;
    const int32_t blank = ink.widest_blank_columns(l.box.left, top, r.box.right, bottom, 1, &start);
    int32_t first = 0;
    int32_t last = 0;
    // The lines below reach both ends, and no blank through them is wider than a word space.
    return ink.inked_columns(l.box.left, top, r.box.right, bottom, &first, &last) &&
           first - l.box.left <= word_space && r.box.right - last <= word_space && blank <= word_space;
}

// stretched_pass: joins the pieces of justified lines (stretched_space) in one sweep; true when
// any was joined.  Only pieces of one line are looked at, each against those starting on its rows.
bool stretched_pass(GroupSet* set, Sweeps* sweeps) {
    bool joined = false;
    std::vector<RegionGroup>& groups = set->groups();
    std::vector<size_t> lines;
    for (const size_t i : text_groups(groups))
        if (groups[i].figure < 0 && groups[i].lines.lines == 1) lines.push_back(i);
    // By their top row: the pieces on a piece's rows follow it.
    std::sort(lines.begin(), lines.end(), [&](size_t x, size_t y) { return groups[x].box.top < groups[y].box.top; });
    for (size_t a = 0; a < lines.size(); ++a) {
        const size_t i = lines[a];
        for (size_t b = a + 1; b < lines.size() && groups[i].alive && groups[lines[b]].box.top <= groups[i].box.bottom; ++b) {
            const size_t j = lines[b];
            if (!may_join(groups[i], groups[j])) continue;
            if (!stretched_space(*set, i, j)) continue;
            set->join(i, j);
            sweeps->touch(i);
            sweeps->touch(j);
            joined = true;
        }
    }
    return joined;
}

// column_pass: joins each group to the group that continues its column below it; true when any
// was joined.  Only the few nearest groups below that share its columns can continue it (any
// farther one has a nearer one between), so a page of thousands of marks stays quick.
bool column_pass(GroupSet* set, Sweeps* sweeps, Memo* memo, const PageText& page) {
    bool joined = false;
    std::vector<RegionGroup>& groups = set->groups();
    const std::vector<size_t> text = text_groups(groups);
    // What the search for groups below needs of each text group, side by side in one array and
    // kept up to date as groups join (a join keeps the top of the group that grows).
    struct Slot {
        int32_t left, top, right;
        int32_t figure;
        bool alive;
    };
    std::vector<Slot> slots;
    slots.reserve(text.size());
    for (const size_t j : text) slots.push_back(Slot{groups[j].box.left, groups[j].box.top, groups[j].box.right, groups[j].figure, true});
    std::vector<size_t> below;  // text positions, then group indices
    for (size_t a = 0; a < text.size(); ++a) {
        const size_t i = text[a];
        if (!slots[a].alive) continue;
        below.clear();
        const Slot& s = slots[a];
        for (size_t b = 0; b < text.size(); ++b) {
            const Slot& o = slots[b];
            if (b == a || !o.alive || o.figure != s.figure || o.top <= s.top) continue;
            const int32_t shared = std::min(s.right, o.right) - std::max(s.left, o.left) + 1;
            if (shared * 100 < kColumnOverlapPercent * std::min(s.right - s.left + 1, o.right - o.left + 1)) continue;
            below.push_back(b);
        }
        // Sorted as the group indices were, in the same order, so that ties fall alike.
        for (size_t& b : below) b = text[b];
        std::sort(below.begin(), below.end(), [&](size_t x, size_t y) { return groups[x].box.top < groups[y].box.top; });
        const size_t tries = std::min(below.size(), kNearestBelow);
        for (size_t t = 0; t < tries; ++t) {
            if (!same_column(*set, memo, page, i, below[t])) continue;
            set->join(i, below[t]);
            sweeps->touch(i);
            sweeps->touch(below[t]);
            slots[a] = Slot{groups[i].box.left, groups[i].box.top, groups[i].box.right, groups[i].figure, true};
            slots[size_t(std::lower_bound(text.begin(), text.end(), below[t]) - text.begin())].alive = false;
            joined = true;
            break;
        }
    }
    return joined;
}

// median: the middle value of `values` (the upper of the two middle ones), reordering them; 0 for
// none.
int32_t median(std::vector<int32_t>* values) {
    if (values->empty()) return 0;
    const auto mid = values->begin() + std::ptrdiff_t(values->size() / 2);
    std::nth_element(values->begin(), mid, values->end());
    return *mid;
}

// page_text: the measures of PageText over the live text groups of `set`, each group counted once
// per line (its height), once per gap between two lines (gap and pitch).
PageText page_text(const GroupSet& set, Memo* memo) {
    std::vector<int32_t> gaps;
    std::vector<int32_t> pitches;
    const std::vector<RegionGroup>& groups = set.groups();
    for (size_t i = 0; i < groups.size(); ++i) {
        const RegionGroup& g = groups[i];
        if (!g.alive || !is_text(g) || g.lines.lines < 2) continue;
        gaps.insert(gaps.end(), size_t(g.lines.lines - 1), g.lines.gap);
        const int32_t pitch = g.lines.lines >= kPitchLines ? memo->pitch(i) : 0;
        if (pitch > 0) pitches.insert(pitches.end(), size_t(g.lines.lines - 1), pitch);
    }
    PageText page;
    page.line = page_line_height(set);
    page.gap = median(&gaps);
    page.pitch = median(&pitches);
    return page;
}

}  // namespace

void join_nested_text(GroupSet* set) {
    Sweeps sweeps(set->groups().size());
    while (join_pass(set, Join::kOverlap, &sweeps)) {
    }
}

void join_text(GroupSet* set) {
    // Each join can make another possible (a grown line now reaches its neighbour); the passes
    // repeat until none joins anything, at most once per group.
    const size_t limit = set->groups().size() + 1;
    Sweeps sweeps(set->groups().size());
    Memo memo(*set);
    for (size_t round = 0; round < limit; ++round) {
        bool joined = false;
        while (join_pass(set, Join::kOverlap, &sweeps)) joined = true;
        while (join_pass(set, Join::kLine, &sweeps)) joined = true;
        if (stretched_pass(set, &sweeps)) joined = true;
        if (column_pass(set, &sweeps, &memo, page_text(*set, &memo))) joined = true;
        if (!joined) break;
    }
}

int32_t page_line_height(const GroupSet& set) {
    std::vector<int32_t> heights;
    for (const RegionGroup& g : set.groups())
        if (g.alive && is_text(g) && g.lines.lines >= 2) heights.insert(heights.end(), size_t(g.lines.lines), g.lines.height);
    if (heights.empty())
        for (const RegionGroup& g : set.groups())
            if (g.alive && is_text(g) && g.lines.lines > 0) heights.push_back(g.lines.height);
    if (heights.empty()) return 0;
    std::nth_element(heights.begin(), heights.begin() + std::ptrdiff_t(heights.size() / 2), heights.end());
    return heights[heights.size() / 2];
}

}  // namespace blockseg::host
