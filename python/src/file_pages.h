// file_pages.h - every page of an image file through the command's own pipeline.
//
//   FileRequest               path, resolution, rectangle of interest, preprocessing, pixel limit
//   FileOutcome               the pages done and the pages (or the file) that failed, with reasons
//   segment_file_pages()      read, survey and segment each page as the command does
//   segment_image_pages()     the same for the bytes of an image file held in memory
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pipeline/geometry.h"
#include "pipeline/page_result.h"

namespace blockseg::python {

struct FileRequest {
    std::string path;               // the file; for bytes in memory the name the results give
    std::optional<int32_t> dpi;     // else the file's, else the command's default
    std::optional<host::Rect> roi;  // source pixels, inclusive
    std::optional<bool> deskew;     // as --deskew (true), --no-deskew (false); none: when sure
    bool preprocess = true;         // false: as --no-preprocess
    bool clear_frame = true;        // false: as --no-crop
    int64_t max_pixels = 0;         // limit for each page and for its working image
};

struct PageFailure {
    int32_t page = 0;  // 1-based; 0 when the file as a whole cannot be read
    std::string reason;
};

struct FileOutcome {
    std::vector<host::PageResult> pages;  // in page order, the pages that were segmented
    std::vector<PageFailure> failures;    // in page order
    int32_t file_x_dpi = 0;               // resolution stored in the file's first page done (0: none)
    int32_t file_y_dpi = 0;
    std::string usage_error;              // a page refused the request itself (the rectangle of
                                          // interest lies wholly outside it); "" otherwise
};

// segment_file_pages: the file's pages as the command segments them (blocks and regions), each
// failure recorded with the command's reason; a page that fails does not stop the pages after it,
// but a rectangle of interest wholly outside a page stops the file (outcome.usage_error).
// Runs without Python: the caller may release the interpreter's lock.
FileOutcome segment_file_pages(const FileRequest& request);

// segment_image_pages: as segment_file_pages() for the `size` bytes at `data` of an image file
// (request.path names it in the results); the bytes must stay valid during the call.
FileOutcome segment_image_pages(const uint8_t* data, size_t size, const FileRequest& request);

}  // namespace blockseg::python
