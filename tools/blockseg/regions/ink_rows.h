// ink_rows.h - fast questions about where a 1-bit page has ink, for the region layer.
//
//   InkRows                   a read-only view of the page
//   InkRows::any()            does a row hold ink between two columns
//   InkRows::longest_blank_columns()  the widest run of ink-free columns across a band of rows
//   InkRows::widest_blank_columns()   where that run lies
//   InkRows::inked_columns()  the first and last column of a rectangle that hold ink
//   InkRows::row_pixels()     the inked pixels of a row between two columns
//   InkRows::rows_pixels()    the same for every row of a band, in one call
//   InkRows::count()          the inked pixels of a rectangle
//   InkRows::reach()          how far ink continues sideways from a column, word space by word space
//   InkRows::first_inked_column()  the nearest column from a side that holds any ink in a band
//
// Pixels are those of the page the library segmented (source pixels, inclusive coordinates).  A
// row's question reads the words of the columns asked about, 64 pixels at a time with the
// processor's population count: the layer's questions span a block or two, seldom the whole row,
// and most rows are asked about once or twice, so that no summary of whole rows pays for itself.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include <leptonica/allheaders.h>

namespace blockseg::host {

class InkRows {
public:
    static constexpr int32_t kRowsPerSpeckPixel = 50;  // specks leave fewer pixels than this in a column

    // InkRows: a view of `ink` (1 bpp, 1 = ink), which must outlive the view.  A null page, or one
    // of another depth, is a page without ink.  Across a band of rows, a column holds ink when at
    // least `mark_rows` of its pixels in the band do (1: any pixel), and in a tall band at least one
    // pixel in kRowsPerSpeckPixel rows, so that specks are blank to longest_blank_columns() and
    // reach() however many rows the band has.
    explicit InkRows(PIX* ink, int32_t mark_rows = 1);
    ~InkRows();
    InkRows(const InkRows&) = delete;
    InkRows& operator=(const InkRows&) = delete;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t mark_rows() const { return mark_rows_; }

    // any: true when row y holds ink in columns left..right (inclusive, clipped to the page);
    // false for rows outside the page or an empty range.
    bool any(int32_t y, int32_t left, int32_t right) const {
        if (y < 0 || y >= height_) return false;
        left = std::max(left, 0);
        right = std::min(right, width_ - 1);
        return left <= right && row_inked(y, left, right);
    }

    // row_holds_ink: true when row y holds at least as many inked pixels in left..right as the
    // constructor's mark_rows (a speck's few pixels do not make a row of text).
    bool row_holds_ink(int32_t y, int32_t left, int32_t right) const {
        if (y < 0 || y >= height_) return false;
        left = std::max(left, 0);
        right = std::min(right, width_ - 1);
        return left <= right && row_count(y, left, right) >= mark_rows_;
    }

    // row_pixels: the inked pixels of row y in columns left..right (clipped to the page); 0 for rows
    // outside the page or an empty range.
    int32_t row_pixels(int32_t y, int32_t left, int32_t right) const {
        if (y < 0 || y >= height_) return 0;
        left = std::max(left, 0);
        right = std::min(right, width_ - 1);
        return left <= right ? row_count(y, left, right) : 0;
    }

    // rows_pixels: out[y - top] = row_pixels(y, left, right) for every row y of top..bottom; the
    // question's edges worked out once and the rows counted with the processor's population count
    // where it has one.  The counts are kept by span of columns, row by row: the layer asks about
    // the same columns again (a group's lines, then its line pitch; two groups of one column joined;
    // a group cut down to its rows of ink), and only rows not counted before over those columns are
    // counted.  Nothing is written when bottom < top.
    void rows_pixels(int32_t top, int32_t bottom, int32_t left, int32_t right, int32_t* out) const;

    // count: the inked pixels of the rectangle left..right x top..bottom (clipped to the page).
    int64_t count(int32_t left, int32_t top, int32_t right, int32_t bottom) const;

    // longest_blank_columns: the length of the longest run of columns in left..right that hold no
    // ink in any of the rows top..bottom (all inclusive, clipped to the page); columns outside the
    // page count as blank.  0 for an empty range.
    int32_t longest_blank_columns(int32_t left, int32_t top, int32_t right, int32_t bottom) const;

