// regions_test.cpp - the region layer on drawn pages: paragraphs and columns joined, headings,
// rules and gutters kept apart, figures, and pages with no, one or thousands of blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "input/pix_ptr.h"
#include "pipeline/page_result.h"
#include "regions/build_regions.h"

namespace blockseg::host {
namespace {

constexpr int32_t kDpi = 300;
constexpr int32_t kPageWidth = 2400;
constexpr int32_t kPageHeight = 3000;
constexpr int32_t kLine = 30;      // height of a drawn text line, pixels
constexpr int32_t kPitch = 42;     // baseline to baseline
constexpr int32_t kWord = 14;      // blank between two words

// DrawnPage: a 1-bit page with drawn words, and the blocks a test hands to the layer.
class DrawnPage {
public:
    DrawnPage() : pix_(pixCreate(kPageWidth, kPageHeight, 1)) {
        page_.file = "drawn";
        page_.width = kPageWidth;
        page_.height = kPageHeight;
        page_.dpi = kDpi;
        page_.working = working_geometry(kPageWidth, kPageHeight, kDpi);
    }

    void ink(const Rect& r) {
        BOX* box = boxCreate(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
        pixSetInRect(pix_.get(), box);
        boxDestroy(&box);
    }

    // text: `lines` lines of words from left to right (inclusive) starting at top, line height
    // `line`; the last line ends at 60 % of the width.  Returns the rectangle of the ink.
    Rect text(int32_t left, int32_t right, int32_t top, int32_t lines, int32_t line = kLine, int32_t pitch = kPitch) {
        for (int32_t i = 0; i < lines; ++i) {
            const int32_t y = top + i * pitch;
            const int32_t end = i + 1 == lines && lines > 1 ? left + (right - left) * 6 / 10 : right;
            int32_t x = left;
            int32_t n = 0;
            while (x < end) {
                const int32_t w = std::min(end - x, 60 + 37 * ((n++ + i) % 3));
                ink(Rect{x, y, x + w - 1, y + line - 1});
                x += w + kWord;
            }
        }
        return Rect{left, top, right, top + (lines - 1) * pitch + line - 1};
    }

    // block: a block of the library's type over `source`; returns its reading-order number.
    int32_t block(const Rect& source, uint8_t type = 0) {
        PageBlock b;
        b.order = int32_t(page_.blocks.size()) + 1;
        b.type = type;
        b.source = source;
        b.working = Rect{source.left / 3, source.top / 3, source.right / 3, source.bottom / 3};
        page_.blocks.push_back(b);
        return b.order;
    }

    PageResult& build() {
        build_regions(pix_.get(), &page_);
        return page_;
    }

    PIX* pix() { return pix_.get(); }
    PageResult& page() { return page_; }

private:
    PixPtr pix_;
    PageResult page_;
};

Rect union_rect(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// members: the blocks of each region, in region order.
std::vector<std::vector<int32_t>> members(const PageResult& page) {
    std::vector<std::vector<int32_t>> out;
    for (const PageRegion& r : page.regions) out.push_back(r.blocks);
    return out;
}

// expect_sound: every block in a region, regions numbered 1..n and inside the page; a block in one
// region lies inside it (or, cut free of a rule, the text region inside the block); a block in several is either text divided (at a gutter, below a heading),
// its regions apart, or a figure with text regions found inside its own.
void expect_sound(const PageResult& page) {
    std::map<int32_t, std::vector<const PageRegion*>> seen;
    for (size_t i = 0; i < page.regions.size(); ++i) {
        const PageRegion& r = page.regions[i];
        EXPECT_EQ(r.order, int32_t(i) + 1);
        EXPECT_FALSE(r.blocks.empty());
        EXPECT_TRUE(std::is_sorted(r.blocks.begin(), r.blocks.end()));
        EXPECT_EQ(std::adjacent_find(r.blocks.begin(), r.blocks.end()), r.blocks.end()) << "a block listed twice";
        EXPECT_GE(r.source.left, 0);
        EXPECT_GE(r.source.top, 0);
        EXPECT_LT(r.source.right, page.width);
        EXPECT_LT(r.source.bottom, page.height);
        EXPECT_LE(r.source.left, r.source.right);
        EXPECT_LE(r.source.top, r.source.bottom);
        EXPECT_LT(r.working.right, page.working.width);
        EXPECT_LT(r.working.bottom, page.working.height);
        for (int32_t b : r.blocks) {
            seen[b].push_back(&r);
            ASSERT_GE(b, 1);
            ASSERT_LE(b, int32_t(page.blocks.size()));
        }
    }
    EXPECT_EQ(seen.size(), page.blocks.size());
    for (const auto& [block, regions] : seen) {
        const Rect& s = page.blocks[size_t(block - 1)].source;
        if (regions.size() == 1) {
            // A text region cut free of a rule or a frame its block took in lies inside the block.
            const Rect& r = regions[0]->source;
            const bool inside = s.left >= r.left && s.right <= r.right && s.top >= r.top && s.bottom <= r.bottom;
            const bool trimmed = regions[0]->kind == RegionKind::kText && r.left >= s.left && r.right <= s.right &&
                                 r.top >= s.top && r.bottom <= s.bottom;
            EXPECT_TRUE(inside || trimmed) << "block " << block;
            continue;
        }
        auto text = [](const PageRegion* r) { return r->kind == RegionKind::kText || r->kind == RegionKind::kVerticalText; };
        const auto figure = std::find_if(regions.begin(), regions.end(), [&](const PageRegion* r) { return !text(r); });
        if (figure != regions.end()) {
            const Rect& f = (*figure)->source;
            EXPECT_TRUE(s.left >= f.left && s.right <= f.right && s.top >= f.top && s.bottom <= f.bottom);
            for (const PageRegion* r : regions) {
                if (r == *figure) continue;
                EXPECT_TRUE(text(r)) << "block " << block;
                EXPECT_TRUE(r->source.left >= f.left && r->source.right <= f.right && r->source.top >= f.top &&
                            r->source.bottom <= f.bottom)
                    << "block " << block;
            }
            continue;
        }
        for (size_t i = 0; i < regions.size(); ++i) {
            EXPECT_TRUE(text(regions[i])) << "block " << block;
            for (size_t j = i + 1; j < regions.size(); ++j) {
                const Rect& a = regions[i]->source;
                const Rect& b = regions[j]->source;
                EXPECT_TRUE(a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top)
                    << "block " << block;
            }
        }
    }
}

TEST(Regions, PagesWithoutOrWithOneBlock) {
    DrawnPage empty;
    EXPECT_TRUE(empty.build().regions.empty());

    DrawnPage one;
    const Rect r = one.text(300, 1200, 300, 5);
    one.block(r);
    const PageResult& page = one.build();
    ASSERT_EQ(page.regions.size(), 1u);
    EXPECT_EQ(page.regions[0].blocks, std::vector<int32_t>{1});
    EXPECT_EQ(page.regions[0].kind, RegionKind::kText);
    expect_sound(page);
}

TEST(Regions, NoInkOrInkOfAnotherDepthStillGroupsEveryBlock) {
    for (int depth : {0, 8}) {
        DrawnPage drawn;
        drawn.block(Rect{100, 100, 900, 400});
        drawn.block(Rect{100, 430, 900, 700});
        drawn.block(Rect{1000, 100, 1500, 700}, 3);
        PixPtr grey(depth == 8 ? pixCreate(kPageWidth, kPageHeight, 8) : nullptr);
        build_regions(grey.get(), &drawn.page());
        expect_sound(drawn.page());
    }
}

TEST(Regions, PiecesOfOneParagraphJoinAndColumnsStayApart) {
    DrawnPage drawn;
    // Two columns of 12 lines with a 90-pixel gutter; the library cut each column in three, and
    // cut a line of the left column into two words-long pieces.
    const int32_t top = 400;
    const Rect left_col = drawn.text(300, 1150, top, 12);
    const Rect right_col = drawn.text(1240, 2090, top, 12);
    auto rows = [&](const Rect& col, int32_t first, int32_t last) {
        return Rect{col.left, top + first * kPitch, col.right, top + last * kPitch + kLine - 1};
    };
    const Rect piece = rows(left_col, 4, 4);
    drawn.block(rows(left_col, 0, 3));
    drawn.block(Rect{piece.left, piece.top, piece.left + 400, piece.bottom});
    drawn.block(Rect{piece.left + 500, piece.top, piece.right, piece.bottom});
    drawn.block(rows(left_col, 5, 11));
    drawn.block(rows(right_col, 0, 5));
    drawn.block(rows(right_col, 6, 11));
    const PageResult& page = drawn.build();
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1, 2, 3, 4}, {5, 6}}));
    expect_sound(page);
    EXPECT_EQ(page.regions[0].source.right, left_col.right);
}

