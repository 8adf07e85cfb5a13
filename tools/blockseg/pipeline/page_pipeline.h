// page_pipeline.h - everything the command does to one page, from its bytes to its result.
//
//   PipelineOptions           resolution, rectangle of interest, deskew, pixel limit, overlay
//   process_page()            decode, binarise, straighten, segment, map back, draw
//   kDefaultDpi               the resolution assumed when neither --dpi nor the file gives one
//
// The steps are host steps: the library sees a 1-bit page and a resolution, as from any host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "pipeline/geometry.h"
#include "pipeline/page_result.h"
#include "input/pix_ptr.h"

namespace blockseg::host {

inline constexpr int32_t kDefaultDpi = 300;

struct PipelineOptions {
    std::optional<int32_t> dpi;  // --dpi
    std::optional<Rect> roi;     // --roi, source pixels
    bool deskew = false;
    int64_t max_pixels = 0;      // limit for the page and for its working image
    bool overlay = false;        // draw the overlay
};

struct PageOutcome {
    PageResult result;
    PixPtr overlay;            // when asked for
    int32_t file_x_dpi = 0;    // resolution stored in the file (0: none)
    int32_t file_y_dpi = 0;
};

// process_page: page `index` (0-based) of the image `data` (surveyed as `format`, `pages` pages)
// read from `file`.  Returns false with *reason when the page cannot be decoded, is empty or too
// large, is too small for its resolution, or the library fails.
bool process_page(const uint8_t* data, size_t size, int32_t format, int32_t pages, int32_t index,
                  const std::string& file, const PipelineOptions& options, PageOutcome* outcome,
                  std::string* reason);

}  // namespace blockseg::host
