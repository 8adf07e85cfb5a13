// text_in_figures.cpp - text lines inside figures: letter-sized marks chained into lines, lines
// stacked at a regular pitch.
#include "regions/text_in_figures.h"

#include "regions/mark_boxes.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace blockseg::host {

namespace {

constexpr int32_t kMinLetterPercent = 40;    // a letter is at least this tall, of the line height
constexpr int32_t kMaxLetterPercent = 130;   // and at most this tall
constexpr int32_t kMaxLetterWidthLines = 2;  // and at most this many line heights wide
constexpr int32_t kCentrePercent = 35;       // letters of one line have centres this close, of a line height
constexpr int32_t kWordGapPercent = 100;     // and lie at most this far apart, of a line height
constexpr int32_t kLineLetters = 6;          // a text line holds at least this many letters
constexpr int32_t kLineWidthLines = 4;       // and is at least this many line heights wide
constexpr int32_t kRunLines = 3;             // a run of text lines has at least this many
constexpr int32_t kMinPitchPercent = 80;     // lines lie at least this far apart, of a line height
constexpr int32_t kMaxPitchPercent = 300;    // and at most this far
constexpr int32_t kPitchSlackPercent = 25;   // a run's pitch varies by at most this, of its first pitch
constexpr int32_t kStackPercent = 50;        // lines of a run overlap this much of the narrower's width
constexpr int32_t kDotsPerInch = 100;      // dots of grey print lie within dpi / this of each other
constexpr int32_t kEdgeLetters = 12;         // a single line at a figure's top or bottom edge holds this many
constexpr int32_t kEdgeLines = 1;            // and lies within this many line heights of the edge
constexpr int32_t kClearPercent = 25;        // with no graphic over more than this of its height
constexpr int32_t kDensePercent = 20;        // a figure with ink over this share is a photograph or a tint:
                                             // only its edge strips are searched (for edge lines)
constexpr int32_t kSolidPercent = 70;        // a figure with ink over this share is a solid bar or box
constexpr int32_t kBarLines = 6;             // when no taller than this many line heights (not a dark photograph)
constexpr int32_t kStripLines = 3;           // each strip this many line heights tall
constexpr int32_t kMaxMarks = 200000;        // a figure with more marks than this is not searched

struct TextLine {
    Rect box;
    int32_t centre = 0;  // twice the vertical centre of the line's letters (pixels * 2)
    int32_t letters = 0;
};

// letters_in: the letter-sized ones of `marks` (a part's marks, in their order), sorted by their
// left edge, and in *large the marks too tall or wide for a letter; both empty when there are too
// many marks.
std::vector<Rect> letters_in(const std::vector<Rect>& marks, int32_t line, std::vector<Rect>* large) {
    std::vector<Rect> out;
    if (marks.size() <= size_t(kMaxMarks)) {
        for (const Rect& mark : marks) {
            const int32_t w = width(mark);
            const int32_t h = height(mark);
            if (h * 100 > kMaxLetterPercent * line || w > kMaxLetterWidthLines * line) large->push_back(mark);
            else if (h * 100 >= kMinLetterPercent * line) out.push_back(mark);
        }
    }
    std::sort(out.begin(), out.end(), [](const Rect& a, const Rect& b) { return a.left < b.left; });
    return out;
}

// specks_go: true when the specks of the part `box` may be left out of its marks for letters_in():
// a speck is no letter nor too large for one at this line height, and the part cannot hold too
// many marks even with them (each mark has a square of two pixels of its own).  Leaving them out
// spares most of the labelling of a tint or a photograph.
bool specks_go(const Rect& box, int32_t line) {
    const int64_t most_marks = (int64_t{width(box)} + 1) / 2 * ((int64_t{height(box)} + 1) / 2);
    return kSpeckPixels * 100 < kMinLetterPercent * line && most_marks <= kMaxMarks;
}

// letters_of: letters_in() the marks of `box` (page pixels) on `ink`, in page pixels; both lists
// empty when `box` lies off the page.  With `dots`, the dots of grey print are joined first.
std::vector<Rect> letters_of(PIX* ink, const Rect& box, int32_t line, int32_t dpi, bool dots, std::vector<Rect>* large) {
    // Letters printed in grey come as dots: a small dilation makes each letter one mark again.
    if (dots) return letters_in(dilated_mark_boxes(ink, box, std::max(1, dpi / kDotsPerInch)), line, large);
    const bool blank = false;
    return letters_in(specks_go(box, line) ? unspecked_mark_boxes(ink, box, blank) : dilated_mark_boxes(ink, box, 1),
                      line, large);
}

// chain_lines: the letters chained left to right into lines; only lines of enough letters and
// width are kept, sorted by their centre.
std::vector<TextLine> chain_lines(const std::vector<Rect>& letters, int32_t line) {
    std::vector<TextLine> open;
    std::vector<TextLine> kept;
    const int32_t near = kCentrePercent * line * 2 / 100;
    const int32_t gap = kWordGapPercent * line / 100;
    auto keep = [&](const TextLine& t) {
        if (t.letters >= kLineLetters && width(t.box) >= kLineWidthLines * line) kept.push_back(t);
    };
    // Every open line ends at this column or right of it (a line only widens): a letter no more
    // than a word space right of it closes none, and the open lines need no pass to close them.
    int32_t least_right = std::numeric_limits<int32_t>::max() / 2;
    for (const Rect& r : letters) {
        // Letters come left to right: a line ending more than a word space before this letter
        // takes no further letter, and leaves the open ones (so that the search stays short).
        if (r.left - least_right > gap) {
            size_t still = 0;
            least_right = std::numeric_limits<int32_t>::max() / 2;
            for (size_t k = 0; k < open.size(); ++k) {
                if (r.left - open[k].box.right > gap) {
                    keep(open[k]);
                    continue;
                }
                least_right = std::min(least_right, open[k].box.right);
                open[still++] = open[k];
            }
            open.resize(still);
        }
        const int32_t centre = r.top + r.bottom;
        TextLine* best = nullptr;
        int32_t best_off = 0;
        for (TextLine& t : open) {
            const int32_t off = std::abs(centre - t.centre);
            if (off <= near && (best == nullptr || off < best_off)) {
                best = &t;
                best_off = off;
            }
        }
        if (best == nullptr) {
            open.push_back(TextLine{r, centre, 1});
            least_right = std::min(least_right, r.right);
            continue;
        }
        best->box = union_of(best->box, r);
        best->centre = (best->centre * best->letters + centre) / (best->letters + 1);
        ++best->letters;
    }
    for (const TextLine& t : open) keep(t);
    std::sort(kept.begin(), kept.end(), [](const TextLine& a, const TextLine& b) { return a.centre < b.centre; });
    return kept;
}

bool stacked(const Rect& a, const Rect& b) {
    return overlap_x(a, b) * 100 >= kStackPercent * std::min(width(a), width(b));
}

// runs_of: rectangles of the runs of at least kRunLines lines stacked at a regular pitch.
std::vector<Rect> runs_of(const std::vector<TextLine>& lines, int32_t line) {
    std::vector<Rect> out;
    std::vector<bool> used(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (used[i]) continue;
        used[i] = true;
        Rect box = lines[i].box;
        size_t last = i;
        int32_t pitch = 0;  // twice the pitch, as the centres
        int32_t count = 1;
        for (size_t j = i + 1; j < lines.size(); ++j) {
            if (used[j] || !stacked(lines[last].box, lines[j].box)) continue;
            const int32_t step = lines[j].centre - lines[last].centre;
            if (step * 100 < kMinPitchPercent * line * 2) continue;
            if (step * 100 > kMaxPitchPercent * line * 2) break;
            if (pitch > 0 && std::abs(step - pitch) * 100 > kPitchSlackPercent * pitch) break;
            if (pitch == 0) pitch = step;
            used[j] = true;
            box = union_of(box, lines[j].box);
            last = j;
            ++count;
        }
        if (count >= kRunLines) out.push_back(box);
    }
    // A line broken by a gap wider than a word space starts runs of its own beside its run: runs
    // that overlap are one.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < out.size() && !joined; ++i)
            for (size_t j = i + 1; j < out.size(); ++j) {
                if (overlap_x(out[i], out[j]) <= 0 || overlap_y(out[i], out[j]) <= 0) continue;
                out[i] = union_of(out[i], out[j]);
                out.erase(out.begin() + std::ptrdiff_t(j));
                joined = true;
                break;
            }
    }
    return out;
}