TEST(Regions, ABlockOverTwoColumnsIsDividedAtTheGutter) {
    // One block over both columns (their lines happen to line up), then a block per column below:
    // the first block's pieces join the columns below them, and the left column is read first.
    DrawnPage drawn;
    const Rect left_top = drawn.text(300, 1150, 400, 5);
    const Rect right_top = drawn.text(1240, 2090, 400, 5);
    const Rect left_low = drawn.text(300, 1150, 400 + 5 * kPitch, 6);
    const Rect right_low = drawn.text(1240, 2090, 400 + 5 * kPitch, 6);
    drawn.block(union_rect(left_top, right_top));
    drawn.block(left_low);
    drawn.block(right_low);
    const PageResult& page = drawn.build();
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1, 2}, {1, 3}}));
    expect_sound(page);
    ASSERT_EQ(page.regions.size(), 2u);
    EXPECT_EQ(page.regions[0].source.right, left_low.right);
    EXPECT_EQ(page.regions[1].source.left, right_low.left);
}

// The cells of a row read as one block, the right one set a line's height lower than the left
// (no row holds ink of both): the blank between them still parts them.
TEST(Regions, CellsWhoseLinesDoNotShareARowAreDividedAtTheirGap) {
    DrawnPage drawn;
    const Rect left = drawn.text(300, 1150, 400, 1, 20);
    const Rect right = drawn.text(1240, 1900, 421, 1, 20);
    drawn.block(union_rect(left, right));
    const PageResult& page = drawn.build();
    expect_sound(page);
    ASSERT_EQ(page.regions.size(), 2u);
    EXPECT_LT(page.regions[0].source.right, right.left);
    EXPECT_EQ(page.regions[1].source.left, right.left);
}

// A blank of more than a line and a half within a line parts the cells of a table's row, but not
// a section number from its title.
TEST(Regions, ARowOfTableCellsIsDividedAndASectionNumberStaysWithItsTitle) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> words;  // left and right of each run of words
        size_t regions;
    };
    const Case cases[] = {
        {"cells", {{300, 560}, {640, 800}, {880, 1000}}, 3},
        {"section number", {{300, 330}, {400, 1000}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnPage drawn;
        drawn.block(drawn.text(300, 1400, 1000, 8));  // body text: the page's line height
        for (const auto& [left, right] : c.words) drawn.text(left, right, 400, 1);
        drawn.block(Rect{300, 400, c.words.back().second, 400 + kLine - 1});
        const PageResult& page = drawn.build();
        expect_sound(page);
        size_t of_row = 0;
        for (const PageRegion& r : page.regions) of_row += r.blocks == std::vector<int32_t>{2} ? 1 : 0;
        EXPECT_EQ(of_row, c.regions);
    }
}

TEST(Regions, ColumnsJoinedAcrossANarrowGutterArePartedAgain) {
    // Two columns of 12 lines, a gutter of 40 pixels (within a word space of the line height): the
    // first two lines of the right column, a block of their own, stand on the rows of the left
    // column's block as pieces of its lines would.
    DrawnPage drawn;
    const Rect left = drawn.text(300, 1150, 400, 12);
    const Rect right_top = drawn.text(1191, 2040, 400, 2);
    const Rect right_low = drawn.text(1191, 2040, 400 + 2 * kPitch, 10);
    // The blocks end at the last inked column, as the library's do.
    drawn.block(Rect{left.left, left.top, left.right - 1, left.bottom});
    drawn.block(Rect{right_top.left, right_top.top, right_top.right - 1, right_top.top + kPitch + kLine - 1});
    drawn.block(Rect{right_low.left, right_low.top, right_low.right - 1, right_low.bottom});
    const PageResult& page = drawn.build();
    expect_sound(page);
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}, {2, 3}}));
}

// Lines cut one block each on both sides of a blank 40 pixels wide (more than a line height,
// within a word space of the line joins): a gutter when the blank runs down through the lines
// above and below, a stretched space of one line when the lines around it cross it.
TEST(Regions, ABlankRecurringLineAfterLineIsAGutterNotAWordSpace) {
    const int32_t top = 400;
    const int32_t lines = 8;
    const int32_t gutter = 40;
    {
        SCOPED_TRACE("two columns cut line by line");
        DrawnPage drawn;
        std::vector<int32_t> left;
        std::vector<int32_t> right;
        for (int32_t i = 0; i < lines; ++i) {
            const int32_t y = top + i * kPitch;
            left.push_back(drawn.block(drawn.text(300, 1000, y, 1)));
            right.push_back(drawn.block(drawn.text(1000 + gutter, 1740, y, 1)));
        }
        const PageResult& page = drawn.build();
        expect_sound(page);
        EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{left, right}));
    }
    {
        SCOPED_TRACE("one line of a paragraph cut at a stretched space");
        DrawnPage drawn;
        drawn.block(drawn.text(300, 1740, top, 3));
        const int32_t y = top + 3 * kPitch;
        drawn.block(drawn.text(300, 1000, y, 1));
        drawn.block(drawn.text(1000 + gutter, 1740, y, 1));
        drawn.block(drawn.text(300, 1740, y + kPitch, 3));
        const PageResult& page = drawn.build();
        expect_sound(page);
        EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1, 2, 3, 4}}));
    }
}

TEST(Regions, ADisplayedLineBetweenParagraphsIsARegionOfItsOwn) {
    // Four lines ending short, a line indented and ending short, then four more lines: three
    // blocks.  Set off by a few more rows above and below than the lines leave, the line is a
    // display; at the text's own pitch it is a line of the text (a hanging line, an item).
    for (const int32_t set_off : {10, 0}) {
        SCOPED_TRACE(set_off);
        DrawnPage drawn;
        const Rect before = drawn.text(300, 1150, 400, 4);
        const Rect display = drawn.text(360, 800, before.bottom + 1 + kPitch - kLine + set_off, 1);
        const Rect after = drawn.text(300, 1150, display.bottom + 1 + kPitch - kLine + set_off, 4);
        drawn.block(Rect{before.left, before.top, before.right - 1, before.bottom});
        drawn.block(Rect{display.left, display.top, display.right - 1, display.bottom});
        drawn.block(Rect{after.left, after.top, after.right - 1, after.bottom});
        const PageResult& page = drawn.build();
        expect_sound(page);
        const auto expected = set_off > 0 ? std::vector<std::vector<int32_t>>{{1}, {2}, {3}}
                                           : std::vector<std::vector<int32_t>>{{1, 2, 3}};
        EXPECT_EQ(members(page), expected);
    }
}

TEST(Regions, ColumnsAreReadToTheirFootWhenTheirGapsLineUp) {
    // Two columns, each of two paragraphs after a blank line at the same height, under a title;
    // the library read across (left, right, left, right).
    DrawnPage drawn;
    const Rect title = drawn.text(600, 1800, 250, 1);
    const Rect left_top = drawn.text(300, 1150, 400, 5);
    const Rect right_top = drawn.text(1240, 2090, 400, 5);
    const Rect left_low = drawn.text(300, 1150, 400 + 6 * kPitch, 6);
    const Rect right_low = drawn.text(1240, 2090, 400 + 6 * kPitch, 6);
    const Rect footer = drawn.text(1100, 1300, 2800, 1);
    for (const Rect& r : {title, left_top, right_top, left_low, right_low, footer}) drawn.block(r);
    const PageResult& page = drawn.build();
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}, {2}, {4}, {3}, {5}, {6}}));
    expect_sound(page);
}

