// line_art.cpp - small text groups grown into the drawings whose strokes they hold.
#include "regions/line_art.h"

#include <algorithm>
#include <vector>

#include "regions/mark_boxes.h"

namespace blockseg::host {

namespace {

constexpr int32_t kPieceLines = 2;         // a piece of a drawing typed as text has at most this many lines
constexpr int32_t kThinInkPercent = 8;     // and its ink covers less than this of its rectangle, as the
                                           // drawing's does of the drawing's (letters cover more)
constexpr int32_t kReachLines = 3;         // a stroke of the drawing runs on at least this many line heights
constexpr int32_t kLookInchesPerSide = 2;  // the drawing is looked for this far around the piece
constexpr int32_t kLetterPercent = 40;       // a mark at least this tall, of a line height,
constexpr int32_t kTallLetterPercent = 130;  // and no longer than this is a letter
constexpr int32_t kLetters = 3;            // a group with this many letters is text

// grown: `b` grown by `by` pixels on every side, kept on the page of `rows`.
Rect grown(const Rect& b, int32_t by, const InkRows& rows) {
    return Rect{std::max(0, b.left - by), std::max(0, b.top - by), std::min(rows.width() - 1, b.right + by),
                std::min(rows.height() - 1, b.bottom + by)};
}

// crosses_edge: some pixel of the rows just above and below `b`, or of the columns just left and
// right of it, holds ink.
bool crosses_edge(const InkRows& rows, const Rect& b) {
    if (rows.row_pixels(b.top - 1, b.left, b.right) > 0 || rows.row_pixels(b.bottom + 1, b.left, b.right) > 0) return true;
    return rows.count(b.left - 1, b.top, b.left - 1, b.bottom) > 0 || rows.count(b.right + 1, b.top, b.right + 1, b.bottom) > 0;
}

// is_letter: a mark of letter size for text of `line` pixels.
bool is_letter(const Rect& r, int32_t line) {
    return std::max(width(r), height(r)) * 100 <= kTallLetterPercent * line && height(r) * 100 >= kLetterPercent * line;
}

// inner_letters: the letter-sized marks of the page that lie wholly inside `b`, as many as are found
// from b's own ink alone: a mark of b's part that touches none of its edge rows and columns has no
// ink beside it outside the part, so it is a whole mark of the page.  Marks at the edge are left
// out, so this is at most the count of letters that a wider part finds inside `b`.
int32_t inner_letters(PIX* ink, const Rect& b, int32_t line) {
    int32_t letters = 0;
    for (const Rect& r : dilated_mark_boxes(ink, b, 1))
        if (r.left > b.left && r.right < b.right && r.top > b.top && r.bottom < b.bottom && is_letter(r, line)) ++letters;
    return letters;
}

}  // namespace

void grow_line_art(PIX* ink, GroupSet* set, int32_t line) {
    if (ink == nullptr || pixGetDepth(ink) != 1 || line <= 0) return;
    const InkRows& rows = set->ink();
    const int32_t reach = kReachLines * line;
    const int32_t look = kLookInchesPerSide * set->dpi();
    std::vector<Rect> found;  // the drawings grown so far
    for (RegionGroup& g : set->groups()) {
        if (!g.alive || !is_text(g) || g.figure >= 0 || g.lines.lines == 0 || g.lines.lines > kPieceLines) continue;
        const Rect b = g.box;
        if (rows.count(b.left, b.top, b.right, b.bottom) * 100 >= kThinInkPercent * area(b)) continue;
        // Another piece of a drawing found already.
        const auto inside = [&](const Rect& art) { return intersection_area(art, b) == area(b); };
        if (std::any_of(found.begin(), found.end(), inside)) {
            g.kind = RegionKind::kDrawing;
            continue;
        }
        // A stroke running on beyond the group crosses its edge: the rows and columns just outside
        // it are blank around a block of text.
        if (!crosses_edge(rows, b)) continue;
        // First the marks a reach around it (few pixels): letters in the group make it text
        // whatever strokes it touches (a row of a ruled table), and a stroke must run out of that.
        // Letters clear of the group's edges are found on the group's own rows, a seventh or less
        // of the part around it, and settle most groups before that part is labelled.
        if (inner_letters(ink, b, line) >= kLetters) continue;
        const std::vector<Rect> near = dilated_mark_boxes(ink, grown(b, reach, rows), 1);
        int32_t letters = 0;
        bool far = false;
        for (const Rect& r : near) {
            if (is_letter(r, line) && intersection_area(r, b) == area(r)) ++letters;
            far = far || (intersection_area(r, b) > 0 && (r.left < b.left - reach + 1 || r.right > b.right + reach - 1 ||
                                                          r.top < b.top - reach + 1 || r.bottom > b.bottom + reach - 1));
        }
        if (letters >= kLetters || !far) continue;
        // The strokes (marks longer than the reach) meeting the group, then every stroke meeting
        // the rectangle so far, until none is added; letters never widen it.  The marks are
        // labelled a reach around the rectangle, again around the grown one while it comes
        // within a reach of the part labelled, and no farther than `look` from the group.
        const Rect bound = grown(b, look, rows);
        Rect art = b;
        for (Rect part = grown(b, 2 * reach, rows);;) {
            const std::vector<Rect> marks = dilated_mark_boxes(ink, part, 1);
            std::vector<bool> taken(marks.size(), false);
            for (bool added = true; added;) {
                added = false;
                for (size_t m = 0; m < marks.size(); ++m) {
                    const Rect& r = marks[m];
                    if (taken[m] || std::max(width(r), height(r)) < reach || intersection_area(r, art) == 0) continue;
                    taken[m] = true;
                    art = union_of(art, r);
                    added = true;
                }
            }
            const Rect wider = grown(art, 2 * reach, rows);
            const Rect next{std::max(wider.left, bound.left), std::max(wider.top, bound.top),
                            std::min(wider.right, bound.right), std::min(wider.bottom, bound.bottom)};
            if (next.left >= part.left && next.top >= part.top && next.right <= part.right && next.bottom <= part.bottom)
                break;
            part = union_of(part, next);
        }
        if (rows.count(art.left, art.top, art.right, art.bottom) * 100 >= kThinInkPercent * area(art)) continue;
        g.kind = RegionKind::kDrawing;
        g.box = art;
        g.working = set->working_of(art);
        found.push_back(art);
    }
}

}  // namespace blockseg::host
