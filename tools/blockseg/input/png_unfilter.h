// png_unfilter.h - undoing the row filters of PNG images of one byte per pixel or less.
//
//   unfilter_row()            one row, given the row above
//   unfilter_rows()           a run of rows at once where that is faster, else row by row
//
// Each of PNG's filters predicts a byte from its left neighbour, the byte above and the byte above
// left.  Up adds the row above and Sub a running sum, both sixteen bytes at a time; the Paeth and
// average filters make every byte wait for its left neighbour, so such a row cannot be undone in
// parallel along itself.  Where a run of sixteen rows holds many of them, unfilter_rows undoes the
// sixteen together instead, row k of the run k bytes behind row k - 1, so that each step undoes one
// byte of each of the sixteen rows.
#pragma once

#include <cstddef>
#include <cstdint>

namespace blockseg::host {

// Rows a run of unfilter_rows() undoes together.
inline constexpr uint32_t kUnfilterRun = 16;
// Bytes that unfilter_rows() may read and write back unchanged past the last row of its buffer.
inline constexpr size_t kUnfilterSlack = 2 * kUnfilterRun;

// unfilter_row: undoes the filter `filter` of the n bytes at `row` in place; `prior` is the row
// above, already undone, or null for the first row of the image.  False for an unknown filter type.
bool unfilter_row(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t n);

// unfilter_rows: undoes rows [first, first + count) of a decompressed image whose row y starts at
// raw + y x line with its filter type byte, followed by n = line - 1 bytes; rows before `first` are
// undone already.  The buffer must hold kUnfilterSlack bytes after its last row (their values do
// not matter and are left as they are).  False when a row has an unknown filter type (the rows
// before it are then undone, the others may be partly undone).
bool unfilter_rows(uint8_t* raw, size_t line, uint32_t first, uint32_t count);

}  // namespace blockseg::host
