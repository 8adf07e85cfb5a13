// mark_boxes_test.cpp - the run-labelled marks of a 1-bpp image against Leptonica's flood-filled
// ones: the same rectangles in the same order, on random pages and on shapes whose parts meet late;
// a dilated part of a page against the part cut out and dilated by Leptonica.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "input/pix_ptr.h"
#include "regions/mark_boxes.h"

namespace blockseg::host {
namespace {

constexpr int32_t kWidth = 301;   // pixels: ten words and a part one
constexpr int32_t kHeight = 120;  // rows

// flood_boxes: the marks as Leptonica's 8-connected flood fill finds them.
std::vector<Rect> flood_boxes(PIX* pix) {
    std::vector<Rect> out;
    BOXA* boxes = pixConnCompBB(pix, 8);
    if (boxes == nullptr) return out;
    for (int32_t i = 0; i < boxaGetCount(boxes); ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        out.push_back(Rect{x, y, x + w - 1, y + h - 1});
    }
    boxaDestroy(&boxes);
    return out;
}

// random_page: a kWidth x kHeight page with each pixel inked with `percent` % chance, from `seed`.
PixPtr random_page(uint32_t seed, int32_t percent) {
    std::mt19937 random(seed);
    PixPtr page(pixCreate(kWidth, kHeight, 1));
    if (!page) return page;
    std::uniform_int_distribution<int32_t> roll(0, 99);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            if (roll(random) < percent) pixSetPixel(page.get(), x, y, 1);
    return page;
}

// cut_out: the part of `page` cut out as an image of its own (a part reaching past the page is cut
// at its edges).
PixPtr cut_out(PIX* page, const Rect& part) {
    const int32_t right = std::min(part.right, pixGetWidth(page) - 1);
    const int32_t bottom = std::min(part.bottom, pixGetHeight(page) - 1);
    BOX* box = boxCreate(part.left, part.top, right - part.left + 1, bottom - part.top + 1);
    PixPtr cut(pixClipRectangle(page, box, nullptr));
    boxDestroy(&box);
    return cut;
}

// set_pad_bits: inks the bits past the last pixel of every row, which no mark may take in.
void set_pad_bits(PIX* pix) {
    const int32_t wpl = pixGetWpl(pix);
    const l_uint32 pad = ~0u >> (kWidth % 32);
    for (int32_t y = 0; y < pixGetHeight(pix); ++y) pixGetData(pix)[y * wpl + wpl - 1] |= pad;
}

TEST(MarkBoxes, RandomPagesAgreeWithFloodFill) {
    std::mt19937 random(7);
    for (const int32_t percent : {1, 10, 35, 50, 70, 95}) {
        PixPtr pix(pixCreate(kWidth, kHeight, 1));
        ASSERT_TRUE(pix);
        std::uniform_int_distribution<int32_t> roll(0, 99);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                if (roll(random) < percent) pixSetPixel(pix.get(), x, y, 1);
        const std::vector<Rect> expected = flood_boxes(pix.get());
        set_pad_bits(pix.get());
        EXPECT_EQ(mark_boxes(pix.get()), expected) << percent << " % ink";
    }
}

TEST(MarkBoxes, PartsJoinedOnlyDiagonallyOrLowDown) {
    PixPtr pix(pixCreate(kWidth, kHeight, 1));
    ASSERT_TRUE(pix);
    // A "U" whose right arm starts higher than its left one: one mark, first seen at the right arm.
    pixRasterop(pix.get(), 40, 10, 3, 30, PIX_SET, nullptr, 0, 0);
    pixRasterop(pix.get(), 60, 5, 3, 35, PIX_SET, nullptr, 0, 0);
    pixRasterop(pix.get(), 40, 40, 23, 2, PIX_SET, nullptr, 0, 0);
    // A staircase touching corner to corner across a word boundary, and a last pixel alone.
    for (int32_t i = 0; i < 6; ++i) pixSetPixel(pix.get(), 29 + i, 60 + i, 1);
    pixSetPixel(pix.get(), kWidth - 1, kHeight - 1, 1);
    const std::vector<Rect> expected{{40, 5, 62, 41}, {29, 60, 34, 65}, {kWidth - 1, kHeight - 1, kWidth - 1, kHeight - 1}};
    EXPECT_EQ(flood_boxes(pix.get()), expected);
    EXPECT_EQ(mark_boxes(pix.get()), expected);
    // Rows the same as the ones above them (the arms), also dilated.
    PixPtr grown(pixDilateBrick(nullptr, pix.get(), 3, 3));
    ASSERT_TRUE(grown);
    EXPECT_EQ(dilated_mark_boxes(pix.get(), Rect{0, 0, kWidth - 1, kHeight - 1}, 3), flood_boxes(grown.get()));
}

// Parts of a random page dilated row by row give the marks of the part cut out and dilated as an
// image, for odd and even bricks (one wider than a word of pixels), parts starting inside a word or
// at the page's edges, and a part reaching past the page.
TEST(MarkBoxes, DilatedPartAgreesWithLeptonicaDilation) {
    PixPtr page = random_page(11, 4);
    ASSERT_TRUE(page);
    set_pad_bits(page.get());
    const Rect parts[] = {{0, 0, kWidth - 1, kHeight - 1}, {37, 5, 250, 90}, {64, 0, 95, 31},
                          {3, 50, 40, kHeight - 1}, {270, 10, kWidth + 40, kHeight + 9}};
    for (const Rect& part : parts) {
        for (const int32_t size : {1, 2, 3, 4, 5, 130}) {
            PixPtr cut = cut_out(page.get(), part);
            ASSERT_TRUE(cut);
            PixPtr grown(pixDilateBrick(nullptr, cut.get(), size, size));
            ASSERT_TRUE(grown);
            std::vector<Rect> expected = mark_boxes(grown.get());
            for (Rect& r : expected) r = Rect{r.left + part.left, r.top + part.top, r.right + part.left, r.bottom + part.top};
            EXPECT_EQ(dilated_mark_boxes(page.get(), part, size), expected)
                << "part " << part.left << "," << part.top << " size " << size;
        }
    }
    EXPECT_TRUE(dilated_mark_boxes(page.get(), Rect{kWidth, 0, kWidth + 9, 9}, 3).empty());
    EXPECT_TRUE(dilated_mark_boxes(nullptr, Rect{0, 0, 9, 9}, 3).empty());
}

// The blank pixels of a part, labelled on the page, give the marks of the part cut out and
// inverted: nothing outside the part joins them, pad bits included.
TEST(MarkBoxes, BlankPartAgreesWithInvertedCut) {
    PixPtr page = random_page(13, 75);
    ASSERT_TRUE(page);
    const Rect parts[] = {{0, 0, kWidth - 1, kHeight - 1}, {37, 5, 250, 90}, {270, 10, kWidth + 40, kHeight + 9}};
    for (const Rect& part : parts) {
        PixPtr cut = cut_out(page.get(), part);
        ASSERT_TRUE(cut);
        pixInvert(cut.get(), cut.get());
        std::vector<Rect> expected = flood_boxes(cut.get());
        for (Rect& r : expected) r = Rect{r.left + part.left, r.top + part.top, r.right + part.left, r.bottom + part.top};
        EXPECT_EQ(blank_mark_boxes(page.get(), part), expected) << "part " << part.left << "," << part.top;
    }
    EXPECT_TRUE(blank_mark_boxes(page.get(), Rect{kWidth, 0, kWidth + 9, 9}).empty());
}

// ring_clear: no pixel of `part` on `page` in the ring just around the speck window whose top left
// pixel is (x, y); pixels outside the part count as blank.
bool ring_clear(PIX* page, const Rect& part, int32_t x, int32_t y) {
    for (int32_t v = y - 1; v <= y + kSpeckPixels; ++v)
        for (int32_t u = x - 1; u <= x + kSpeckPixels; ++u) {
            const bool inner = u >= x && u < x + kSpeckPixels && v >= y && v < y + kSpeckPixels;
            if (inner || u < part.left || u > part.right || v < part.top || v > part.bottom) continue;
            l_uint32 ink = 0;
            pixGetPixel(page, u, v, &ink);
            if (ink != 0) return false;
        }
    return true;
}

// Without specks, a part's marks are its marks less exactly those that fit in a speck window with
// a clear ring, in the same order: on a sparse page (isolated dots, pairs and bigger marks, some
// dots a pixel apart) and on its inverse for its blank pixels, and at the part's edges.
TEST(MarkBoxes, SpecksWithClearRingsAreLeftOut) {
    PixPtr page = random_page(17, 12);
    ASSERT_TRUE(page);
    PixPtr inverse(pixInvert(nullptr, page.get()));
    ASSERT_TRUE(inverse);
    set_pad_bits(page.get());
    const Rect parts[] = {{0, 0, kWidth - 1, kHeight - 1}, {37, 5, 250, 90}, {64, 1, 130, 60}};
    for (const bool blank : {false, true})
    for (const Rect& part : parts) {
        std::vector<Rect> expected;
        size_t dropped = 0;
        for (const Rect& m : dilated_mark_boxes(page.get(), part, 1)) {
            bool speck = false;
            if (m.right - m.left < kSpeckPixels && m.bottom - m.top < kSpeckPixels)
                for (int32_t y = std::max(m.bottom - kSpeckPixels + 1, part.top); y <= m.top && !speck; ++y)
                    for (int32_t x = std::max(m.right - kSpeckPixels + 1, part.left); x <= m.left && !speck; ++x)
                        speck = ring_clear(page.get(), part, x, y);
            if (speck) ++dropped;
            else expected.push_back(m);
        }
        EXPECT_GT(dropped, 0u);
        EXPECT_EQ(unspecked_mark_boxes(blank ? inverse.get() : page.get(), part, blank), expected)
            << (blank ? "blank " : "ink ") << "part " << part.left << "," << part.top;
    }
}

// A chain running down goes one column aside a row at most, across a word's edge too; one that
// breaks gives way to the next, and the longest is kept.
TEST(MarkBoxes, DescentFollowsInkDownAndKeepsTheLongest) {
    PixPtr pix(pixCreate(kWidth, kHeight, 1));
    ASSERT_TRUE(pix);
    int32_t top = 0;
    int32_t bottom = 0;
    EXPECT_FALSE(descent_rows(pix.get(), Rect{0, 0, kWidth - 1, kHeight - 1}, &top, &bottom));
    // A short bar high up, then a staircase across column 64 from row 20 to row 49, then a stroke
    // going two columns aside in one row (a break: rows 60..69 and 70..74 are two chains).
    pixRasterop(pix.get(), 10, 2, 3, 5, PIX_SET, nullptr, 0, 0);
    for (int32_t i = 0; i < 30; ++i) pixSetPixel(pix.get(), 50 + i, 20 + i, 1);
    pixRasterop(pix.get(), 200, 60, 1, 10, PIX_SET, nullptr, 0, 0);
    pixRasterop(pix.get(), 202, 70, 1, 5, PIX_SET, nullptr, 0, 0);
    ASSERT_TRUE(descent_rows(pix.get(), Rect{0, 0, kWidth - 1, kHeight - 1}, &top, &bottom));
    EXPECT_EQ(top, 20);
    EXPECT_EQ(bottom, 49);
    // In a part, in page rows; a part without ink has none.
    ASSERT_TRUE(descent_rows(pix.get(), Rect{150, 55, kWidth - 1, kHeight - 1}, &top, &bottom));
    EXPECT_EQ(top, 60);
    EXPECT_EQ(bottom, 69);
    EXPECT_FALSE(descent_rows(pix.get(), Rect{100, 80, 200, 100}, &top, &bottom));
    EXPECT_FALSE(descent_rows(nullptr, Rect{0, 0, 9, 9}, &top, &bottom));
}

TEST(MarkBoxes, NoImageOrWrongDepthHasNoMarks) {
    EXPECT_TRUE(mark_boxes(nullptr).empty());
    PixPtr grey(pixCreate(8, 8, 8));
    ASSERT_TRUE(grey);
    pixSetAll(grey.get());
    EXPECT_TRUE(mark_boxes(grey.get()).empty());
}

// The labelling stops only on marks that are whole: two small squares, a U whose arms meet only in
// its last row (counted once, when whole) and a bar down the whole part (never whole before the
// last row, so never counted though it looks small early); the marks of a labelling that does not
// stop are the part's.
TEST(MarkBoxes, MarksUnlessCountsOnlyWholeMarks) {
    PixPtr page(pixCreate(100, 40, 1));
    ASSERT_TRUE(page);
    const auto ink = [&](int32_t l, int32_t t, int32_t r, int32_t b) {
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x) pixSetPixel(page.get(), x, y, 1);
    };
    ink(10, 2, 12, 4);   // squares
    ink(20, 3, 22, 5);
    ink(50, 2, 50, 8);   // the U's arms
    ink(54, 2, 54, 8);
    ink(50, 8, 54, 8);   // and its foot
    ink(60, 0, 60, 39);  // the bar
    const Rect part{0, 0, 99, 39};
    const auto short_mark = [](const Rect& r) { return r.bottom - r.top + 1 <= 7; };
    const auto any_mark = [](const Rect&) { return true; };
    struct Case {
        int32_t enough;
        int32_t every;
        int32_t tall;
        bool short_only;  // short_mark, else any_mark
        bool found;
    };
    const Case cases[] = {
        {3, 1, 1, true, true},    // the squares and the U
        {4, 1, 1, true, false},   // the bar never counts, the U's arms count once
        {4, 7, 1, true, false},   // looked at less often
        {1, 1, 4, false, true},   // the U is tall enough
        {2, 1, 4, false, false},  // the squares are not, the bar is never whole in time
    };
    for (const Case& c : cases) {
        bool found = !c.found;
        const std::function<bool(const Rect&)> wanted =
            c.short_only ? std::function<bool(const Rect&)>(short_mark) : any_mark;
        const std::vector<Rect> marks = marks_unless(page.get(), part, c.enough, c.every, c.tall, wanted, &found);
        EXPECT_EQ(found, c.found) << "enough " << c.enough << " every " << c.every << " tall " << c.tall;
        EXPECT_EQ(marks, c.found ? std::vector<Rect>{} : dilated_mark_boxes(page.get(), part, 1));
    }
    bool found = true;
    EXPECT_TRUE(marks_unless(page.get(), Rect{100, 0, 109, 9}, 1, 1, 1, any_mark, &found).empty());
    EXPECT_FALSE(found);
}

}  // namespace
}  // namespace blockseg::host