// edge_line: a line of many letters, in no run, along the top or bottom edge of the figure `box`
// with no graphic (`large` marks) beside it in its rows: a sentence set just above or below a
// picture that the library took into the picture's block.
bool edge_line(const TextLine& t, const Rect& box, int32_t line, const std::vector<Rect>& large,
               const std::vector<Rect>& runs) {
    if (t.letters < kEdgeLetters) return false;
    if (t.box.top - box.top > kEdgeLines * line && box.bottom - t.box.bottom > kEdgeLines * line) return false;
    for (const Rect& r : runs)
        if (intersection_area(r, t.box) > 0) return false;
    for (const Rect& g : large)
        if (overlap_x(g, box) > 0 && overlap_y(g, t.box) * 100 > kClearPercent * height(t.box)) return false;
    return true;
}

// covered: true when a mark of the part `box` of `ink` runs down all but a few of its rows (a
// tint's mesh, a photograph) and is too tall for a letter: every line of letters found there lies
// beside it over most of its height, so that no edge_line() can come of the part.  Costs a few
// operations a word of the part's rows, where labelling it costs a few a run of ink.
bool covered(PIX* ink, const Rect& box, int32_t line) {
    int32_t top = 0;
    int32_t bottom = 0;
    if (!descent_rows(ink, box, &top, &bottom) || (bottom - top + 1) * 100 <= kMaxLetterPercent * line) return false;
    // A line is as tall as its tallest letter at least, and shares all but the rows of the part
    // the mark may miss with it.
    const int32_t missed = (top - std::max(box.top, 0)) + (std::min(box.bottom, pixGetHeight(ink) - 1) - bottom);
    const int32_t least_letter = (kMinLetterPercent * line + 99) / 100;
    return (100 - kClearPercent) * least_letter > 100 * missed;
}

