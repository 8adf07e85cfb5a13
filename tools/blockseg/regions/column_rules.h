// column_rules.h - whether a text group below another continues its column: alignment, gap, type size.
//
// The rules of join_text()'s column joins, measured against the lines of the two groups (their
// height, pitch and the blank rows between them): the narrower of two pieces about as wide or set
// flush with the wider's edge, the gap between them clear of rules and objects and no wider than
// their own lines' gap (or one line pitch), lines of one type size, no gutter through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "regions/line_pitch.h"
#include "regions/region_group.h"

namespace blockseg::host {

// Shares of a line height (percent) unless said otherwise; also used by the joins of one line.
inline constexpr int32_t kColumnOverlapPercent = 50; // columns two stacked pieces share, of the narrower width
inline constexpr int32_t kGutterLines = 5;           // lines of each piece next to the other looked through for it
inline constexpr int32_t kTwoLinesPercent = 130;     // a single line this much taller than another single
                                                     // line is of other type (heights vary with letters)

// line_height: the height of g's lines, or of its rectangle when no line was measured.
inline int32_t line_height(const RegionGroup& g) { return g.lines.lines > 0 ? g.lines.height : height(g.box); }

// PageText: measures of the page's body text, taken again before each sweep of column joins.
struct PageText {
    int32_t line = 0;   // median height of a line (0: unknown)
    int32_t gap = 0;    // median blank between two lines (0: unknown)
    int32_t pitch = 0;  // median line pitch of pieces of several lines (0: unknown)
};

// JoinMemo: what the column joins measure of a group or a pair of groups, kept while their rectangles
// stay the same (the same pairs are compared round after round): each group's line pitch, for each
// pair looked through whether columns stand side by side in it, and for each pair compared the
// answer of the rules that look at the two groups and the page's measures only.  Its index of
// rectangles lives in buffers the thread keeps (a page's memo is made anew on every page): one
// memo at a time on a thread.
class JoinMemo {
public:
    explicit JoinMemo(const GroupSet& set) : set_(set), pitches_(set.groups().size()), bands_(band_buffers()) {
        for (std::vector<uint32_t>& band : bands_) band.clear();
    }

    // pitch: the line pitch of group i (line_pitch()), measured again when its rectangle changed.
    int32_t pitch(size_t i) {
        Pitch& p = pitches_[i];
        const Rect& box = set_.groups()[i].box;
        if (!p.known || !(p.box == box)) p = Pitch{box, line_pitch(set_.ink(), box, set_.dpi()), true};
        return p.value;
    }

    // track_boxes: takes the rectangles of the set's groups, as same_column() looks through them
    // for a group between two; joined() keeps them up to date while the groups join.
    void track_boxes();
    // joined: group `from` was taken into group `into` (GroupSet::join).
    void joined(size_t into, size_t from);
    // covered: a live group's rectangle, as tracked, shares a pixel with `strip`.
    bool covered(const Rect& strip) const;

    // known_rules: sets *value to the answer remember_rules() kept for groups ia and ib under
    // `page` (any page when one of them has several lines); false (nothing set) when there is
    // none for their present rectangles and lines.
    bool known_rules(size_t ia, size_t ib, const PageText& page, bool* value) const;
    // remember_rules: keeps `value` for groups ia and ib as they are now, under `page`.
    void remember_rules(size_t ia, size_t ib, const PageText& page, bool value);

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
    struct Rules {
        Rect a, b;
        LineMeasures la, lb;
        PageText page;
        bool value = false;
    };
    const GroupSet& set_;
    std::vector<Pitch> pitches_;
    std::unordered_map<uint64_t, Rules> rules_;  // by ia << 32 | ib
    static constexpr Rect kTaken{0, 0, -1, -1};  // the rectangle of a taken group: covers no pixel
    static constexpr int32_t kBandRows = 64;     // rows of one band of the index of rectangles
    // index: lists group g under each band its tracked rectangle crosses.
    void index(size_t g);
    std::vector<Rect> boxes_;                    // by group: its rectangle, kTaken when taken
    // band_buffers: the thread's lists of groups by band, kept from page to page.
    static std::vector<std::vector<uint32_t>>& band_buffers() {
        thread_local std::vector<std::vector<uint32_t>> buffers;
        return buffers;
    }
    std::vector<std::vector<uint32_t>>& bands_;  // by band of kBandRows rows: the groups crossing it
    std::map<std::pair<size_t, size_t>, Pair> pairs_;
};

// same_column: b lies below a and continues it: all the rules of this file, in order:
// aligned (Alignment), stacked with at most a sliver of shared rows, nothing between them, a clear gap
// or one pitch apart, of one type size, no columns side by side.  `memo` keeps what was measured of
// groups that did not change; `page` holds the body text's measures.
bool same_column(const GroupSet& set, JoinMemo* memo, const PageText& page, size_t ia, size_t ib);

}  // namespace blockseg::host
