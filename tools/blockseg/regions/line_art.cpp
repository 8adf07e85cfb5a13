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
constexpr int32_t kChecksPerLine = 4;      // whole letters are looked for this often a line height of rows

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

// columns_inked: every column of left..right (on the page) holds ink in some row of top..bottom.
bool columns_inked(PIX* ink, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    constexpr int32_t kBits = 32;  // pixels in one word of a Leptonica row
    const l_uint32* data = pixGetData(ink);
    const int32_t wpl = pixGetWpl(ink);
    const int32_t wl = left / kBits;
    const int32_t wr = right / kBits;
    // A word's columns outside left..right count as inked.
    const auto outside = [&](int32_t w) {
        l_uint32 m = 0;
        if (w == wl) m |= ~(~0u >> (left % kBits));
        if (w == wr && right % kBits != kBits - 1) m |= ~0u >> (right % kBits + 1);
        return m;
    };
    for (int32_t w = wl; w <= wr; ++w) {
        l_uint32 seen = outside(w);
        for (int32_t y = top; y <= bottom && seen != ~0u; ++y) seen |= data[size_t(y) * size_t(wpl) + size_t(w)];
        if (seen != ~0u) return false;
    }
    return true;
}

// may_reach_out: whether a mark of the part `near` (the group `b` grown by `reach`, kept on the
// page) that meets `b` can reach `reach` or more beyond it, as the part's marks are looked at
// below: such a mark spans the part's columns (rows) from its edge to the group's, each of which
// then holds ink in the part.  A blank column or row on each side rules it out without labelling.
bool may_reach_out(const InkRows& rows, PIX* ink, const Rect& b, const Rect& near, int32_t reach) {
    if (b.left - reach >= 0 && columns_inked(ink, b.left - reach, b.left - 1, near.top, near.bottom)) return true;
    if (b.right + reach < rows.width() && columns_inked(ink, b.right + 1, b.right + reach, near.top, near.bottom))
        return true;
    const auto rows_inked = [&](int32_t y0, int32_t y1) {
        for (int32_t y = y0; y <= y1; ++y)
            if (!rows.any(y, near.left, near.right)) return false;
        return true;
    };
    return (b.top - reach >= 0 && rows_inked(b.top - reach, b.top - 1)) ||
           (b.bottom + reach < rows.height() && rows_inked(b.bottom + 1, b.bottom + reach));
}

// blank_around: no ink on `rows` in `outer` outside `inner` (a rectangle inside it): the bands
// above and below `inner` across `outer`, and those left and right of it in its rows.
bool blank_around(const InkRows& rows, const Rect& outer, const Rect& inner) {
    return rows.count(outer.left, outer.top, outer.right, inner.top - 1) == 0 &&
           rows.count(outer.left, inner.bottom + 1, outer.right, outer.bottom) == 0 &&
           rows.count(outer.left, inner.top, inner.left - 1, inner.bottom) == 0 &&
           rows.count(inner.right + 1, inner.top, outer.right, inner.bottom) == 0;
}

// checks_every: the rows labelled between two looks for whole letters, for text of `line` pixels.
int32_t checks_every(int32_t line) { return std::max(1, line / kChecksPerLine); }

// least_letter: the height of the shortest letter for text of `line` pixels (pixels).
int32_t least_letter(int32_t line) { return (kLetterPercent * line + 99) / 100; }

// is_letter: a mark of letter size for text of `line` pixels.
bool is_letter(const Rect& r, int32_t line) {
    return std::max(width(r), height(r)) * 100 <= kTallLetterPercent * line && height(r) * 100 >= kLetterPercent * line;
}

// has_inner_letters: kLetters or more letter-sized marks of the page lie wholly inside `b`, as found
// from b's own ink alone: a mark of b's part that touches none of its edge rows and columns has no
// ink beside it outside the part, so it is a whole mark of the page.  Marks at the edge are left
// out, so this finds no more letters than a wider part finds inside `b`.  The labelling stops
// once enough are whole.
bool has_inner_letters(PIX* ink, const Rect& b, int32_t line) {
    const auto inner = [&](const Rect& r) {
        return r.left > b.left && r.right < b.right && r.top > b.top && r.bottom < b.bottom && is_letter(r, line);
    };
    bool found = false;
    const std::vector<Rect> marks = marks_unless(ink, b, kLetters, checks_every(line), least_letter(line), inner, &found);
    return found || std::count_if(marks.begin(), marks.end(), inner) >= kLetters;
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
        // A blank column or row on every side settles that no stroke does, without labelling;
        // letters clear of the group's edges are found on the group's own rows, a seventh or less
        // of the part around it, and settle most other groups before that part is labelled.
        const Rect around = grown(b, reach, rows);
        if (!may_reach_out(rows, ink, b, around, reach)) continue;
        if (has_inner_letters(ink, b, line)) continue;
        const auto letter_in = [&](const Rect& r) { return is_letter(r, line) && intersection_area(r, b) == area(r); };
        bool lettered = false;
        // Enough letters whole settle it before the rest of the part is labelled.
        const std::vector<Rect> near =
            marks_unless(ink, around, kLetters, checks_every(line), least_letter(line), letter_in, &lettered);
        if (lettered) continue;
        int32_t letters = 0;
        bool far = false;
        for (const Rect& r : near) {
            if (letter_in(r)) ++letters;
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
            // A part grown over blank pixels only holds the same marks: the rectangle is final.
            const Rect wider_part = union_of(part, next);
            if (blank_around(rows, wider_part, part)) break;
            part = wider_part;
        }
        if (rows.count(art.left, art.top, art.right, art.bottom) * 100 >= kThinInkPercent * area(art)) continue;
        g.kind = RegionKind::kDrawing;
        g.box = art;
        g.working = set->working_of(art);
        found.push_back(art);
    }
}

}  // namespace blockseg::host