TEST(Regions, ARegionLowOnTheLeftIsReadAfterOneHighOnTheRight) {
    // A title page: a title on the left, a subtitle further down on the right, an imprint at the
    // foot on the left; nothing makes columns of them.
    DrawnPage drawn;
    drawn.block(drawn.text(300, 900, 400, 1, 60));
    drawn.block(drawn.text(1200, 2000, 600, 1));
    drawn.block(drawn.text(300, 1000, 2600, 2));
    const PageResult& page = drawn.build();
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}, {2}, {3}}));
    expect_sound(page);
}

TEST(Regions, AParagraphAcrossBothColumnsEndsThemAbove) {
    // Two columns above a paragraph set across both, two more below it; the library read down the
    // left side first.  The columns below are read after the wide paragraph, the right one above
    // it before.
    DrawnPage drawn;
    const Rect left_top = drawn.text(300, 1150, 400, 5);
    const Rect left_low = drawn.text(300, 1150, 400 + 10 * kPitch, 5);
    const Rect right_top = drawn.text(1240, 2090, 400, 5);
    const Rect across = drawn.text(300, 2090, 400 + 6 * kPitch, 3);
    const Rect right_low = drawn.text(1240, 2090, 400 + 10 * kPitch, 5);
    for (const Rect& r : {left_top, left_low, right_top, across, right_low}) drawn.block(r);
    const PageResult& page = drawn.build();
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}, {3}, {4}, {2}, {5}}));
    expect_sound(page);
}

TEST(Regions, APageNumberColumnIsReadWithTheEntriesItEnds) {
    // A table of contents in two sections: entries, dot leaders stopping short of a column of page
    // numbers; the library read both sections' entries before the numbers.
    DrawnPage drawn;
    constexpr int32_t kNumbers = 1900;  // left edge of the page numbers
    std::vector<Rect> entries;
    std::vector<Rect> numbers;
    for (int32_t section = 0; section < 2; ++section) {
        const int32_t top = 400 + section * 8 * kPitch;
        entries.push_back(drawn.text(300, 900, top, 5));
        for (int32_t line = 0; line < 5; ++line) {
            const int32_t y = top + line * kPitch;
            for (int32_t x = 960; x < kNumbers - 70; x += 20) drawn.ink(Rect{x, y + kLine - 5, x + 3, y + kLine - 2});
            drawn.ink(Rect{kNumbers, y, kNumbers + 18, y + kLine - 1});
        }
        numbers.push_back(Rect{kNumbers, top, kNumbers + 18, top + 4 * kPitch + kLine - 1});
    }
    for (const Rect& r : entries) drawn.block(r);
    for (const Rect& r : numbers) drawn.block(r);
    const PageResult& page = drawn.build();
    expect_sound(page);
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}, {3}, {2}, {4}}));
}

TEST(Regions, ANarrowCellOfATableIsNotReadBeforeTheColumnBesideIt) {
    // Left: two paragraphs parted by blank lines.  Right, beside the first: a table whose middle column
    // holds small low marks (symbols) and whose last column is narrow, as page numbers are; its
    // cells are read after the left column, not between its paragraphs.
    DrawnPage drawn;
    const Rect upper = drawn.text(300, 1150, 400, 5);
    const Rect lower = drawn.text(300, 1150, upper.bottom + 3 * kPitch, 5);
    const Rect names = drawn.text(1240, 1500, 400, 5);
    constexpr int32_t kNarrow = 1840;  // left edge of the narrow column
    for (int32_t row = 0; row < 5; ++row) {
        const int32_t y = 400 + row * kPitch;
        for (int32_t x = 1560; x < kNarrow - 70; x += 50) drawn.ink(Rect{x, y + 10, x + 9, y + 19});
        drawn.ink(Rect{kNarrow, y, kNarrow + 60, y + kLine - 1});
    }
    const Rect narrow{kNarrow, 400, kNarrow + 60, 400 + 4 * kPitch + kLine - 1};
    for (const Rect& r : {upper, lower, names, narrow}) drawn.block(r);
    const PageResult& page = drawn.build();
    expect_sound(page);
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}, {2}, {3}, {4}}));
}

TEST(Regions, ANumberColumnTypedAsVerticalTextLeavesItsEntriesText) {
    // Entries of a list, each a block of one short line, and the column of their numbers before
    // them read as one tall block of vertical text over all their rows: the region they make is
    // text, as most of its blocks are.
    DrawnPage drawn;
    constexpr int32_t kEntries = 8;
    std::vector<Rect> entries;
    for (int32_t i = 0; i < kEntries; ++i) {
        drawn.ink(Rect{300, 400 + i * kPitch, 330, 400 + i * kPitch + kLine - 1});
        entries.push_back(drawn.text(300, 700, 400 + i * kPitch, 1));
    }
    drawn.block(Rect{300, 400, 330, 400 + (kEntries - 1) * kPitch + kLine - 1}, 1);
    for (const Rect& r : entries) drawn.block(r);
    const PageResult& page = drawn.build();
    expect_sound(page);
    ASSERT_EQ(page.regions.size(), 1u);
    EXPECT_EQ(page.regions[0].kind, RegionKind::kText);
}

TEST(Regions, HeadingsRulesAndBlankLinesSeparateRegions) {
    DrawnPage drawn;
    const Rect heading = drawn.text(300, 900, 300, 1, 48);                     // larger type
    const Rect first = drawn.text(300, 1400, 300 + 48 + 20, 6);                // right below it
    const int32_t rule_top = first.bottom + 14;
    drawn.ink(Rect{300, rule_top, 1400, rule_top + 3});                        // a rule
    const Rect second = drawn.text(300, 1400, rule_top + 18, 4);
    const Rect third = drawn.text(300, 1400, second.bottom + 1 + kPitch, 4);  // after a blank line
    drawn.block(heading);
    drawn.block(first);
    drawn.block(second);
    drawn.block(third);
    const PageResult& page = drawn.build();
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}, {2}, {3}, {4}}));
    ASSERT_EQ(page.regions.size(), 4u);
    EXPECT_EQ(page.regions[0].role, TextRole::kHeading);
    EXPECT_EQ(page.regions[1].role, TextRole::kParagraph);
    expect_sound(page);
}

// A block whose first line is of larger type is divided below it, and both pieces list the block;
// a tall initial beside the first lines, or a first line of body type, leaves the block whole.
TEST(Regions, AHeadingInTheBlockOfItsParagraphIsDividedFromIt) {
    struct Case {
        const char* name;
        int32_t first_line;  // height of the first line, pixels
        bool initial;        // a tall initial runs the first three lines together
        bool divided;
    };
    const Case cases[] = {
        {"heading of larger type", 48, false, true},
        {"first line of body type", kLine, false, false},
        {"tall initial", kLine, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnPage drawn;
        const int32_t top = 400;
        const Rect first = drawn.text(c.initial ? 420 : 300, 900, top, 1, c.first_line);
        const Rect body = drawn.text(c.initial ? 420 : 300, 1400, first.bottom + 1 + kPitch - kLine, 6);
        if (c.initial) drawn.ink(Rect{300, top, 400, top + 2 * kPitch + kLine - 1});
        const Rect block{300, top, 1400, body.bottom};
        drawn.block(block);
        const PageResult& page = drawn.build();
        expect_sound(page);
        if (!c.divided) {
            EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}}));
            continue;
        }
        ASSERT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}, {1}}));
        EXPECT_EQ(page.regions[0].role, TextRole::kHeading);
        EXPECT_EQ(page.regions[0].source.bottom, first.bottom);
        EXPECT_LE(page.regions[0].source.right, first.right);
        EXPECT_EQ(page.regions[1].role, TextRole::kParagraph);
        EXPECT_EQ(page.regions[1].source.top, body.top);
    }
}

