// tiff_pages.h - walking the chain of page directories of a TIFF held in memory, with libtiff.
//
//   TiffChain                 where each page's directory starts, and how the chain ends
//   tiff_pages()              walk the chain once, from the first page to the last
//   tiff_page_size()          width and height of the page whose directory starts at an offset
//   kMaxTiffPages             the most pages read from one file
//
// Leptonica counts the pages of a TIFF until a directory cannot be read and says nothing more, so
// a multi-page file cut short would pass for a shorter one; libtiff tells whether the last page
// read still names a next one.  The offsets found on the way let each page be read directly,
// without walking the chain from the start again (which made a book cost the square of its pages).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace blockseg::host {

// 10000 pages: ten thick books in one file.  A file of more pages is refused: a few bytes per blank
// page would otherwise keep every core busy for hours.
inline constexpr int32_t kMaxTiffPages = 10'000;

struct TiffChain {
    std::vector<uint64_t> offsets;  // byte offset of each readable page's directory, in page order
    bool complete = true;           // the last page read is the last of the file
    int32_t loops_to = 0;           // 1-based page the chain points back to after the last page (0: none)
    bool too_many = false;          // the file has more than kMaxTiffPages pages (offsets stop there)
};

// tiff_pages: walks the directories of the TIFF data[0 .. size) that libtiff reads in a row into
// *chain.  A next directory that cannot be read makes chain->complete false; one that is an
// earlier page's sets loops_to as well.  Returns false when not even the first directory can be read.
bool tiff_pages(const uint8_t* data, size_t size, TiffChain* chain);

// tiff_page_size: the width and height of the page whose directory starts at `offset`.  False when
// that directory cannot be read.
bool tiff_page_size(const uint8_t* data, size_t size, uint64_t offset, int32_t* width, int32_t* height);

}  // namespace blockseg::host
