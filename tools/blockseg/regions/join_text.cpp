// join_text.cpp - the three joins of text groups: overlap, one line, one column.
#include "regions/join_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "regions/column_rules.h"
#include "regions/gutter_strip.h"

namespace blockseg::host {

namespace {

// Shares of a line height (percent) unless said otherwise.
constexpr int32_t kSameLinePercent = 50;      // rows two pieces must share, of the lower piece's height
constexpr int32_t kWordSpacePercent = 150;    // widest blank between two pieces of one line
constexpr int32_t kLinePieceLines = 2;        // a piece of a line cut from its neighbour has at most this many lines
constexpr int32_t kStretchPitchPercent = 160; // a line's pitch at most, of its height, for the lines looked
                                              // through below a stretched space
constexpr int32_t kLabelLines = 3;           // a label before a stretched space is at most this many line
                                              // heights wide (a section number, a short word)
constexpr int32_t kRuleRowPercent = 95;      // a row inked over this share of a line's width is a rule
constexpr int32_t kPitchLines = 3;            // the page's pitch is measured on pieces of this many lines
constexpr int32_t kNestedPercent = 50;        // share of the smaller rectangle inside the other to join them
constexpr size_t kNearestBelow = 4;           // groups below one group tried as its continuation

bool may_join(const RegionGroup& a, const RegionGroup& b) {
    return a.alive && b.alive && is_text(a) && is_text(b) && a.figure == b.figure;
}


// overlapping: one rectangle lies largely inside the other (a word inside its line, pieces of one
// paragraph); rectangles of tilted lines that merely graze each other across a gutter do not count.
bool overlapping(const RegionGroup& a, const RegionGroup& b) {
    return intersection_area(a.box, b.box) * 100 >= kNestedPercent * std::min(area(a.box), area(b.box));
}

// same_line: a and b stand side by side on the same rows with at most a word space between them.
// The groups were widened over the ink that continues their lines (grow_text_lines), so whatever
// lies between two groups farther apart is blank page or another group.  A blank that stays at the
// same place through the lines above and below is a gutter, however narrow (gutter_strip).
bool same_line(const GroupSet& set, const RegionGroup& a, const RegionGroup& b) {
    // Two pieces of many lines side by side are columns (or columns of a table), not one line.
    if (a.lines.lines > kLinePieceLines && b.lines.lines > kLinePieceLines) return false;
    const int32_t shared = overlap_y(a.box, b.box);
    if (shared * 100 < kSameLinePercent * std::min(height(a.box), height(b.box))) return false;
    const int32_t word_space = kWordSpacePercent * std::min(line_height(a), line_height(b)) / 100;
    const int32_t distance = -overlap_x(a.box, b.box);
    if (distance < 0 || distance > word_space) return false;
    const bool a_left = a.box.left < b.box.left;
    return !gutter_strip(set.ink(), a_left ? a.box : b.box, a_left ? b.box : a.box,
                         std::max(line_height(a), line_height(b)), set.dpi());
}

// join_pass: joins every pair of the groups `text` (text groups in order, those no longer alive
// skipped) that overlap (kOverlap) or stand on one line (kLine), in one sweep; true when any was
// joined.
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
    // changed: group g changed since the last sweep of `rule` that joined nothing (every group
    // before the first such sweep).
    bool changed(Join rule, size_t g) const { return changed_[g] > apart_[size_t(rule)]; }
    // joined_nothing: a sweep of `rule` ended without a join.
    void joined_nothing(Join rule) { apart_[size_t(rule)] = clock_; }

private:
    std::vector<uint64_t> changed_;  // per group: the clock at its last change
    uint64_t clock_ = 1;
    uint64_t apart_[2] = {0, 0};     // per rule: the clock at its last sweep without a join (0: none)
};

// close_enough: rectangles a and b lie close enough for `rule` to join them: overlapping ones
// share rows and columns; pieces of one line share rows and stand apart by no more than `reach`
// columns.  A quick test that every pair the rule joins passes.
bool close_enough(Join rule, const Rect& a, const Rect& b, int32_t reach) {
    if (b.top > a.bottom || b.bottom < a.top) return false;
    const int32_t distance = -overlap_x(a, b);
    return rule == Join::kOverlap ? distance < 0 : distance >= 0 && distance <= reach;
}

// first_sharing_rows: the first position p from `from` on (below n) whose rows tops[p]..bottoms[p]
// share a row with rows top..bottom; n when none does.
size_t first_sharing_rows(const int32_t* tops, const int32_t* bottoms, size_t n, size_t from, int32_t top,
                          int32_t bottom) {
    size_t p = from;
#if defined(__SSE2__)
    // Four positions at a time: each lies wholly below (its top past `bottom`) or wholly above.
    constexpr size_t kLanes = 4;
    const __m128i low = _mm_set1_epi32(bottom);
    const __m128i high = _mm_set1_epi32(top);
    for (; p + kLanes <= n; p += kLanes) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tops + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottoms + p));
        const __m128i apart = _mm_or_si128(_mm_cmpgt_epi32(t, low), _mm_cmpgt_epi32(high, b));
        const int32_t sharing = ~_mm_movemask_ps(_mm_castsi128_ps(apart)) & 0xf;
        if (sharing) return p + size_t(__builtin_ctz(uint32_t(sharing)));
    }
