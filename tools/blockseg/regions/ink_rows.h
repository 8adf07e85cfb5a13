// ink_rows.h - fast questions about where a 1-bit page has ink, for the region layer.
//
//   InkRows                   a read-only view of the page with a per-row summary built on demand
//   InkRows::any()            does a row hold ink between two columns
//   InkRows::longest_blank_columns()  the widest run of ink-free columns across a band of rows
//   InkRows::reach()          how far ink continues sideways from a column, word space by word space
//
// Pixels are those of the page the library segmented (source pixels, inclusive coordinates).  The
// summary keeps one bit per 32-pixel word of a row, so that a row's question costs a few word
// operations whatever the width asked about.
#pragma once

#include <cstdint>
#include <vector>

#include <leptonica/allheaders.h>

namespace blockseg::host {

class InkRows {
public:
    // InkRows: a view of `ink` (1 bpp, 1 = ink), which must outlive the view.  A null page, or one
    // of another depth, is a page without ink.
    explicit InkRows(PIX* ink);

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

    // any: true when row y holds ink in columns left..right (inclusive, clipped to the page);
    // false for rows outside the page or an empty range.
    bool any(int32_t y, int32_t left, int32_t right) const;

    // longest_blank_columns: the length of the longest run of columns in left..right that hold no
    // ink in any of the rows top..bottom (all inclusive, clipped to the page); columns outside the
    // page count as blank.  0 for an empty range.
    int32_t longest_blank_columns(int32_t left, int32_t top, int32_t right, int32_t bottom) const;

    // reach: walking from column `from` by `step` (+1 rightwards, -1 leftwards) up to column
    // `limit` (inclusive), the last column that holds ink in rows top..bottom before a run of more
    // than `max_blank` blank columns; from - step when no column does.  Columns off the page are
    // blank.
    int32_t reach(int32_t top, int32_t bottom, int32_t from, int32_t step, int32_t limit, int32_t max_blank) const;

private:
    const uint64_t* summary(int32_t y) const;

    const uint32_t* data_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t wpl_ = 0;            // 32-bit words per row of the page
    int32_t summary_words_ = 0;  // 64-bit words per row of the summary
    mutable std::vector<uint64_t> summary_;  // bit w of a row: word w of that row holds ink
    mutable std::vector<uint8_t> summarised_;
};

}  // namespace blockseg::host
