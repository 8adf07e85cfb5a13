// reading_order.cpp - regions ordered by "above in the same columns" and "left of, with nothing
// spanning between", ties broken by the library's order of their first blocks.
#include "regions/reading_order.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>

namespace blockseg::host {

namespace {

constexpr size_t kMaxOrdered = 400;        // more regions than this keep the blocks' order
constexpr int32_t kColumnGapPercent = 200;  // regions of one column piece are at most this far apart, of a line
                                            // height (a blank line between paragraphs)
constexpr int32_t kLineEndsPercent = 300;   // a column of line ends is at most this wide, of a line height
constexpr int32_t kLeaderGapPercent = 300;  // dot leaders stop at most this short of it (a page number's box
                                            // of one and a half quads)
constexpr int32_t kSharedPercent = 10;     // columns two regions share, of the narrower, to be in one column

// share_columns: a and b stand in common columns (more than a sliver of the narrower one).
bool share_columns(const Rect& a, const Rect& b) {
    return overlap_x(a, b) * 100 > kSharedPercent * std::min(width(a), width(b));
}

int64_t centre_y(const Rect& r) { return int64_t{r.top} + r.bottom; }  // twice the centre

// Shares: for each box, the boxes that stand in common columns with it (itself left out), one row
// of bits a box, so that the pairs of boxes are tested once.
class Shares {
public:
    explicit Shares(const std::vector<const Rect*>& boxes)
        : n_(boxes.size()), words_((n_ + 63) / 64), bits_(n_ * words_, 0) {
        // Walking the boxes by left edge, each is tested only against those that start before it
        // ends.
        std::vector<size_t> by_left(n_);
        for (size_t i = 0; i < n_; ++i) by_left[i] = i;
        std::sort(by_left.begin(), by_left.end(), [&](size_t a, size_t b) { return boxes[a]->left < boxes[b]->left; });
        for (size_t a = 0; a < n_; ++a) {
            const size_t i = by_left[a];
            for (size_t b = a + 1; b < n_ && boxes[by_left[b]]->left <= boxes[i]->right; ++b) {
                const size_t k = by_left[b];
                if (share_columns(*boxes[i], *boxes[k])) {
                    bits_[i * words_ + k / 64] |= uint64_t{1} << (k % 64);
                    bits_[k * words_ + i / 64] |= uint64_t{1} << (i % 64);
                }
            }
        }
    }

    bool test(size_t i, size_t k) const { return (bits_[i * words_ + k / 64] >> (k % 64)) & 1u; }

    // for_each: calls f(k) for every box k that shares columns with box i, in increasing k.
    template <typename F>
    void for_each(size_t i, F&& f) const {
        for (size_t w = 0; w < words_; ++w)
            for (uint64_t bits = bits_[i * words_ + w]; bits != 0; bits &= bits - 1)
                f(w * 64 + size_t(__builtin_ctzll(bits)));
    }

private:
    size_t n_;
    size_t words_;
    std::vector<uint64_t> bits_;
};

// column_tops: for each box, the top of the column piece it ends: the highest top reached going up
// from box to box over common columns with gaps of at most `gap` rows.
std::vector<int32_t> column_tops(const std::vector<const Rect*>& boxes, const Shares& shares, int32_t gap) {
    const size_t n = boxes.size();
    std::vector<size_t> by_top(n);
    for (size_t i = 0; i < n; ++i) by_top[i] = i;
    std::sort(by_top.begin(), by_top.end(), [&](size_t a, size_t b) { return boxes[a]->top < boxes[b]->top; });
    std::vector<size_t> place(n);  // each box's place in by_top
    for (size_t k = 0; k < n; ++k) place[by_top[k]] = k;
    std::vector<int32_t> top(n);
    for (size_t k = 0; k < n; ++k) {
        const size_t i = by_top[k];
        top[i] = boxes[i]->top;
        // The boxes placed before this one are final already.
        shares.for_each(i, [&](size_t j) {
            if (place[j] < k && boxes[i]->top - boxes[j]->bottom <= gap) top[i] = std::min(top[i], top[j]);
        });
    }
    return top;
}

// Between: which boxes share columns with which, and the boxes in the order of their centres, so
// that "does a box sharing columns with both a and b lie between them" is a few words of bits.
class Between {
public:
    Between(const std::vector<const Rect*>& boxes, const Shares& shares)
        : n_(boxes.size()), words_((n_ + 63) / 64), centres_(n_), first_above_(n_), first_at_(n_),
          shares_(n_ * words_, 0) {
        std::vector<size_t> by_centre(n_, 0);
        for (size_t i = 0; i < n_; ++i) by_centre[i] = i;
        std::sort(by_centre.begin(), by_centre.end(),
                  [&](size_t a, size_t b) { return centre_y(*boxes[a]) < centre_y(*boxes[b]); });
        std::vector<size_t> rank(n_, 0);
        for (size_t r = 0; r < n_; ++r) {
            centres_[r] = centre_y(*boxes[by_centre[r]]);
            rank[by_centre[r]] = r;
        }
        for (size_t i = 0; i < n_; ++i) {
            const int64_t c = centre_y(*boxes[i]);
            first_above_[i] = size_t(std::upper_bound(centres_.begin(), centres_.end(), c) - centres_.begin());
            first_at_[i] = size_t(std::lower_bound(centres_.begin(), centres_.end(), c) - centres_.begin());
        }
        // shares_[i]: bit r set when the box of rank r shares columns with box i (itself left out).
        for (size_t i = 0; i < n_; ++i)
            shares.for_each(i, [&](size_t k) { shares_[i * words_ + rank[k] / 64] |= uint64_t{1} << (rank[k] % 64); });
    }

