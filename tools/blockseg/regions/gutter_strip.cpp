// gutter_strip.cpp - a blank strip between two pieces of one line followed through the lines above
// and below.
#include "regions/gutter_strip.h"

#include <algorithm>
#include <vector>

namespace blockseg::host {

namespace {

// Shares of a line height (percent) unless said otherwise.
constexpr int32_t kStepPercent = 160;       // the band is widened by this much at a time (a line pitch of
                                            // body text, at most)
constexpr int32_t kReachSteps = 4;          // and at most this many times each way
constexpr int32_t kNarrowestPercent = 100;  // a gutter's blank is at least this wide: wider than a word space
                                            // (a third of an em; a typewriter's space with the margins of its
                                            // letters under an em), so the aligned letters and spaces of type
                                            // of one width, or the end of a leader's dots, are no gutter
constexpr int32_t kGutterSideLines = 3;     // lines on each side of a blank strip that make it a gutter (two
                                            // word spaces may line up by chance, three hardly ever)
constexpr int32_t kSideWindowPercent = 300; // lines are looked for this far from the strip on each side, or
                                            // over the piece on that side when it is wider (lines set
                                            // ragged may end well before the strip)
constexpr int32_t kLinePartPercent = 50;    // a run of inked rows this high is a line (lower: a rule, specks)
constexpr int32_t kJoinRowsPerInch = 150;   // blank rows up to dpi / this lie inside one line

// lines_in: the runs of inked rows of columns left..right in rows top..bottom at least `tall` rows
// high, runs parted by no more than `join` blank rows counted as one.
int32_t lines_in(const InkRows& ink, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t tall,
                 int32_t join) {
    if (right < left || bottom < top) return 0;
    std::vector<int32_t> pixels(size_t(bottom - top + 1));
    ink.rows_pixels(top, bottom, left, right, pixels.data());
    int32_t lines = 0;
    int32_t start = -1;  // first row of the current run
    int32_t last = -1;   // last inked row of the current run
    for (int32_t y = top; y <= bottom + join + 1; ++y) {
        const bool inked = y <= bottom && pixels[size_t(y - top)] > 0;
        if (inked) {
            if (start < 0) start = y;
            last = y;
        } else if (start >= 0 && y - last > join) {
            if (last - start + 1 >= tall) ++lines;
            start = -1;
        }
    }
    return lines;
}

}  // namespace

bool gutter_strip(const InkRows& ink, const Rect& left, const Rect& right, int32_t line, int32_t dpi) {
    if (right.left <= left.right || line <= 0) return false;
    int32_t top = std::max(left.top, right.top);
    int32_t bottom = std::min(left.bottom, right.bottom);
    if (bottom < top) return false;
    // The strip runs from the last inked column of the left piece to the first of the right one on
    // their shared rows; every pixel counts (the dots of a leader, a thin stroke cross a gutter).
    int32_t first = 0;
    int32_t last = 0;
    int32_t from = 0;
    int32_t to = 0;
    if (!ink.inked_columns(left.left, top, left.right, bottom, &first, &from) ||
        !ink.inked_columns(right.left, top, right.right, bottom, &to, &last))
        return false;
    const int32_t narrowest = std::max(1, kNarrowestPercent * line / 100);
    auto blank = [&](int32_t y0, int32_t y1) {
        int32_t start = 0;
        return ink.widest_blank_columns(from, y0, to, y1, 1, &start) >= narrowest;
    };
    if (!blank(top, bottom)) return false;
    // Widen the band a step at a time up, then down, as long as the strip stays blank.
    const int32_t step = std::max(1, kStepPercent * line / 100);
    for (int32_t k = 0; k < kReachSteps && top > 0; ++k) {
        const int32_t next = std::max(0, top - step);
        if (!blank(next, bottom)) break;
        top = next;
    }
    for (int32_t k = 0; k < kReachSteps && bottom < ink.height() - 1; ++k) {
        const int32_t next = std::min(ink.height() - 1, bottom + step);
        if (!blank(top, next)) break;
        bottom = next;
    }
    const int32_t window = kSideWindowPercent * line / 100;
    const int32_t left_from = std::max(0, std::min(left.left, from - window));
    const int32_t right_to = std::min(ink.width() - 1, std::max(right.right, to + window));
    const int32_t tall = std::max(1, kLinePartPercent * line / 100);
    const int32_t join = std::max(1, dpi / kJoinRowsPerInch);
    return lines_in(ink, left_from, top, from, bottom, tall, join) >= kGutterSideLines &&
           lines_in(ink, to, top, right_to, bottom, tall, join) >= kGutterSideLines;
}

}  // namespace blockseg::host
