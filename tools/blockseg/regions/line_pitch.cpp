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
    // Buffers the thread keeps: the layer asks for the pitch of many rectangles a page.
    thread_local std::vector<int32_t> counts;
    thread_local std::vector<Run> runs;
    thread_local std::vector<int32_t> steps;
    runs.clear();
    steps.clear();
    int32_t blank = join + 1;
    int32_t tallest = 0;
    // Every row's ink within the box, counted in one call.
    counts.assign(size_t(std::max(0, box.bottom - box.top + 1)), 0);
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
    // above (a descender's tail, an underline) and starts none.  The steps between the lines'
    // first rows are taken as the lines are found.
    int32_t pending = -1;
    int32_t last_top = -1;
    for (const Run& r : runs) {
        const bool line = (r.bottom - r.top + 1) * 100 >= kLinePercent * tallest;
        if (pending < 0) pending = r.top;
        if (!line) continue;
        if (last_top >= 0) steps.push_back(pending - last_top);
        last_top = pending;
        pending = -1;
    }
    if (steps.empty()) return 0;
    const size_t mid = steps.size() / 2;
    std::nth_element(steps.begin(), steps.begin() + std::ptrdiff_t(mid), steps.end());
    return steps[mid];
}

}  // namespace blockseg::host
