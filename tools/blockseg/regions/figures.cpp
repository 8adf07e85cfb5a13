// figures.cpp - figures: nearby pieces joined, labels inside them tagged, captions beside them.
#include "regions/figures.h"

namespace blockseg::host {

namespace {

constexpr int32_t kDrawingLines = 5;          // a "line" this many body lines tall is no text line
constexpr int32_t kDrawingInkPercent = 8;     // and line art covers less than this of its rectangle
constexpr int32_t kFigureGapPerInch = 20;     // pieces of one figure lie within dpi / this of each other
constexpr int32_t kInsidePercent = 75;        // share of a text group's area inside a figure to be its label
constexpr int32_t kCaptionLines = 4;          // a caption has at most this many lines
constexpr int32_t kCaptionGapLines = 2;       // and lies within this many line heights of its figure
constexpr int32_t kCaptionOverlapPercent = 50;  // of its width over the figure's columns

bool is_figure(const RegionGroup& g) {
    return g.alive && (g.kind == RegionKind::kFigure || g.kind == RegionKind::kDrawing);
}

// near: the rectangles overlap or are at most `gap` pixels apart in both directions.
bool near(const Rect& a, const Rect& b, int32_t gap) {
    return overlap_x(a, b) > -gap && overlap_y(a, b) > -gap;
}

}  // namespace

void retype_drawings(GroupSet* set, int32_t line) {
    if (line <= 0) return;
    for (RegionGroup& g : set->groups()) {
        if (!g.alive || !is_text(g) || g.lines.tallest < kDrawingLines * line) continue;
        const int64_t ink = set->ink().count(g.box.left, g.box.top, g.box.right, g.box.bottom);
        if (ink * 100 < kDrawingInkPercent * area(g.box)) g.kind = RegionKind::kDrawing;
    }
}

void join_figures(GroupSet* set) {
    std::vector<RegionGroup>& groups = set->groups();
    const int32_t gap = set->dpi() / kFigureGapPerInch;
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < groups.size(); ++i) {
            if (!is_figure(groups[i])) continue;
            for (size_t j = i + 1; j < groups.size(); ++j) {
                if (!is_figure(groups[j]) || !near(groups[i].box, groups[j].box, gap)) continue;
                set->join(i, j);
                joined = true;
            }
        }
    }
}

void mark_text_in_figures(GroupSet* set) {
    std::vector<RegionGroup>& groups = set->groups();
    for (RegionGroup& text : groups) {
        if (!text.alive || !is_text(text)) continue;
        for (size_t f = 0; f < groups.size(); ++f) {
            if (!is_figure(groups[f])) continue;
            if (intersection_area(text.box, groups[f].box) * 100 >= kInsidePercent * area(text.box)) {
                text.figure = int32_t(f);
                break;
            }
        }
    }
}

void mark_captions(GroupSet* set, int32_t line) {
    std::vector<RegionGroup>& groups = set->groups();
    for (RegionGroup& text : groups) {
        if (!text.alive || !is_text(text) || text.figure >= 0 || text.lines.lines > kCaptionLines) continue;
        for (const RegionGroup& figure : groups) {
            if (!is_figure(figure)) continue;
            const int32_t distance = -overlap_y(text.box, figure.box);
            const bool beside = distance >= 0 && distance <= kCaptionGapLines * line;
            if (beside && overlap_x(text.box, figure.box) * 100 >= kCaptionOverlapPercent * width(text.box)) {
                text.role = TextRole::kCaption;
                break;
            }
        }
    }
}

}  // namespace blockseg::host