    // spanned: some box other than a and b shares columns with both and has its centre strictly
    // between theirs.
    bool spanned(size_t a, size_t b) const {
        const bool a_higher = centres_[rank_of(a)] <= centres_[rank_of(b)];
        const size_t first = first_above_[a_higher ? a : b];  // the first rank below the higher centre
        const size_t last = first_at_[a_higher ? b : a];      // the first rank at the lower centre
        if (first >= last) return false;
        // Bits first..last-1, word by word; a and b have no bit of their own (their centres bound
        // the range, and neither shares with itself).
        for (size_t w = first / 64; w <= (last - 1) / 64; ++w) {
            uint64_t both = shares_[a * words_ + w] & shares_[b * words_ + w];
            if (w == first / 64) both &= ~uint64_t{0} << (first % 64);
            if (w == (last - 1) / 64 && (last - 1) % 64 != 63) both &= (uint64_t{1} << ((last - 1) % 64 + 1)) - 1;
            if (both != 0) return true;
        }
        return false;
    }

private:
    size_t rank_of(size_t i) const { return first_at_[i]; }  // a rank among those of i's centre

    size_t n_;
    size_t words_;
    std::vector<int64_t> centres_;     // by rank
    std::vector<size_t> first_above_;  // per box: the first rank whose centre lies below its own
    std::vector<size_t> first_at_;     // per box: the first rank whose centre is its own
    std::vector<uint64_t> shares_;   // words_ per box
};

constexpr int32_t kNoLines = -1;  // line_ends(): the box ends no lines

// line_ends: for each box that holds the ends of the lines of a box on its left, as the page
// numbers of a table of contents do, the index of that box, else kNoLines: no wider than `narrow`,
// with dot leaders between it and the nearest box on its left in its rows, no blank there wider
// than `blank` columns, and the leaders low: their ink in at most half as many rows as its own
// (cells of a table beside it are as high as its own, and a column's gutter holds no ink).
std::vector<int32_t> line_ends(const InkRows& ink, const std::vector<const Rect*>& boxes, int32_t narrow, int32_t blank) {
    std::vector<int32_t> out(boxes.size(), kNoLines);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Rect& a = *boxes[i];
        if (width(a) > narrow) continue;
        int32_t from = -1;
        int32_t source = kNoLines;
        for (size_t c = 0; c < boxes.size(); ++c)
            if (boxes[c]->right < a.left && overlap_y(*boxes[c], a) > 0 && boxes[c]->right > from) {
                from = boxes[c]->right;
                source = int32_t(c);
            }
        int32_t first = 0;
        int32_t last = 0;
        if (from < 0 || !ink.inked_columns(from + 1, a.top, a.left - 1, a.bottom, &first, &last) ||
            ink.longest_blank_columns(from + 1, a.top, a.left - 1, a.bottom) > blank)
            continue;
        int32_t leader_rows = 0;
        int32_t own_rows = 0;
        for (int32_t y = a.top; y <= a.bottom; ++y) {
            leader_rows += ink.any(y, from + 1, a.left - 1) ? 1 : 0;
            own_rows += ink.any(y, a.left, a.right) ? 1 : 0;
        }
        if (leader_rows * 2 <= own_rows) out[i] = source;
    }
    return out;
}

// ends_above: `a` ends the lines of a box on its left (ends[a] from line_ends()) and `b` lies
// below it, left of it, in the columns of that box: the lines that follow those `a` ends.  A
// narrow cell of a table in another column is no reason to read it before a column beside it.
bool ends_above(const std::vector<const Rect*>& boxes, const std::vector<int32_t>& ends, size_t a, size_t b) {
    return ends[a] != kNoLines && boxes[a]->left > boxes[b]->right && boxes[a]->bottom < boxes[b]->top &&
           share_columns(*boxes[size_t(ends[a])], *boxes[b]);
}

// beside_before: a stands to the left of b, beside it, its column piece starting no lower than b
// ends (a region low on the left, far below anything above it, is not read before one high on the
// right), and no region spanning both lies between them.
bool beside_before(const std::vector<const Rect*>& boxes, const std::vector<int32_t>& tops, const Between& between,
                   size_t ia, size_t ib) {
    const Rect& a = *boxes[ia];
    const Rect& b = *boxes[ib];
    if (a.left >= b.left || tops[ia] > b.bottom) return false;
    return !between.spanned(ia, ib);
}

// ReadAfter: which boxes are read before which (the rules of the header), as lists of the boxes
// each one comes before and a count of those each one waits for.  Each pair is looked at once: at
// most one of its two boxes comes before the other.
struct ReadAfter {
    std::vector<size_t> first;   // the lists of box a: next[first[a]] .. next[first[a + 1] - 1]
    std::vector<size_t> next;
    std::vector<int32_t> waiting;  // boxes to be read before each
};

// read_after: the pairs of `boxes` one of which is read before the other, as the rules of the
// header say: over common columns the higher, else the ends of lines before the lines
// below them on the left, else the one beside and left of the other with nothing between.
ReadAfter read_after(const std::vector<const Rect*>& boxes, const Shares& shares, const std::vector<int32_t>& tops,
                     const Between& between, const std::vector<int32_t>& ends) {
    const size_t n = boxes.size();
    std::vector<std::pair<size_t, size_t>> edges;
    for (size_t a = 0; a < n; ++a)
        for (size_t b = a + 1; b < n; ++b) {
            // Over common columns the higher centre goes first.
            if (shares.test(a, b)) {
                const int64_t ca = centre_y(*boxes[a]);
                const int64_t cb = centre_y(*boxes[b]);
                if (ca != cb) edges.emplace_back(ca < cb ? a : b, ca < cb ? b : a);
                continue;
            }
            // The ends of lines (the page numbers of a table of contents) are read with the lines
            // they end, before those below them on the left.
            if (ends[a] != kNoLines || ends[b] != kNoLines) {
                if (ends_above(boxes, ends, a, b)) {
                    edges.emplace_back(a, b);
                    continue;
                }
                if (ends_above(boxes, ends, b, a)) {
                    edges.emplace_back(b, a);
                    continue;
                }
            }
            // Only the one further left may be read first beside the other.
            if (boxes[a]->left == boxes[b]->left) continue;
            const size_t first = boxes[a]->left < boxes[b]->left ? a : b;
            const size_t second = first == a ? b : a;
            if (beside_before(boxes, tops, between, first, second)) edges.emplace_back(first, second);
        }
    ReadAfter out;
    out.first.assign(n + 1, 0);
    out.waiting.assign(n, 0);
    for (const auto& [from, to] : edges) {
        ++out.first[from + 1];
        ++out.waiting[to];
    }
    for (size_t a = 0; a < n; ++a) out.first[a + 1] += out.first[a];
    out.next.assign(edges.size(), 0);
    std::vector<size_t> fill(out.first.begin(), out.first.end() - 1);
    for (const auto& [from, to] : edges) out.next[fill[from]++] = to;
    return out;
}

}  // namespace

