// input.h - the pages Leptonica decodes from the bytes of an input file (input/input_bytes.h).
//
//   survey_image()            the image format and the number of pages
//   load_page()               decode one page, after checking its size against a pixel limit
//   format_name()             "PNG", "TIFF", ... for messages
//
// Every page goes through the in-memory readers of Leptonica, so files, pipes and standard input
// take the same path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "input/input_bytes.h"  // the bytes the pages are decoded from
#include "input/page_rows.h"
#include "input/pix_ptr.h"

namespace blockseg::host {

struct ImageSurvey {
    int32_t format = 0;      // Leptonica's IFF_* code
    int32_t pages = 0;       // readable pages, >= 1
    bool truncated = false;  // a TIFF whose chain of pages breaks off after `pages` pages
    int32_t loops_to = 0;    // a TIFF whose last page names page `loops_to` (1-based) as its next (0: none)
    // TIFF: where each page's directory starts (shared, so that a survey is cheap to copy); null otherwise.
    std::shared_ptr<const std::vector<uint64_t>> page_offsets;
};

// survey_image: the format of the bytes and how many pages they hold (several only for TIFF; libtiff
// walks the chain of page directories once and tells whether it ends properly, so that a truncated
// multi-page file does not pass for a shorter one).  Returns false with *reason when the bytes are
// not an image Leptonica reads, or a TIFF has more than kMaxTiffPages pages.
bool survey_image(const uint8_t* data, size_t size, ImageSurvey* survey, std::string* reason);

struct LoadedPage {
    PixPtr pix;
    int32_t x_dpi = 0;  // resolution stored in the file, 0 when it has none
    int32_t y_dpi = 0;
    bool normalised = false;  // already as normalise_page() makes it (a direct decoder's page)
    PageRows rows;            // a direct decoder's 1-bit rows in the library's order, the same bits as pix
};

// load_page: decodes page `index` (0-based) of an image surveyed as `survey` (a TIFF page is read
// at the offset the survey found, in time independent of its number).  A page whose width x height
// exceeds max_pixels is refused before it is decoded.  Returns false with *reason
// for a page of zero size, a page too large, or data that cannot be decoded (truncated, corrupt).
bool load_page(const uint8_t* data, size_t size, const ImageSurvey& survey, int32_t index, int64_t max_pixels,
               LoadedPage* page, std::string* reason);

// page_footprint: the bytes that segmenting page `index` is expected to hold at its peak, from the
// page's header (its size and depth) before anything is decoded; 0 when the header cannot be read.
int64_t page_footprint(const uint8_t* data, size_t size, const ImageSurvey& survey, int32_t index);

// format_name: a short name of a Leptonica IFF_* format code.
const char* format_name(int32_t format);

}  // namespace blockseg::host