// A heading over a table of keys and descriptions, read by the library as a narrow column (the
// heading's first word and the keys) and a wide one (the rest of the heading and the
// descriptions): the joins take all of it into one group, which is divided below the heading.
TEST(Regions, AHeadingJoinedWithTheTableBelowItIsDividedAgain) {
    DrawnPage drawn;
    drawn.block(drawn.text(300, 1400, 1500, 8));  // body text: the page's line height
    const int32_t top = 400;
    const Rect first_word = drawn.text(300, 420, top, 1, 48);
    const Rect middle_word = drawn.text(460, 600, top, 1, 48);
    const Rect rest_words = drawn.text(640, 1000, top, 1, 48);
    const Rect keys = drawn.text(300, 400, top + 48 + 20, 5);
    const Rect descriptions = drawn.text(640, 1400, top + 48 + 20, 5);
    drawn.block(union_rect(first_word, keys), 1);
    drawn.block(middle_word);
    drawn.block(union_rect(rest_words, descriptions));
    const PageResult& page = drawn.build();
    expect_sound(page);
    ASSERT_GE(page.regions.size(), 3u);
    const PageRegion* heading = nullptr;
    for (const PageRegion& r : page.regions)
        if (r.role == TextRole::kHeading) heading = &r;
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->source.top, top);
    EXPECT_EQ(heading->source.bottom, top + 47);
}

// A rule under a heading, or a frame round it, that the library took into the heading's block is
// left out of the heading's region.
TEST(Regions, ARuleOrAFrameInAHeadingsBlockIsLeftOutOfItsRegion) {
    constexpr int32_t kRule = 5;     // thickness of a rule, pixels
    constexpr int32_t kMargin = 20;  // blank between a heading and its rule or frame
    for (const bool frame : {false, true}) {
        SCOPED_TRACE(frame ? "frame" : "rule below");
        DrawnPage drawn;
        drawn.block(drawn.text(300, 1400, 1000, 8));  // body text: the page's line height
        const Rect heading = drawn.text(500, 1000, 400, 1, 48);
        const Rect around{300, heading.top - kMargin - kRule, 1400, heading.bottom + kMargin + kRule};
        drawn.ink(Rect{around.left, around.bottom - kRule + 1, around.right, around.bottom});
        if (frame) {
            drawn.ink(Rect{around.left, around.top, around.right, around.top + kRule - 1});
            drawn.ink(Rect{around.left, around.top, around.left + kRule - 1, around.bottom});
            drawn.ink(Rect{around.right - kRule + 1, around.top, around.right, around.bottom});
        }
        drawn.block(Rect{around.left, frame ? around.top : heading.top, around.right, around.bottom});
        const PageResult& page = drawn.build();
        expect_sound(page);
        ASSERT_EQ(members(page), (std::vector<std::vector<int32_t>>{{2}, {1}}));
        const Rect& r = page.regions[0].source;
        EXPECT_EQ(r.top, heading.top);
        EXPECT_EQ(r.bottom, heading.bottom);
        EXPECT_EQ(r.left, heading.left);
        EXPECT_LE(r.right, heading.right);
        EXPECT_GT(r.right, heading.right - kWord - kLine);
        EXPECT_EQ(page.regions[0].role, TextRole::kHeading);
    }
}

// A table's rule across a narrow column of numbers divides the column's head from its numbers; a
// bar no longer than the column is wide (a letter's) does not.
TEST(Regions, ATablesRuleDividesANarrowColumnBelowItsHead) {
    constexpr int32_t kColumnRight = 340;  // the column: 41 pixels wide, a cell a line
    for (const int32_t rule_right : {1300, kColumnRight}) {
        SCOPED_TRACE(rule_right == kColumnRight ? "bar" : "rule");
        DrawnPage drawn;
        drawn.block(drawn.text(600, 1700, 1000, 8));  // body text: the page's line height
        const Rect head = drawn.text(300, kColumnRight, 400, 1);
        drawn.ink(Rect{300, head.bottom + 8, rule_right, head.bottom + 11});
        const Rect numbers = drawn.text(300, kColumnRight, head.bottom + 24, 5);
        drawn.block(Rect{300, head.top, kColumnRight, numbers.bottom});
        const PageResult& page = drawn.build();
        expect_sound(page);
        std::vector<Rect> of_column;
        for (const PageRegion& r : page.regions)
            if (r.blocks == std::vector<int32_t>{2}) of_column.push_back(r.source);
        if (rule_right == kColumnRight) {
            EXPECT_EQ(of_column.size(), 1u);
            continue;
        }
        ASSERT_EQ(of_column.size(), 2u);
        std::sort(of_column.begin(), of_column.end(), [](const Rect& a, const Rect& b) { return a.top < b.top; });
        EXPECT_EQ(of_column[0].bottom, head.bottom);
        EXPECT_EQ(of_column[1].top, numbers.top);
    }
}

