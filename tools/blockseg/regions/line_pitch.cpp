// line_pitch.cpp - line pitch from the first rows of the runs of inked rows.
#include "regions/line_pitch.h"

#include <algorithm>
#include <vector>

namespace blockseg::host {

namespace {

constexpr int32_t kJoinRowsPerInch = 150;  // blank rows up to dpi / this still belong to one run
constexpr int32_t kLinePercent = 50;       // a run at least this share of the tallest is a line of its own

struct Run {
    int32_t top;
    int32_t bottom;
};

}  // namespace

int32_t line_pitch(const InkRows& ink, const Rect& box, int32_t dpi) {
    const int32_t join = std::max(1, dpi / kJoinRowsPerInch);
    std::vector<Run> runs;
    int32_t blank = join + 1;
    int32_t tallest = 0;
    // Every row's ink within the box, counted in one call.
    std::vector<int32_t> counts(size_t(std::max(0, box.bottom - box.top + 1)), 0);
    ink.rows_pixels(box.top, box.bottom, box.left, box.right, counts.data());
    for (int32_t y = box.top; y <= box.bottom; ++y) {
        if (counts[size_t(y - box.top)] == 0) {
            ++blank;
            continue;
        }
        if (blank <= join) runs.back().bottom = y;
        else runs.push_back(Run{y, y});
        tallest = std::max(tallest, runs.back().bottom - runs.back().top + 1);
        blank = 0;
    }
    // A low run followed by another starts that one's line; a low run at the foot ends the line
    // above (a descender's tail, an underline) and starts none.
    std::vector<int32_t> tops;
    int32_t pending = -1;
    for (const Run& r : runs) {
        const bool line = (r.bottom - r.top + 1) * 100 >= kLinePercent * tallest;
        if (pending < 0) pending = r.top;
        if (!line) continue;
        tops.push_back(pending);
        pending = -1;
    }
    if (tops.size() < 2) return 0;
    std::vector<int32_t> steps;
    steps.reserve(tops.size() - 1);
    for (size_t i = 1; i < tops.size(); ++i) steps.push_back(tops[i] - tops[i - 1]);
    const size_t mid = steps.size() / 2;
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(mid), steps.end());
    return steps[mid];
}

}  // namespace blockseg::host
