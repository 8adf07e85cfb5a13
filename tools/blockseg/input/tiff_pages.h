// tiff_pages.h - walking the chain of page directories of a TIFF held in memory, with libtiff.
//
//   tiff_pages()              how many pages can be read, and whether the chain ends properly
//
// Leptonica counts the pages of a TIFF until a directory cannot be read and says nothing more, so
// a multi-page file cut short would pass for a shorter one; libtiff tells whether the last page
// read still names a next one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace blockseg::host {

// tiff_pages: the number of pages (directories) of the TIFF data[0 .. size) that libtiff reads in
// a row, and *complete = whether the last of them is the last of the file (false when it names a
// next directory that cannot be read).  Returns false when not even the first directory can be read.
bool tiff_pages(const uint8_t* data, size_t size, int32_t* pages, bool* complete);

}  // namespace blockseg::host