// white_lines: the lines of white letters in the solid `box` (page pixels) of `ink`: runs of
// lines and single lines along its top or bottom edge, as for dark letters, found on the box's
// ink inverted (not dilated: the few white dots of a tint stay specks), in page pixels.
std::vector<Rect> white_lines(PIX* ink, const Rect& box, int32_t line) {
    std::vector<Rect> out;
    // The marks are labelled on the page and put in the part's pixels, its corner on the page.
    const bool blank = true;
    std::vector<Rect> marks = specks_go(box, line) ? unspecked_mark_boxes(ink, box, blank) : blank_mark_boxes(ink, box);
    if (marks.empty()) return out;
    const int32_t dx = std::max(box.left, 0);
    const int32_t dy = std::max(box.top, 0);
    for (Rect& r : marks) r = Rect{r.left - dx, r.top - dy, r.right - dx, r.bottom - dy};
    const Rect inside{0, 0, width(box) - 1, height(box) - 1};
    std::vector<Rect> large;
    const std::vector<TextLine> lines = chain_lines(letters_in(marks, line, &large), line);
    out = runs_of(lines, line);
    for (const TextLine& t : lines)
        if (edge_line(t, inside, line, large, out)) out.push_back(t.box);
    for (Rect& r : out) r = Rect{r.left + box.left, r.top + box.top, r.right + box.left, r.bottom + box.top};
    return out;
}

}  // namespace

void find_text_in_figures(PIX* ink, GroupSet* set, int32_t line) {
    if (ink == nullptr || pixGetDepth(ink) != 1 || line <= 0) return;
    std::vector<RegionGroup>& groups = set->groups();
    const size_t count = groups.size();
    for (size_t f = 0; f < count; ++f) {
        if (!groups[f].alive || is_text(groups[f])) continue;
        const Rect box = groups[f].box;
        // Too narrow or too short a figure holds no line, whatever its ink (a solid bar may be a
        // line high); the ink is counted once, for both shares below.
        if (width(box) < kLineWidthLines * line || height(box) < line) continue;
        const int64_t inked = set->ink().count(box.left, box.top, box.right, box.bottom);
        const bool solid = height(box) <= kBarLines * line && inked * 100 >= kSolidPercent * area(box);
        if (height(box) < (solid ? 1 : kRunLines) * line) continue;
        // Text is never so dense; in a photograph or a tint only a line along an edge is looked for,
        // in a strip at the top and at the bottom, which spares the marks of the whole picture.
        const bool dense = inked * 100 >= kDensePercent * area(box);
        std::vector<Rect> areas{box};
        if (dense) {
            const int32_t strip = kStripLines * line;
            areas = {Rect{box.left, box.top, box.right, std::min(box.bottom, box.top + strip - 1)},
                     Rect{box.left, std::max(box.top, box.bottom - strip + 1), box.right, box.bottom}};
            if (areas[1].top <= areas[0].bottom) areas.pop_back();
        }
        std::vector<Rect> runs;
        // A solid bar or box carries its text in white: its letters are the holes in its ink.
        if (solid) runs = white_lines(ink, box, line);
        for (const Rect& part : areas) {
            // A dense part yields only lines along the edge, clear of graphics.
            if (dense && covered(ink, part, line)) continue;
            std::vector<Rect> large;
            // Beside a photograph the letters are not dilated: their descenders would run into it.
            const std::vector<TextLine> lines = chain_lines(letters_of(ink, part, line, set->dpi(), !dense, &large), line);
            std::vector<Rect> found = dense ? std::vector<Rect>{} : runs_of(lines, line);
            for (const TextLine& t : lines)
                if (edge_line(t, box, line, large, found)) found.push_back(t.box);
            runs.insert(runs.end(), found.begin(), found.end());
        }
        for (const Rect& run : runs) {
            RegionGroup piece = groups[f];
            piece.kind = RegionKind::kText;
            piece.role = TextRole::kParagraph;
            piece.box = run;
            piece.working = set->working_of(run);
            piece.figure = int32_t(f);  // grown and joined only within its figure
            groups.push_back(std::move(piece));
            set->measure(groups.size() - 1);
        }
    }
}

}  // namespace blockseg::host