std::vector<size_t> order_groups(const GroupSet& set, int32_t line) {
    std::vector<size_t> live;
    for (size_t i = 0; i < set.groups().size(); ++i)
        if (set.groups()[i].alive) live.push_back(i);
    auto by_first_block = [&](size_t a, size_t b) { return set.groups()[a].first_order < set.groups()[b].first_order; };
    std::sort(live.begin(), live.end(), by_first_block);
    if (live.size() > kMaxOrdered) return live;

    const size_t n = live.size();
    std::vector<const Rect*> boxes;
    for (size_t i : live) boxes.push_back(&set.groups()[i].box);
    const Shares shares(boxes);
    const std::vector<int32_t> tops = column_tops(boxes, shares, kColumnGapPercent * std::max(line, 1) / 100);
    const Between between(boxes, shares);
    const std::vector<int32_t> ends =
        line_ends(set.ink(), boxes, kLineEndsPercent * std::max(line, 1) / 100, kLeaderGapPercent * std::max(line, 1) / 100);
    ReadAfter after = read_after(boxes, shares, tops, between, ends);
    // Take, each time, the first region (in the blocks' order) that nothing unread must precede;
    // should the rules ever contradict each other, the first unread region.
    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
    for (size_t i = 0; i < n; ++i)
        if (after.waiting[i] == 0) ready.push(i);
    std::vector<size_t> order;
    std::vector<bool> done(n, false);
    size_t unread = 0;  // no region before this one is unread
    while (order.size() < n) {
        while (!ready.empty() && done[ready.top()]) ready.pop();
        while (done[unread]) ++unread;
        size_t pick = unread;
        if (!ready.empty()) {
            pick = ready.top();
            ready.pop();
        }
        done[pick] = true;
        order.push_back(live[pick]);
        for (size_t k = after.first[pick]; k < after.first[pick + 1]; ++k) {
            const size_t b = after.next[k];
            if (--after.waiting[b] == 0 && !done[b]) ready.push(b);
        }
    }
    return order;
}

}  // namespace blockseg::host