// Two single lines of one type size join though capitals, parentheses and descenders make one of
// them much taller than a line of small letters; a single line of larger type stays apart.
TEST(Regions, TwoSingleLinesAreComparedByTheirLowerCaseLetters) {
    constexpr int32_t kSmall = 20;  // height of lower-case letters, pixels
    constexpr int32_t kStroke = 3;  // width of a tall letter's stroke, pixels
    struct Case {
        const char* name;
        int32_t upper_small;  // lower-case height of the upper line
        bool strokes;         // the upper line holds tall letters
        bool joined;
    };
    const Case cases[] = {
        {"capitals and parentheses", kSmall, true, true},
        {"larger type", kSmall * 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnPage drawn;
        const int32_t top = 400;
        const Rect upper = drawn.text(300, 1400, top, 1, c.upper_small);
        Rect upper_ink = upper;
        if (c.strokes) {
            for (int32_t x = 320; x < 1400; x += 150) drawn.ink(Rect{x, top - 10, x + kStroke - 1, top + kSmall + 6});
            upper_ink = Rect{upper.left, top - 10, upper.right, top + kSmall + 6};
        }
        const Rect lower = drawn.text(300, 1400, upper_ink.bottom + 13, 1, kSmall);
        drawn.block(upper_ink);
        drawn.block(lower);
        const PageResult& page = drawn.build();
        const auto expected = c.joined ? std::vector<std::vector<int32_t>>{{1, 2}}
                                       : std::vector<std::vector<int32_t>>{{1}, {2}};
        EXPECT_EQ(members(page), expected);
        expect_sound(page);
    }
}

// A line the library left out of every block just below a paragraph belongs to the paragraph:
// a short word whose ascender's thin stem holds too few pixels a row to count as ink, a figure
// whose thin curves leave it in pieces, a line below a single line of capitals, which measures
// lower than the body lines, or below a single line set at the page's wide pitch; a thin mark
// followed by more than a line's height of ink is no line.
TEST(Regions, LinesLeftOutBelowAParagraphAreTakenIn) {
    struct Case {
        const char* name;
        int32_t lines;       // lines of the paragraph's block
        int32_t line;        // their height
        int32_t pitch;       // baseline to baseline, also to the line left out
        int32_t stem;        // rows of a thin stem above the left-out line's letters (0: none)
        int32_t letters;     // rows of those letters
        bool pieces;         // the letters are bands of 4 rows apart by 3 rows of a thin stroke
        int32_t body_pitch;  // of the page's body text
        bool taken;
    };
    const Case cases[] = {
        {"short word under a thin ascender", 4, kLine, kPitch, 8, 20, false, kPitch, true},
        {"figure in pieces", 4, kLine, kPitch, 0, 25, true, kPitch, true},
        {"line under a single line of capitals", 1, 20, 36, 0, 20, false, kPitch, true},
        {"line under a single line, set at the page's pitch", 1, kLine, 56, 0, kLine, false, 56, true},
        {"thin mark over a tall graphic", 4, kLine, kPitch, 10, 3 * kLine, false, kPitch, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnPage drawn;
        drawn.block(drawn.text(1500, 2200, 300, 10, kLine, c.body_pitch));  // body text: the page's lines
        const Rect paragraph = drawn.text(300, 1400, 400, c.lines, c.line, c.pitch);
        drawn.block(paragraph);
        const int32_t top = 400 + c.lines * c.pitch;
        if (c.stem > 0) {
            drawn.ink(Rect{300, top, 305, top + 1});               // the serif atop the stem
            drawn.ink(Rect{300, top + 2, 301, top + c.stem - 1});  // two pixels a row
        }
        const Rect left_out{300, top + c.stem, 320, top + c.stem + c.letters - 1};
        if (c.pieces) {
            for (int32_t y = left_out.top; y <= left_out.bottom; y += 7) {
                drawn.ink(Rect{left_out.left, y, left_out.right, std::min(y + 3, left_out.bottom)});
                drawn.ink(Rect{left_out.left, y, left_out.left + 1, std::min(y + 6, left_out.bottom)});
            }
        } else {
            drawn.ink(left_out);
        }
        const PageResult& page = drawn.build();
        expect_sound(page);
        ASSERT_EQ(page.regions.size(), 2u);
        const PageRegion& region = page.regions[0].blocks == std::vector<int32_t>{2} ? page.regions[0] : page.regions[1];
        EXPECT_EQ(region.source.bottom >= left_out.bottom, c.taken) << region.source.bottom;
    }
}

// The numbers along a plot's axis, just below the plot and in no block, stay out of the axis
// title's region under them.
TEST(Regions, AFiguresLabelsAreNotTakenIntoTheTextBelowIt) {
    DrawnPage drawn;
    drawn.block(drawn.text(1500, 2200, 300, 10));  // body text: the page's line height
    const Rect plot{300, 300, 1200, 900};
    drawn.ink(Rect{plot.left, plot.top, plot.right, plot.top + 3});
    drawn.ink(Rect{plot.left, plot.bottom - 3, plot.right, plot.bottom});
    drawn.ink(Rect{plot.left, plot.top, plot.left + 3, plot.bottom});
    drawn.ink(Rect{plot.right - 3, plot.top, plot.right, plot.bottom});
    for (int32_t d = 0; d < 500; d += 4) drawn.ink(Rect{plot.left + 100 + d, plot.top + 50 + d, plot.left + 103 + d, plot.top + 53 + d});
    drawn.block(plot, 2);
    for (int32_t x = plot.left; x < plot.right; x += 150) drawn.ink(Rect{x, plot.bottom + 8, x + 18, plot.bottom + 8 + kLine - 1});
    const Rect title = drawn.text(500, 1000, plot.bottom + 8 + kPitch, 1);
    const int32_t title_block = drawn.block(title);
    const PageResult& page = drawn.build();
    expect_sound(page);
    const auto of_title = std::find_if(page.regions.begin(), page.regions.end(), [&](const PageRegion& r) {
        return r.blocks == std::vector<int32_t>{title_block};
    });
    ASSERT_NE(of_title, page.regions.end());
    EXPECT_GE(of_title->source.top, title.top - 2);
}

// A number set off by a quad before a heading (in no block) belongs to the heading's region; a
// cell of a table beside another, the gutter between them blank in the rows above, does not.
TEST(Regions, ANumberBeforeAHeadingIsTakenInAndACellOfATableIsNot) {
    for (const bool table : {false, true}) {
        SCOPED_TRACE(table ? "table" : "heading");
        DrawnPage drawn;
        const int32_t top = 400;
        if (table) {
            for (int32_t row = -1; row <= 1; row += 2) {  // the rows above and below, in no block
                drawn.ink(Rect{280, top + row * kPitch, 324, top + row * kPitch + kLine - 1});
                drawn.ink(Rect{410, top + row * kPitch, 700, top + row * kPitch + kLine - 1});
            }
        }
        const Rect number{300, top, 324, top + kLine - 1};
        drawn.ink(number);
        drawn.block(drawn.text(377, 700, top, 1));
        drawn.block(drawn.text(300, 1400, top + 2 * kPitch, 5));
        const PageResult& page = drawn.build();
        expect_sound(page);
        ASSERT_FALSE(page.regions.empty());
        EXPECT_EQ(page.regions[0].blocks, std::vector<int32_t>{1});
        EXPECT_EQ(page.regions[0].source.left, table ? 377 : number.left);
    }
}

// Lines set flush left or right join whatever their widths (ragged lines, a table's column), unless
// a gutter runs through them (rows of a table read across its columns) or one is of larger type.
TEST(Regions, LinesSetFlushJoinButNotAcrossATableOrALargerSize) {
    const int32_t top = 400;
    const int32_t widths[] = {400, 900, 300, 700, 500};
    {
        SCOPED_TRACE("ragged lines and a table's two columns, a block a cell");
        DrawnPage drawn;
        for (int32_t i = 0; i < 5; ++i) drawn.block(drawn.text(300, 300 + widths[i], top + i * kPitch, 1));
        for (int32_t i = 0; i < 5; ++i) drawn.block(drawn.text(1500, 1500 + widths[4 - i] / 2, top + i * kPitch, 1));
        const PageResult& page = drawn.build();
        EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}}));
        expect_sound(page);
    }
    {
        SCOPED_TRACE("a column of figures set flush right, a block a figure");
        DrawnPage drawn;
        const int32_t figures[] = {40, 90, 60, 30, 75};
        for (int32_t i = 0; i < 5; ++i) drawn.block(drawn.text(1000 - figures[i], 1000, top + i * kPitch, 1));
        const PageResult& page = drawn.build();
        EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1, 2, 3, 4, 5}}));
        expect_sound(page);
    }
    {
        SCOPED_TRACE("a block a row of the table");
        DrawnPage drawn;
        const int32_t labels[] = {60, 80, 50, 70, 60};  // narrow enough to stay with the rest of their row
        for (int32_t i = 0; i < 5; ++i) {
            const Rect label = drawn.text(300, 300 + labels[i], top + i * kPitch, 1);
            drawn.block(union_rect(label, drawn.text(500, 500 + widths[i], top + i * kPitch, 1)));
        }
        const PageResult& page = drawn.build();
        EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}, {2}, {3}, {4}, {5}}));
        expect_sound(page);
    }
    {
        SCOPED_TRACE("a name a size larger above an address");
        DrawnPage drawn;
        drawn.block(drawn.text(300, 700, top, 1, kLine * 6 / 5));
        drawn.block(drawn.text(300, 1000, top + kLine * 6 / 5 + 12, 4));
        const PageResult& page = drawn.build();
        EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1}, {2}}));
        expect_sound(page);
    }
}

