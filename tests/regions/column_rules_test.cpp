// column_rules_test.cpp - two stacked pieces of drawn lines: one column, or the cells of a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "input/pix_ptr.h"
#include "regions/draw_ink.h"
#include "pipeline/page_result.h"
#include "regions/column_rules.h"
#include "regions/ink_rows.h"
#include "regions/region_group.h"

namespace blockseg::host {
namespace {

constexpr int32_t kDpi = 300;
constexpr int32_t kWidth = 1800;
constexpr int32_t kHeight = 900;
constexpr int32_t kLine = 30;   // height of a drawn line, pixels
constexpr int32_t kPitch = 42;  // first row of one line to the first row of the next
constexpr int32_t kWord = 14;   // blank between two words
constexpr int32_t kLines = 5;   // lines of each piece
constexpr int32_t kLeft = 300;  // the pieces' columns: a left cell, a gutter, a right cell
constexpr int32_t kCellEnd = 800;
constexpr int32_t kCellStart = 1100;
constexpr int32_t kRight = 1500;

// words: a line of words from left to right (exclusive) at row top.
void words(PIX* pix, int32_t left, int32_t right, int32_t top) {
    for (int32_t x = left, n = 0; x < right; ++n) {
        const int32_t w = std::min(right - x, 60 + 37 * (n % 3));
        ink(pix, x, top, x + w - 1, top + kLine - 1);
        x += w + kWord;
    }
}

// Each line of a piece is a full line across both cells, or the words of one or both cells only.
enum class Line { kFull, kCells, kLeftCell, kRightCell };

void draw(PIX* pix, int32_t top, const std::vector<Line>& lines) {
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t y = top + int32_t(i) * kPitch;
        if (lines[i] == Line::kFull) words(pix, kLeft, kRight + 1, y);
        if (lines[i] == Line::kCells || lines[i] == Line::kLeftCell) words(pix, kLeft, kCellEnd, y);
        if (lines[i] == Line::kCells || lines[i] == Line::kRightCell) words(pix, kCellStart, kRight + 1, y);
    }
}

// A gutter through the lines next to the other piece parts them, even where the lines a little
// farther up hold words on one side of it only.
TEST(ColumnRules, StackedPiecesJoinUnlessAGutterRunsThroughThem) {
    const std::vector<Line> full(kLines, Line::kFull);
    const std::vector<Line> cells(kLines, Line::kCells);
    struct Case {
        const char* name;
        std::vector<Line> above;
        std::vector<Line> below;
        bool same;
    };
    const Case cases[] = {
        {"a paragraph continued", full, full, true},
        {"rows of a table's two cells", cells, cells, false},
        {"the lines before the last hold the left cell only", {Line::kCells, Line::kLeftCell, Line::kLeftCell, Line::kLeftCell, Line::kCells}, cells, false},
        {"the lines before the last hold the right cell only", {Line::kCells, Line::kRightCell, Line::kRightCell, Line::kRightCell, Line::kCells}, cells, false},
        {"the lines after the first hold the left cell only", cells, {Line::kCells, Line::kLeftCell, Line::kLeftCell, Line::kLeftCell, Line::kCells}, false},
    };
    constexpr int32_t kTop = 200;
    constexpr int32_t kBelowTop = kTop + kLines * kPitch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PixPtr pix(pixCreate(kWidth, kHeight, 1));
        draw(pix.get(), kTop, c.above);
        draw(pix.get(), kBelowTop, c.below);
        PageResult page;
        page.width = kWidth;
        page.height = kHeight;
        page.dpi = kDpi;
        for (const int32_t top : {kTop, kBelowTop}) {
            PageBlock b;
            b.order = int32_t(page.blocks.size()) + 1;
            b.source = Rect{kLeft, top, kRight, top + (kLines - 1) * kPitch + kLine - 1};
            b.working = Rect{b.source.left / 3, b.source.top / 3, b.source.right / 3, b.source.bottom / 3};
            page.blocks.push_back(b);
        }
        const InkRows rows(pix.get(), kDpi / 75);
        const GroupSet set(page, rows);
        JoinMemo memo(set);
        memo.track_boxes();
        const PageText text{kLine, kPitch - kLine, kPitch};
        EXPECT_EQ(same_column(set, &memo, text, 0, 1), c.same);
    }
}

}  // namespace
}  // namespace blockseg::host
