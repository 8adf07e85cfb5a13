// page_pipeline.h - everything the command does to one page, from its bytes to its result.
//
//   PageSource                the bytes of an image, what the survey found, and which page to read
//   PipelineOptions           resolution, rectangle of interest, preprocessing, pixel limit, overlay
//   process_page()            decode, binarise, straighten, segment, map back, draw
//   kDefaultDpi               the resolution assumed when neither --dpi nor the file gives one
//
// The steps are host steps: the library sees a 1-bit page and a resolution, as from any host.
// Before binarisation a negative page is turned positive and a dark frame around the page is
// whitened; after it the skew is measured and the page straightened when that is asked for or sure.
// Each step acts only where the page shows its defect, so a clean page reaches the library as it
// was decoded; the steps that acted are listed in PageResult::preprocessing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "input/input.h"
#include "pipeline/geometry.h"
#include "pipeline/page_result.h"
#include "input/pix_ptr.h"

namespace blockseg::host {

inline constexpr int32_t kDefaultDpi = 300;

// One page of an image held in memory.  The bytes belong to the caller and must stay valid during
// process_page().
struct PageSource {
    const uint8_t* data = nullptr;
    size_t size = 0;
    ImageSurvey survey;  // survey_image() of the same bytes (cheap to copy)
    int32_t index = 0;   // 0-based page of the image
    std::string file;    // the path as given, for the result ("-" for standard input)
};

struct PipelineOptions {
    std::optional<int32_t> dpi;  // --dpi N
    bool estimate_dpi = false;   // --dpi auto: estimate the resolution when the file has none or an implausible one
    std::optional<Rect> roi;     // --roi, source pixels
    // Straighten the page: true always when the measure is sure (Leptonica's limits), false never,
    // none (the default of the command) when the skew is sure and at least kAutoDeskewMinAngle.
    std::optional<bool> deskew = false;
    bool preprocess = true;      // false: the page reaches the library as decoded (no step below)
    bool clear_frame = true;     // whiten dark frames that run in from the page's edges
    int64_t max_pixels = 0;      // limit for the page and for its working image
    bool overlay = false;        // draw the overlay
    bool overlay_regions = true; // draw the regions over the blocks in it (not with --level blocks)
};

// Where one page's time went, milliseconds of wall time, for the benchmarks.
struct PageTimings {
    double decode = 0;    // the file's bytes to an upright page (load_page, an Exif turn)
    double prepare = 0;   // normalisation, the page cleaning, binarisation and straightening
    double segment = 0;   // the library's call, the row table and the byte order included
    double regions = 0;   // mapping the blocks back and the region layer
};

struct PageOutcome {
    PageResult result;
    PageTimings timings;       // of this page, filled as each step ends
    PixPtr overlay;            // when asked for
    int32_t file_x_dpi = 0;    // resolution stored in the file (0: none)
    int32_t file_y_dpi = 0;
    bool usage_error = false;  // the page failed because of an option (--roi outside the page)
};

// process_page: page source.index of the image in `source`, segmented with `options`, into
// *outcome.  Returns false with *reason when the page cannot be decoded, is empty or too large, is
// too small for its resolution, the rectangle of interest lies wholly outside it (then
// outcome->usage_error is set), or the library fails.  Blocks in source pixels are clipped to the
// rectangle of interest; in working pixels they are the library's own.  Thread-safe: pages may be processed on
// several threads at once.
bool process_page(const PageSource& source, const PipelineOptions& options, PageOutcome* outcome,
                  std::string* reason);

}  // namespace blockseg::host