// A first line whose opening words no block took in ends flush with the paragraph below and joins
// it; a centred line at the same distance does not.
TEST(Regions, AFirstLineCutShortJoinsItsParagraph) {
    struct Case {
        const char* name;
        int32_t left, right;  // the line's block
        bool joined;
    };
    const Case cases[] = {
        {"first words left out", 800, 1500, true},
        {"centred line", 600, 1200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnPage drawn;
        const int32_t top = 400;
        if (c.joined) drawn.text(300, 380, top, 1);  // the words no block took in
        drawn.block(drawn.text(c.left, c.right, top, 1));
        const Rect body = drawn.text(300, 1500, top + kPitch, 5);
        drawn.block(body);
        const PageResult& page = drawn.build();
        const auto expected = c.joined ? std::vector<std::vector<int32_t>>{{1, 2}}
                                       : std::vector<std::vector<int32_t>>{{1}, {2}};
        EXPECT_EQ(members(page), expected);
        expect_sound(page);
        if (c.joined) {
            EXPECT_EQ(page.regions[0].source.left, body.left);
        }
    }
}

// Two pieces of one column whose lines differ in height (one holds parentheses and descenders on
// every line) follow each other at one pitch and join; smaller type at a smaller pitch stays apart.
TEST(Regions, PiecesOfOnePitchJoinThoughTheirLineHeightsDiffer) {
    constexpr int32_t kSmall = 24;   // height of a line of small letters, pixels
    constexpr int32_t kStroke = 3;   // width of a tall letter's stroke, pixels
    constexpr int32_t kAbove = 8;    // rows a tall letter rises above the small letters
    constexpr int32_t kBelow = 6;    // rows it reaches below them
    const int32_t top = 400;
    for (const bool same_pitch : {true, false}) {
        SCOPED_TRACE(same_pitch ? "one pitch" : "smaller type");
        DrawnPage drawn;
        const Rect upper = drawn.text(300, 1400, top, 2, kSmall);
        for (int32_t line = 0; line < 2; ++line)
            for (int32_t x = 320; x < 1400; x += 150) {
                const int32_t y = top + line * kPitch;
                drawn.ink(Rect{x, y - kAbove, x + kStroke - 1, y + kSmall + kBelow - 1});
            }
        drawn.block(Rect{upper.left, upper.top - kAbove, upper.right, upper.bottom + kBelow});
        const int32_t pitch = same_pitch ? kPitch : kPitch * 2 / 3;
        drawn.block(drawn.text(300, 1400, top + 2 * kPitch, 3, same_pitch ? kSmall : kSmall * 2 / 3, pitch));
        const PageResult& page = drawn.build();
        const auto expected = same_pitch ? std::vector<std::vector<int32_t>>{{1, 2}}
                                         : std::vector<std::vector<int32_t>>{{1}, {2}};
        EXPECT_EQ(members(page), expected);
        expect_sound(page);
    }
}

// The lines of a code listing, indented in steps, in type whose small letters differ in height
// (the indented lines' are lower, the others hold parentheses reaching below), follow one another
// at the body's pitch: one region.
TEST(Regions, LinesOfAListingAtTheBodysPitchJoin) {
    constexpr int32_t kCode = 20;    // height of the small letters of the lines flush left, pixels
    constexpr int32_t kLower = 15;   // and of the indented lines
    constexpr int32_t kReach = 8;    // rows ascenders reach above the small letters, parentheses below
    constexpr int32_t kStroke = 3;   // width of a parenthesis, pixels
    DrawnPage drawn;
    const int32_t indents[] = {0, 60, 0, 60, 60, 0};
    const int32_t top = 400;
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t left = 300 + indents[i];
        const int32_t y = top + i * kPitch;
        const bool flush = indents[i] == 0;
        const int32_t small = flush ? kCode : kLower;
        const int32_t below = flush ? kReach : 0;  // ascenders above every line, parentheses below too
        const Rect line = drawn.text(left, left + 300 + 40 * (i % 3), y, 1, small);
        for (int32_t x = left + 20; x < line.right; x += 90) drawn.ink(Rect{x, y - kReach, x + kStroke - 1, y + small + below - 1});
        drawn.block(Rect{line.left, y - kReach, line.right, y + small + below - 1});
    }
    drawn.block(drawn.text(1500, 2200, 300, 10));  // body text: the page's pitch
    const PageResult& page = drawn.build();
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1, 2, 3, 4, 5, 6}, {7}}));
    expect_sound(page);
}

// A section number and its title, set far apart on one justified line, are one line when the
// text below fills the space between them; a label before the first line of the next column, and
// the heads of a table's columns over its rule and rows, are not.
TEST(Regions, AStretchedSpaceJoinsALineButNotAGutterOrATablesHeads) {
    enum class Below { kParagraph, kColumns, kTable };
    struct Case {
        const char* name;
        Below below;
        bool joined;
    };
    const Case cases[] = {
        {"section number and title", Below::kParagraph, true},
        {"label before the next column", Below::kColumns, false},
        {"heads of a table over its rule", Below::kTable, false},
    };
    const int32_t top = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawnPage drawn;
        const int32_t number = drawn.block(drawn.text(300, 360, top, 1));
        const int32_t title = drawn.block(drawn.text(c.below == Below::kColumns ? 600 : 560, 1400, top, 1));
        const int32_t below = top + 2 * kPitch;
        switch (c.below) {
            case Below::kParagraph:
                drawn.block(drawn.text(300, 1400, below, 4));
                break;
            case Below::kColumns:
                drawn.block(drawn.text(300, 500, below - kPitch, 5));
                drawn.block(drawn.text(600, 1400, below - kPitch, 5));
                break;
            case Below::kTable:
                drawn.ink(Rect{300, top + kLine + 6, 1400, top + kLine + 8});
                for (int32_t row = 0; row < 4; ++row) {
                    drawn.block(drawn.text(300, 340, below + row * kPitch, 1));
                    drawn.block(drawn.text(560, 1400, below + row * kPitch, 1));
                }
                break;
        }
        const PageResult& page = drawn.build();
        expect_sound(page);
        bool together = false;
        for (const PageRegion& r : page.regions)
            together = together || (std::count(r.blocks.begin(), r.blocks.end(), number) == 1 &&
                                    std::count(r.blocks.begin(), r.blocks.end(), title) == 1);
        EXPECT_EQ(together, c.joined);
    }
}

// A line of small letters as high as the lines above it, made taller by parentheses and
// descenders, continues them; the same line above them stays apart (it may be their heading).
TEST(Regions, ALineTallerByItsParenthesesContinuesTheLinesAboveIt) {
    constexpr int32_t kSmall = 24;   // height of small letters, pixels
    constexpr int32_t kAbove = 8;    // rows parentheses reach above them
    constexpr int32_t kBelow = 16;   // and below them
    constexpr int32_t kStroke = 3;   // width of a parenthesis, pixels
    for (const bool tall_below : {true, false}) {
        SCOPED_TRACE(tall_below ? "tall line below" : "tall line above");
        DrawnPage drawn;
        const int32_t top = 400;
        const int32_t tall_top = tall_below ? top + 2 * kPitch : top;
        const Rect tall = drawn.text(300, 1400, tall_top, 1, kSmall);
        for (int32_t x = 320; x < tall.right; x += 120) drawn.ink(Rect{x, tall_top - kAbove, x + kStroke - 1, tall_top + kSmall + kBelow - 1});
        const Rect tall_ink{tall.left, tall_top - kAbove, tall.right, tall_top + kSmall + kBelow - 1};
        const Rect pair = drawn.text(300, 800, tall_below ? top : top + kPitch + kBelow, 2, kSmall);
        if (tall_below) drawn.block(pair);
        drawn.block(tall_ink);
        if (!tall_below) drawn.block(pair);
        const PageResult& page = drawn.build();
        const auto expected = tall_below ? std::vector<std::vector<int32_t>>{{1, 2}}
                                         : std::vector<std::vector<int32_t>>{{1}, {2}};
        EXPECT_EQ(members(page), expected);
        expect_sound(page);
    }
}

// Specks in the blank between two pieces of a paragraph (a poor scan) are no rule: the pieces join.
TEST(Regions, SpecksBetweenTwoPiecesOfAParagraphAreNoRule) {
    constexpr int32_t kSpeck = 3;  // side of a speck, pixels
    DrawnPage drawn;
    const int32_t top = 400;
    drawn.block(drawn.text(300, 1400, top, 4));
    drawn.block(drawn.text(300, 1400, top + 4 * kPitch, 4));
    const int32_t gap = top + 3 * kPitch + kLine + 4;  // inside the blank below the first piece's last line
    for (int32_t x = 350; x < 1400; x += 230) drawn.ink(Rect{x, gap, x + kSpeck - 1, gap + kSpeck - 1});
    const PageResult& page = drawn.build();
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1, 2}}));
    expect_sound(page);
}