#endif
    for (; p < n; ++p)
        if (tops[p] <= bottom && bottoms[p] >= top) return p;
    return n;
}

// text_groups: the indices of the live text groups, in order.
std::vector<size_t> text_groups(const std::vector<RegionGroup>& groups) {
    std::vector<size_t> out;
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].alive && is_text(groups[i])) out.push_back(i);
    return out;
}

bool join_pass(GroupSet* set, const std::vector<size_t>& text, Join rule, Sweeps* sweeps) {
    bool joined = false;
    std::vector<RegionGroup>& groups = set->groups();
    // Their rectangles by text position, kept up to date as groups grow, for the quick look at
    // whether two lie close enough for the rule to be asked.
    // (Buffers the thread keeps, as the following ones: a page's sweeps are many.)
    thread_local std::vector<Rect> boxes;
    boxes.clear();
    for (const size_t j : text) boxes.push_back(groups[j].box);
    // Their rows as the sweep found them, side by side, for the search of those sharing rows with a
    // group: a group's rectangle changes only while it is the one looked at, after every group
    // before it.
    thread_local std::vector<int32_t> tops;
    thread_local std::vector<int32_t> bottoms;
    tops.clear();
    bottoms.clear();
    for (const Rect& r : boxes) {
        tops.push_back(r.top);
        bottoms.push_back(r.bottom);
    }
    // next_sharing: the first position from b on whose rows the group at position a shares, as it is
    // now; every pair the rules join shares rows (close_enough()).
    auto next_sharing = [&](size_t a, size_t b) {
        return first_sharing_rows(tops.data(), bottoms.data(), text.size(), b, boxes[a].top, boxes[a].bottom);
    };
    // The positions of the groups changed since the rule last found pairs apart: a group that did
    // not change is asked only about these.
    thread_local std::vector<size_t> changed;
    changed.clear();
    for (size_t b = 0; b < text.size(); ++b)
        if (sweeps->changed(rule, text[b])) changed.push_back(b);
    for (size_t a = 0; a < text.size(); ++a) {
        const size_t i = text[a];
        if (!groups[i].alive) continue;
        // Pieces of one line lie at most a word space of i's lines apart (same_line()).
        const int32_t reach = kWordSpacePercent * line_height(groups[i]) / 100;
        bool grown = false;
        // try_join: asks the rule about i and the group at position b, and joins them if it holds.
        auto try_join = [&](size_t b) {
            if (!close_enough(rule, boxes[a], boxes[b], reach)) return;
            const size_t j = text[b];
            if (sweeps->known_apart(rule, i, j) || !may_join(groups[i], groups[j])) return;
            const bool join = rule == Join::kOverlap ? overlapping(groups[i], groups[j])
                                                     : same_line(*set, groups[i], groups[j]);
            if (!join) return;
            // The pieces are of one line (or one inside the other): the group is measured once
            // it has taken all of them.
            set->join(i, j, false);
            sweeps->touch(i);
            sweeps->touch(j);
            boxes[a] = groups[i].box;
            grown = true;
        };
        size_t b = a + 1;
        if (!sweeps->changed(rule, i)) {
            // Only the changed groups after i, until i itself grows: then every group after.
            auto next = std::upper_bound(changed.begin(), changed.end(), a);
            for (; next != changed.end() && !grown; ++next) try_join(*next);
            b = grown ? *(next - 1) + 1 : text.size();
        }
        for (b = next_sharing(a, b); b < text.size(); b = next_sharing(a, b + 1)) try_join(b);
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
    const int32_t limit = std::min(ink.height() - 1, std::max(l.lines.last_bottom, r.lines.last_bottom) + kGutterLines * kStretchPitchPercent * line / 100);
    const int32_t below = std::max(l.lines.last_bottom, r.lines.last_bottom) + 1;
    if (below > limit) return false;
    // The rows' inked pixels from a's and b's foot to the limit, counted in one question.
    thread_local std::vector<int32_t> counts;
    counts.resize(size_t(limit - below + 1));  // every entry written by rows_pixels()
    ink.rows_pixels(below, limit, l.box.left, r.box.right, counts.data());
    auto pixels = [&](int32_t y) { return counts[size_t(y - below)]; };
    auto rule = [&](int32_t y) { return int64_t(pixels(y)) * 100 >= int64_t(kRuleRowPercent) * span; };
    int32_t top = below;
    while (top <= limit && (pixels(top) == 0 || rule(top))) ++top;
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

// stretched_pass: joins the pieces of justified lines (stretched_space) among the groups `text`
// (as join_pass() takes them) in one sweep; true when any was joined.  Only pieces of one line are
// looked at, each against those starting on its rows.
bool stretched_pass(GroupSet* set, const std::vector<size_t>& text, Sweeps* sweeps) {
    bool joined = false;
    std::vector<RegionGroup>& groups = set->groups();
    std::vector<size_t> lines;
    for (const size_t i : text)
        if (groups[i].alive && groups[i].figure < 0 && groups[i].lines.lines == 1) lines.push_back(i);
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

// ColumnSlot: what the search for groups below needs of one text group, side by side in one array
// and kept up to date as groups join (a join keeps the top of the group that grows).
struct ColumnSlot {
    int32_t left, top, right;
    int32_t figure;
    bool alive;
};

// shares_columns: o may continue s's column: alive, in the same figure, below s's top and sharing
// kColumnOverlapPercent of the narrower's columns.
bool shares_columns(const ColumnSlot& s, const ColumnSlot& o) {
    if (!o.alive || o.figure != s.figure || o.top <= s.top) return false;
    const int32_t shared = std::min(s.right, o.right) - std::max(s.left, o.left) + 1;
    return shared * 100 >= kColumnOverlapPercent * std::min(s.right - s.left + 1, o.right - o.left + 1);
}

// ColumnSearch: the nearest groups below a group that share its columns, found by walking the text
// groups in order of their top row from just below the group's top.  The groups a join is tried
// with are the first kNearestBelow of all such groups, listed by text position and sorted by top
// (std::sort): where their tops differ, or where the list is short enough for the sort to keep
// ties in their order, the walk's order (top, then text position) is that order, and the walk
// stops at the first kNearestBelow; otherwise it lists every such group and sorts them so.
class ColumnSearch {
public:
    static constexpr size_t kStableSortItems = 16;  // std::sort keeps ties in order up to this many items

    // ColumnSearch: over `slots` (by text position) of the groups `text` (their indices).
    ColumnSearch(const std::vector<ColumnSlot>& slots, const std::vector<size_t>& text) : slots_(slots), text_(text) {
        by_top_.reserve(slots.size());
        for (size_t p = 0; p < slots.size(); ++p) by_top_.push_back(p);
        std::stable_sort(by_top_.begin(), by_top_.end(), [&](size_t x, size_t y) { return slots[x].top < slots[y].top; });
        tops_.reserve(slots.size());
        for (const size_t p : by_top_) tops_.push_back(slots[p].top);
    }

    // nearest: sets *out to the group indices a join of the group at text position a is tried
    // with, nearest first (at most kNearestBelow), as the sorted list of all candidates orders them.
    void nearest(size_t a, const std::vector<RegionGroup>& groups, std::vector<size_t>* out) {
        out->clear();
        const ColumnSlot& s = slots_[a];
        const size_t from = size_t(std::upper_bound(tops_.begin(), tops_.end(), s.top) - tops_.begin());
        size_t k = from;
        bool tie = false;
        // The first kNearestBelow candidates, and any more of the last one's top.
        for (; k < by_top_.size(); ++k) {
            const size_t b = by_top_[k];
            if (!shares_columns(s, slots_[b])) continue;
            if (out->size() >= kNearestBelow && slots_[b].top != slots_[out->back()].top) break;
            if (!out->empty() && slots_[b].top == slots_[out->back()].top) tie = true;
            out->push_back(b);
        }
        if (tie) {
            // Ties are kept in text order only by a short sort: count the candidates up to that.
            size_t count = out->size();
            for (size_t m = k; m < by_top_.size() && count <= kStableSortItems; ++m)
                if (shares_columns(s, slots_[by_top_[m]])) ++count;
            if (count > kStableSortItems) {
                out->clear();
                for (size_t m = from; m < by_top_.size(); ++m)
                    if (shares_columns(s, slots_[by_top_[m]])) out->push_back(by_top_[m]);
                std::sort(out->begin(), out->end());
                for (size_t& b : *out) b = text_[b];
                std::sort(out->begin(), out->end(), [&](size_t x, size_t y) { return groups[x].box.top < groups[y].box.top; });
                out->resize(std::min(out->size(), kNearestBelow));
                return;
            }
        }
        out->resize(std::min(out->size(), kNearestBelow));
        for (size_t& b : *out) b = text_[b];
    }

private:
    const std::vector<ColumnSlot>& slots_;
    const std::vector<size_t>& text_;
    std::vector<size_t> by_top_;   // text positions by top row (ties by position)
    std::vector<int32_t> tops_;    // their tops, for the search of the first below a row
};

// column_pass: joins each of the groups `text` (as join_pass() takes them) to the group that
// continues its column below it; true when any was joined.  Only the few nearest groups below that share its columns can continue it (any
// farther one has a nearer one between), so a page of thousands of marks stays quick.
bool column_pass(GroupSet* set, const std::vector<size_t>& text, Sweeps* sweeps, JoinMemo* memo, const PageText& page) {
    bool joined = false;
    std::vector<RegionGroup>& groups = set->groups();
    // (Buffers the thread keeps: a page's sweeps are many.)
    thread_local std::vector<ColumnSlot> slots;
    slots.clear();
    for (const size_t j : text)
        slots.push_back(ColumnSlot{groups[j].box.left, groups[j].box.top, groups[j].box.right, groups[j].figure, groups[j].alive});
    ColumnSearch search(slots, text);
    memo->track_boxes();
    thread_local std::vector<size_t> below;  // group indices
    for (size_t a = 0; a < text.size(); ++a) {
        const size_t i = text[a];
        if (!slots[a].alive) continue;
        search.nearest(a, groups, &below);
        for (const size_t j : below) {
            if (!same_column(*set, memo, page, i, j)) continue;
            set->join(i, j);
            memo->joined(i, j);
            sweeps->touch(i);
            sweeps->touch(j);
            slots[a] = ColumnSlot{groups[i].box.left, groups[i].box.top, groups[i].box.right, groups[i].figure, true};
            slots[size_t(std::lower_bound(text.begin(), text.end(), j) - text.begin())].alive = false;
            joined = true;
            break;
        }
    }
    return joined;
}

// Counted: a value counted `times` times, for the medians of measures counted once per line.
struct Counted {
    int32_t value;
    size_t times;
};

// counted_median: the value median() finds among the values each repeated as often as counted
// (the upper of the two middle ones), reordering them; 0 for none.
int32_t counted_median(std::vector<Counted>& values) {
    size_t total = 0;
    for (const Counted& c : values) total += c.times;
    if (total == 0) return 0;
    std::sort(values.begin(), values.end(), [](const Counted& x, const Counted& y) { return x.value < y.value; });
    const size_t mid = total / 2;
    size_t below = 0;
    for (const Counted& c : values) {
        if (mid < below + c.times) return c.value;
        below += c.times;
    }
    return values.back().value;
}

// page_text: the measures of PageText over the live text groups of `set`, each group counted once
// per line (its height), once per gap between two lines (gap and pitch).
PageText page_text(const GroupSet& set, JoinMemo* memo) {
    // (Buffers the thread keeps: the measures are taken before each sweep of column joins.)
    thread_local std::vector<Counted> gaps;
    thread_local std::vector<Counted> pitches;
    gaps.clear();
    pitches.clear();
    const std::vector<RegionGroup>& groups = set.groups();
    for (size_t i = 0; i < groups.size(); ++i) {
        const RegionGroup& g = groups[i];
        if (!g.alive || !is_text(g) || g.lines.lines < 2) continue;
        gaps.push_back(Counted{g.lines.gap, size_t(g.lines.lines - 1)});
        const int32_t pitch = g.lines.lines >= kPitchLines ? memo->pitch(i) : 0;
        if (pitch > 0) pitches.push_back(Counted{pitch, size_t(g.lines.lines - 1)});
    }
    PageText page;
    page.line = page_line_height(set);
    page.gap = counted_median(gaps);
    page.pitch = counted_median(pitches);
    return page;
}

}  // namespace

void join_nested_text(GroupSet* set) {
    Sweeps sweeps(set->groups().size());
    const std::vector<size_t> text = text_groups(set->groups());
    while (join_pass(set, text, Join::kOverlap, &sweeps)) {
    }
}

void join_text(GroupSet* set) {
    // Each join can make another possible (a grown line now reaches its neighbour); the passes
    // repeat until none joins anything, at most once per group.
    const size_t limit = set->groups().size() + 1;
    Sweeps sweeps(set->groups().size());
    JoinMemo memo(*set);
    for (size_t round = 0; round < limit; ++round) {
        bool joined = false;
        // The round's text groups: joins take groups out (each pass skips them), none come in.
        const std::vector<size_t> text = text_groups(set->groups());
        while (join_pass(set, text, Join::kOverlap, &sweeps)) joined = true;
        while (join_pass(set, text, Join::kLine, &sweeps)) joined = true;
        if (stretched_pass(set, text, &sweeps)) joined = true;
        if (column_pass(set, text, &sweeps, &memo, page_text(*set, &memo))) joined = true;
        if (!joined) break;
    }
}

int32_t page_line_height(const GroupSet& set) {
    std::vector<Counted> heights;
    for (const RegionGroup& g : set.groups())
        if (g.alive && is_text(g) && g.lines.lines >= 2) heights.push_back(Counted{g.lines.height, size_t(g.lines.lines)});
    if (heights.empty())
        for (const RegionGroup& g : set.groups())
            if (g.alive && is_text(g) && g.lines.lines > 0) heights.push_back(Counted{g.lines.height, 1});
    return counted_median(heights);
}

}  // namespace blockseg::host