    // widest_blank_columns: like longest_blank_columns() over left..right (on the page), with a
    // column holding ink when at least `mark` of its pixels in the rows do, and only runs with ink
    // on both sides counting; sets *start to the first column of the widest and returns its
    // length, 0 when there is none.
    int32_t widest_blank_columns(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t mark,
                                 int32_t* start) const;

    // inked_columns: sets *first and *last to the first and last column of left..right that hold
    // ink in rows top..bottom; false (and nothing set) when none does.
    bool inked_columns(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t* first, int32_t* last) const;

    // reach: walking from column `from` by `step` (+1 rightwards, -1 leftwards) up to column
    // `limit` (inclusive), the last column that holds ink in rows top..bottom before a run of more
    // than `max_blank` blank columns; from - step when no column does.  Columns off the page are
    // blank.
    int32_t reach(int32_t top, int32_t bottom, int32_t from, int32_t step, int32_t limit, int32_t max_blank) const;

    // first_inked_column: walking from column `from` by `step` (+1 rightwards, -1 leftwards) up to
    // column `limit` (inclusive), the first column holding at least one inked pixel in rows
    // top..bottom; limit + step when none does (columns off the page are blank).  The band's
    // columns are read 32 at a time.
    int32_t first_inked_column(int32_t top, int32_t bottom, int32_t from, int32_t step, int32_t limit) const;

private:
    static constexpr int32_t kBitsPerWord = 32;  // pixels in one word of a Leptonica row

    // row_count: the inked pixels of row y in columns left..right, all on the page, left <= right;
    // the row's words read afresh, two at a time.
    int32_t row_count(int32_t y, int32_t left, int32_t right) const;
    // row_inked: row y holds ink in columns left..right (on the page, left <= right), read only as
    // far as its first inked word.
    bool row_inked(int32_t y, int32_t left, int32_t right) const;

    // column_word: bit c (most significant first) set when column 32 * word + c holds ink in rows
    // y0..y1 (on the page): `mark` inked pixels, or as the constructor says.
    uint32_t column_word(int32_t y0, int32_t y1, int32_t word) const {
        return column_word(y0, y1, word, band_mark(y0, y1));
    }
    uint32_t column_word(int32_t y0, int32_t y1, int32_t word, int32_t mark) const;
    // band_words: out[w - wl] = column_word(y0, y1, w, mark) for every word wl..wr (on the page),
    // reading the band row by row.
    void band_words(int32_t y0, int32_t y1, int32_t wl, int32_t wr, int32_t mark, uint32_t* out) const;
    int32_t band_mark(int32_t y0, int32_t y1) const {
        return std::max(mark_rows_, (y1 - y0 + 1) / kRowsPerSpeckPixel);
    }

    const uint32_t* data_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t wpl_ = 0;            // 32-bit words per row of the page
    int32_t mark_rows_ = 1;      // inked pixels a column needs in a band
    // The counts rows_pixels() kept, by span of columns on the page: a table open to the next free
    // slot, each slot holding a segment of rows of one pool of counts (-1: not counted yet).
    struct SpanRows {
        int32_t left = 0, right = -1;  // the columns
        int32_t first = 0;             // the segment's first row
        int32_t rows = 0;              // and its rows
        int32_t known_first = 0;       // rows known_first..known_last all counted (a run of the
        int32_t known_last = -1;       // questions asked, so that a question within it is copied)
        size_t at = 0;                 // its first count in pool_
        bool used = false;
    };
    // span_rows: the slot of columns left..right, or the free slot where it goes (the table grown
    // first when half full).
    SpanRows& span_rows(int32_t left, int32_t right) const;
    // cover: a segment of slot `s` (used) that holds rows y0..y1, moved to the end of the pool with
    // room to grow when its own does not.
    void cover(SpanRows* s, int32_t y0, int32_t y1) const;
    mutable std::vector<SpanRows> table_;
    mutable size_t used_ = 0;
    mutable std::vector<int32_t> pool_;
};

}  // namespace blockseg::host