// Two lines of code one body pitch apart, the first of small letters only, the second reaching
// below them with brackets: the blank between them is wider than a line's own, yet they join.
TEST(Regions, TwoLinesOfCodeOneBodyPitchApartJoin) {
    constexpr int32_t kSmall = 16;   // height of small letters, pixels
    constexpr int32_t kBrackets = 10;  // rows brackets reach below them
    constexpr int32_t kStroke = 3;   // width of a bracket, pixels
    DrawnPage drawn;
    const int32_t top = 400;
    drawn.block(drawn.text(300, 700, top, 1, kSmall));
    const Rect second = drawn.text(300, 1000, top + kPitch, 1, kSmall);
    for (int32_t x = 320; x < second.right; x += 110) drawn.ink(Rect{x, second.top, x + kStroke - 1, second.bottom + kBrackets});
    drawn.block(Rect{second.left, second.top, second.right, second.bottom + kBrackets});
    drawn.block(drawn.text(1500, 2200, 300, 10));  // body text: the page's pitch
    const PageResult& page = drawn.build();
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1, 2}, {3}}));
    expect_sound(page);
}

// A key in type of one width above the lines of its table column, its small letters lower than
// theirs, one of their pitches above them and set flush with them: one region.
TEST(Regions, ALineOneOfTheirPitchesAboveLinesOfOtherLettersJoinsThem) {
    constexpr int32_t kSmall = 15;   // height of the key's small letters, pixels
    constexpr int32_t kRise = 8;     // rows its ascenders rise above them
    constexpr int32_t kStroke = 3;   // width of an ascender, pixels
    DrawnPage drawn;
    const int32_t top = 400;
    const Rect key = drawn.text(300, 700, top + kRise, 1, kSmall);
    for (int32_t x = 310; x < key.right; x += 100) drawn.ink(Rect{x, top, x + kStroke - 1, key.bottom});
    drawn.block(Rect{key.left, top, key.right, key.bottom});
    drawn.block(drawn.text(300, 1400, top + kPitch, 3));
    const PageResult& page = drawn.build();
    EXPECT_EQ(members(page), (std::vector<std::vector<int32_t>>{{1, 2}}));
    expect_sound(page);
}

TEST(Regions, FiguresJoinTheirPiecesAndKeepCaptionsAndLabels) {
    DrawnPage drawn;
    drawn.ink(Rect{300, 300, 1300, 1300});
    const int32_t picture = drawn.block(Rect{300, 300, 1300, 800}, 3);
    const int32_t drawing = drawn.block(Rect{300, 805, 1300, 1300}, 2);
    const Rect label = drawn.text(400, 600, 1000, 1);
    const int32_t label_block = drawn.block(label);
    const Rect caption = drawn.text(300, 1100, 1340, 2);
    const int32_t caption_block = drawn.block(caption);
    const Rect body = drawn.text(1500, 2200, 300, 10);
    const int32_t body_block = drawn.block(body);
    const PageResult& page = drawn.build();
    expect_sound(page);
    std::map<int32_t, const PageRegion*> of_block;
    for (const PageRegion& r : page.regions)
        for (int32_t b : r.blocks) of_block[b] = &r;
    EXPECT_EQ(of_block[picture], of_block[drawing]);
    EXPECT_NE(of_block[picture]->kind, RegionKind::kText);
    EXPECT_EQ(of_block[label_block]->kind, RegionKind::kText);
    EXPECT_NE(of_block[label_block], of_block[caption_block]);
    EXPECT_EQ(of_block[caption_block]->role, TextRole::kCaption);
    EXPECT_EQ(of_block[body_block]->blocks, std::vector<int32_t>{body_block});
}

// The library typed a piece of a thin frame as text and left the rest of it in no block: the
// region is a drawing over the whole frame, also from a piece of one side only, whose stroke runs
// on only above and below it.  A row of a ruled table, as thin in ink but holding letters, stays
// text.  Strokes that the piece's edge cuts to the size of letters are no letters.
TEST(Regions, APieceOfADrawingTypedAsTextGrowsOverTheDrawing) {
    enum class Piece { kFrame, kSide, kCutStrokes, kTableRow };
    for (const Piece kind : {Piece::kFrame, Piece::kSide, Piece::kCutStrokes, Piece::kTableRow}) {
        const bool letters = kind == Piece::kTableRow;
        SCOPED_TRACE(letters ? "table row" : kind == Piece::kFrame ? "piece of a drawing"
                     : kind == Piece::kSide                        ? "piece of a side"
                                                                   : "strokes cut by the piece");
        DrawnPage drawn;
        drawn.block(drawn.text(1500, 2200, 300, 10));  // body text: the page's line height
        const Rect frame{300, 300, 800, 800};
        drawn.ink(Rect{frame.left, frame.top, frame.right, frame.top + 1});
        drawn.ink(Rect{frame.left, frame.bottom - 1, frame.right, frame.bottom});
        drawn.ink(Rect{frame.left, frame.top, frame.left + 1, frame.bottom});
        drawn.ink(Rect{frame.right - 1, frame.top, frame.right, frame.bottom});
        Rect piece{500, 290, 580, 340};
        if (kind == Piece::kSide) {
            // A tick on the left side, within the piece: the side runs on above and below it only.
            piece = Rect{frame.left - 40, 520, frame.left + 40, 570};
            drawn.ink(Rect{frame.left, 545, frame.left + 30, 546});
        }
        if (kind == Piece::kCutStrokes) {
            // Hatching below the frame's top side, each stroke a pixel wide: inside the piece its
            // rows are as tall as letters, and they run on far below it.
            piece = Rect{460, 290, 640, 325};
            for (const int32_t x : {500, 540, 580}) drawn.ink(Rect{x, frame.top + 3, x, frame.top + 303});
        }
        if (letters) {
            piece = Rect{frame.left, 500, frame.right, 600};
            for (int32_t x = 400; x < 520; x += 40) drawn.ink(Rect{x, 540, x + 14, 540 + kLine - 1});
        }
        drawn.block(piece);
        const PageResult& page = drawn.build();
        expect_sound(page);
        ASSERT_EQ(page.regions.size(), 2u);
        const PageRegion& region = page.regions[0].blocks == std::vector<int32_t>{2} ? page.regions[0] : page.regions[1];
        EXPECT_EQ(region.kind, letters ? RegionKind::kText : RegionKind::kDrawing);
        if (!letters) {
            EXPECT_LE(region.source.left, frame.left);
            EXPECT_LE(region.source.top, frame.top);
            EXPECT_GE(region.source.right, frame.right);
            EXPECT_GE(region.source.bottom, frame.bottom);
        }
    }
}

TEST(Regions, LineArtTakenForTextBecomesADrawingAndDisplayTypeStaysText) {
    DrawnPage drawn;
    drawn.text(300, 1200, 300, 10);
    drawn.block(Rect{300, 300, 1200, 300 + 9 * kPitch + kLine - 1});
    // A frame with a diagonal: one "line" 600 pixels tall, little ink.
    const Rect art{1400, 300, 2000, 900};
    drawn.ink(Rect{art.left, art.top, art.right, art.top + 3});
    drawn.ink(Rect{art.left, art.bottom - 3, art.right, art.bottom});
    drawn.ink(Rect{art.left, art.top, art.left + 3, art.bottom});
    drawn.ink(Rect{art.right - 3, art.top, art.right, art.bottom});
    for (int32_t d = 0; d < 600; d += 4) drawn.ink(Rect{art.left + d, art.top + d, art.left + d + 3, art.top + d + 3});
    drawn.block(art);
    // Display type as tall: dense letters.
    const Rect title{300, 1200, 1900, 1450};
    for (int32_t x = title.left; x + 150 <= title.right; x += 200) drawn.ink(Rect{x, title.top, x + 150, title.bottom});
    drawn.block(title);
    const PageResult& page = drawn.build();
    ASSERT_EQ(page.regions.size(), 3u);
    EXPECT_EQ(page.regions[0].kind, RegionKind::kText);
    EXPECT_EQ(page.regions[1].kind, RegionKind::kDrawing);
    EXPECT_EQ(page.regions[2].kind, RegionKind::kText);
    expect_sound(page);
}

TEST(Regions, TextLinesInsideADrawingGetATextRegionAndScatteredDotsDoNot) {
    DrawnPage drawn;
    drawn.block(drawn.text(1500, 2200, 1600, 10));  // body text: the page's line height
    // A framed drawing with a triangle of strokes on its right and, on its left, eight rows of
    // letters (marks of a letter's size, a word space every fifth); then one of dots alone.
    auto frame = [&](const Rect& r) {
        drawn.ink(Rect{r.left, r.top, r.right, r.top + 3});
        drawn.ink(Rect{r.left, r.bottom - 3, r.right, r.bottom});
        drawn.ink(Rect{r.left, r.top, r.left + 3, r.bottom});
        drawn.ink(Rect{r.right - 3, r.top, r.right, r.bottom});
    };
    const Rect art{300, 300, 2000, 1300};
    frame(art);
    for (int32_t d = 0; d < 700; d += 3) drawn.ink(Rect{1200 + d, 1200 - d, 1203 + d, 1203 - d});
    Rect letters{INT32_MAX, INT32_MAX, 0, 0};
    for (int32_t row = 0; row < 8; ++row)
        for (int32_t n = 0, x = 400; n < 30; ++n, x += 22 + (n % 5 == 0 ? 14 : 0)) {
            const Rect mark{x, 400 + row * kPitch, x + 15, 400 + row * kPitch + kLine - 1};
            drawn.ink(mark);
            letters = union_rect(letters, mark);
        }
    const int32_t drawing = drawn.block(art, 2);
    const Rect dots_art{300, 1500, 1300, 2400};
    frame(dots_art);
    for (int32_t y = 1600; y < 2300; y += 90)
        for (int32_t x = 400; x < 1200; x += 120) drawn.ink(Rect{x, y, x + 20, y + 20});
    const int32_t dots = drawn.block(dots_art, 2);
    const PageResult& page = drawn.build();
    expect_sound(page);
    std::vector<const PageRegion*> of_drawing;
    std::vector<const PageRegion*> of_dots;
    for (const PageRegion& r : page.regions) {
        if (r.blocks == std::vector<int32_t>{drawing}) of_drawing.push_back(&r);
        if (r.blocks == std::vector<int32_t>{dots}) of_dots.push_back(&r);
    }
    ASSERT_EQ(of_drawing.size(), 2u);
    ASSERT_EQ(of_dots.size(), 1u);
    EXPECT_EQ(of_dots[0]->kind, RegionKind::kDrawing);
    const PageRegion* text = of_drawing[0]->kind == RegionKind::kText ? of_drawing[0] : of_drawing[1];
    const PageRegion* art_region = text == of_drawing[0] ? of_drawing[1] : of_drawing[0];
    EXPECT_EQ(art_region->kind, RegionKind::kDrawing);
    EXPECT_EQ(text->kind, RegionKind::kText);
    // The text region holds the letters and stays off the strokes on the right.
    EXPECT_LE(text->source.left, letters.left);
    EXPECT_LE(text->source.top, letters.top);
    EXPECT_GE(text->source.right, letters.right);
    EXPECT_GE(text->source.bottom, letters.bottom);
    EXPECT_LT(text->source.right, 1200);
}

TEST(Regions, ASentenceAlongAPicturesEdgeGetsATextRegion) {
    // One line of letters, then a solid picture just below it, the block taking in both; the
    // letters' descenders may come within a couple of pixels of the picture.
    for (const int32_t gap : {8, 2}) {
        SCOPED_TRACE(gap);
        DrawnPage drawn;
        drawn.block(drawn.text(1500, 2200, 1600, 10));  // body text: the page's line height
        Rect sentence{INT32_MAX, INT32_MAX, 0, 0};
        for (int32_t n = 0, x = 300; n < 30; ++n, x += 22 + (n % 5 == 0 ? 14 : 0)) {
            const Rect mark{x, 300, x + 15, 300 + kLine - 1 + (n % 4 == 0 ? 8 - gap : 0)};
            drawn.ink(mark);
            sentence = union_rect(sentence, mark);
        }
        drawn.ink(Rect{300, 300 + kLine + 8, 1300, 1200});
        const int32_t picture = drawn.block(Rect{300, 300, 1300, 1200}, 3);
        const PageResult& page = drawn.build();
        expect_sound(page);
        std::vector<const PageRegion*> of_picture;
        for (const PageRegion& r : page.regions)
            if (r.blocks == std::vector<int32_t>{picture}) of_picture.push_back(&r);
        ASSERT_EQ(of_picture.size(), 2u);
        const PageRegion* text = of_picture[0]->kind == RegionKind::kText ? of_picture[0] : of_picture[1];
        EXPECT_EQ(text->kind, RegionKind::kText);
        EXPECT_LE(text->source.left, sentence.left);
        EXPECT_GE(text->source.right, sentence.right);
        EXPECT_LE(text->source.top, sentence.top);
        EXPECT_LT(text->source.bottom, 300 + kLine + 8);
    }
}

TEST(Regions, WhiteLettersInASolidBarGetATextRegion) {
    DrawnPage drawn;
    drawn.block(drawn.text(1500, 2200, 1600, 10));  // body text: the page's line height
    // A running head set in white on a black bar, the whole bar one picture block.
    const Rect bar{100, 100, 1400, 100 + 2 * kLine};
    drawn.ink(bar);
    Rect sentence{INT32_MAX, INT32_MAX, 0, 0};
    for (int32_t n = 0, x = 150; n < 30; ++n, x += 22 + (n % 5 == 0 ? 14 : 0)) {
        const Rect letter{x, bar.top + kLine / 2, x + 15, bar.top + kLine / 2 + kLine - 1};
        BOX* hole = boxCreate(letter.left, letter.top, letter.right - letter.left + 1, letter.bottom - letter.top + 1);
        pixClearInRect(drawn.pix(), hole);
        boxDestroy(&hole);
        sentence = union_rect(sentence, letter);
    }
    const int32_t picture = drawn.block(bar, 3);
    const PageResult& page = drawn.build();
    expect_sound(page);
    const PageRegion* text = nullptr;
    for (const PageRegion& r : page.regions)
        if (r.blocks == std::vector<int32_t>{picture} && r.kind == RegionKind::kText) text = &r;
    ASSERT_NE(text, nullptr);
    EXPECT_LE(text->source.left, sentence.left);
    EXPECT_GE(text->source.right, sentence.right);
    EXPECT_LE(text->source.top, sentence.top);
    EXPECT_GE(text->source.bottom, sentence.bottom);
}

TEST(Regions, EveryTypeSideBySide) {
    DrawnPage drawn;
    for (uint8_t type = 0; type < 4; ++type) {
        const int32_t left = 100 + type * 560;
        if (type == 0) drawn.text(left, left + 500, 300, 8);
        else drawn.ink(Rect{left, 300, left + 500, 600});
        drawn.block(Rect{left, 300, left + 500, 600}, type);
    }
    const PageResult& page = drawn.build();
    ASSERT_EQ(page.regions.size(), 4u);
    std::set<RegionKind> kinds;
    for (const PageRegion& r : page.regions) kinds.insert(r.kind);
    EXPECT_EQ(kinds.size(), 4u);
    expect_sound(page);
}

TEST(Regions, ThousandsOfMarks) {
    // A grid of 60 x 60 marks, each its own block, some overlapping their neighbours.
    DrawnPage drawn;
    for (int32_t row = 0; row < 60; ++row)
        for (int32_t col = 0; col < 60; ++col) {
            const Rect mark{40 + col * 38, 40 + row * 48, 40 + col * 38 + 20 + (row % 3) * 10, 40 + row * 48 + 24};
            drawn.ink(mark);
            drawn.block(Rect{mark.left, mark.top, std::min(mark.right, kPageWidth - 1), mark.bottom},
                        uint8_t((row + col) % 7 == 0 ? 1 : 0));
        }
    const PageResult& page = drawn.build();
    EXPECT_FALSE(page.regions.empty());
    expect_sound(page);
}

}  // namespace
}  // namespace blockseg::host
