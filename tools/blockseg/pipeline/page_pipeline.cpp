// page_pipeline.cpp - one page through decoding, binarisation, deskew, segmentation and mapping.
#include "pipeline/page_pipeline.h"

#include <chrono>
#include <utility>

#include "input/binarise.h"
#include "input/deskew.h"
#include "input/input.h"
#include "input/level_check.h"
#include "preprocess/dpi_estimate.h"
#include "preprocess/dpi_estimate.h"
#include "preprocess/edge_frame.h"
#include "preprocess/exif_orientation.h"
#include "preprocess/inversion.h"
#include "preprocess/resolution_check.h"
#include "preprocess/square_pixels.h"
#include "pipeline/mapping.h"
#include "pipeline/roi_clip.h"
#include "regions/build_regions.h"
#include "output/concat.h"
#include "output/overlay.h"
#include "pipeline/segment.h"

namespace blockseg::host {

namespace {

// resolve_dpi: the resolution of the page: --dpi, else the file's horizontal one, else kDefaultDpi.
void resolve_dpi(const PipelineOptions& options, const LoadedPage& loaded, PageResult* result) {
    if (options.dpi) {
        result->dpi = *options.dpi;
        result->dpi_from = DpiFrom::option;
    } else if (loaded.x_dpi > 0) {
        result->dpi = loaded.x_dpi;
        result->dpi_from = DpiFrom::file;
    } else {
        result->dpi = kDefaultDpi;
        result->dpi_from = DpiFrom::assumed;
    }
}

// turn_upright: a JPEG page turned as its Exif orientation tag says, so that it is segmented (and
// its coordinates given) as it is viewed.  False with *reason when Leptonica fails.
bool turn_upright(const PageSource& source, LoadedPage* loaded, PageResult* result, std::string* reason) {
    const int32_t orientation = exif_orientation(source.data, source.size);
    if (orientation == 1) return true;
    PixPtr turned = orient_page(loaded->pix.get(), orientation);
    if (!turned) {
        *reason = leptonica_failure("cannot turn the page as its Exif orientation says");
        return false;
    }
    loaded->pix = std::move(turned);
    loaded->rows = {};
    if (orientation >= 5) std::swap(loaded->x_dpi, loaded->y_dpi);  // a quarter turn swaps the axes
    result->preprocessing.push_back("turned");
    return true;
}

// The page as the library will see it, and its ink.
struct PreparedPage {
    PixPtr page;       // 1-bit ink or 8-bit grey, after the steps
    PixPtr binarised;  // the ink of a grey page
    PageRows rows;     // the decoder's rows of a 1-bit page, dropped by any step that changes the page
    PIX* ink() const { return binarised ? binarised.get() : page.get(); }
};

// binarise: the ink of a grey page (nothing to do for a 1-bit one).  False with *reason when
// Leptonica fails.
bool binarise(PreparedPage* prepared, int32_t dpi, const char* what, std::string* reason) {
    prepared->binarised.reset();
    if (pixGetDepth(prepared->page.get()) == 1) return true;
    prepared->binarised = binarise_grey(prepared->page.get(), dpi);
    if (!prepared->binarised) *reason = leptonica_failure(what);
    return bool(prepared->binarised);
}

// straighten: measures the skew of the page and turns it when asked for or sure (see
// PipelineOptions::deskew), recording the measure in result->deskew.
bool straighten(const PipelineOptions& options, PreparedPage* prepared, PageResult* result, std::string* reason) {
    // Unasked, a page whose lines a quick look finds level is left as it is without the full measure.
    if (!options.deskew && clearly_level(prepared->ink())) return true;
    const SkewEstimate estimate = estimate_skew(prepared->ink());
    DeskewInfo info{estimate.angle, estimate.confidence, 0.0};
    const bool turn = options.deskew ? worth_straightening(estimate) : sure_and_large(estimate);
    if (turn) {
        PixPtr turned = rotate_page(prepared->page.get(), estimate.angle);
        if (turned) {
            prepared->page = std::move(turned);
            prepared->rows = {};
            if (!binarise(prepared, result->dpi, "cannot binarise the straightened page", reason)) return false;
            info.applied = estimate.angle;
            result->preprocessing.push_back("deskewed");
        }
    }
    if (options.deskew || info.applied != 0.0) result->deskew = info;
    return true;
}

// prepare: the decoded page made ready for the library: grey levels or 1-bit ink, square pixels,
// a negative turned positive, a dark frame cleared, binarised and straightened, each step only
// where the page needs it.
bool prepare(const PipelineOptions& options, LoadedPage* loaded, PreparedPage* prepared, PageResult* result,
             std::string* reason) {
    prepared->page = loaded->normalised ? std::move(loaded->pix) : normalise_page(loaded->pix.get());
    if (loaded->normalised) prepared->rows = std::move(loaded->rows);
    loaded->pix.reset();
    if (!prepared->page) {
        *reason = leptonica_failure("cannot convert the image to grey levels");
        return false;
    }
    PIX* page = prepared->page.get();
    if (options.preprocess && needs_square_pixels(loaded->x_dpi, loaded->y_dpi)) {
        PixPtr square = square_pixels(page, loaded->x_dpi, loaded->y_dpi, options.max_pixels / pixGetWidth(page));
        if (!square) {
            *reason = concat("cannot resample the page of ", loaded->x_dpi, " x ", loaded->y_dpi,
                             " dpi to square pixels (", leptonica_failure("out of memory or too large"), ")");
            return false;
        }
        prepared->page = std::move(square);
        prepared->rows = {};
        page = prepared->page.get();
        result->preprocessing.push_back("resampled");
    }
    if (options.preprocess && looks_inverted(page) && invert_page(page)) {
        prepared->rows = {};
        result->preprocessing.push_back("inverted");
    }
    if (options.preprocess && options.clear_frame && clear_edge_frame(page)) {
        prepared->rows = {};
        result->preprocessing.push_back("frame_cleared");
    }
    if (!binarise(prepared, result->dpi, "cannot binarise the page", reason)) return false;
    if (options.estimate_dpi && !options.dpi &&
        (result->dpi_from == DpiFrom::assumed ||
         !implausible_resolution(result->width, result->height, result->dpi).empty())) {
        const std::optional<int32_t> estimate = estimate_dpi(prepared->ink());
        if (estimate) {
            const bool rethreshold = *estimate != result->dpi;
            result->dpi = *estimate;
            result->dpi_from = DpiFrom::kEstimated;
            result->preprocessing.push_back("dpi_estimated");
            // Grey pages are thresholded over a window of a size in inches: again, at the right size.
            if (rethreshold && !binarise(prepared, result->dpi, "cannot binarise the page", reason)) return false;
        }
    }
    if (options.deskew.value_or(options.preprocess) && !straighten(options, prepared, result, reason)) return false;
    return true;
}

// to_input_rows: the rectangles of a page segmented with square pixels (`square_height` rows) back
// on the page as stored (result->height rows), held inside `clip` (the rectangle of interest on the
// stored page) when there is one.
void to_input_rows(int32_t square_height, const std::optional<Rect>& clip, PageResult* result) {
    const auto back = [&](const Rect& r) {
        const Rect stored = rows_to_page(r, square_height, result->height);
        return clip ? clip_to_roi(stored, *clip) : stored;
    };
    for (PageBlock& block : result->blocks) block.source = back(block.source);
    for (PageRegion& region : result->regions) region.source = back(region.source);
}

using Clock = std::chrono::steady_clock;

// lap: milliseconds from *since to now, and *since moved to now.
double lap(Clock::time_point* since) {
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - *since).count();
    *since = now;
    return ms;
}

}  // namespace

bool process_page(const PageSource& source, const PipelineOptions& options, PageOutcome* outcome,
                  std::string* reason) {
    Clock::time_point since = Clock::now();
    LoadedPage loaded;
    if (!load_page(source.data, source.size, source.survey, source.index, options.max_pixels, &loaded,
                   reason))
        return false;
    outcome->file_x_dpi = loaded.x_dpi;
    outcome->file_y_dpi = loaded.y_dpi;

    PageResult& result = outcome->result;
    if (options.preprocess && source.survey.format == IFF_JFIF_JPEG && !turn_upright(source, &loaded, &result, reason))
        return false;
    result.file = source.file;
    result.page = source.index + 1;
    result.pages = source.survey.pages;
    result.width = pixGetWidth(loaded.pix.get());
    result.height = pixGetHeight(loaded.pix.get());
    resolve_dpi(options, loaded, &result);
    result.roi = options.roi;
    std::optional<Rect> clip;  // the part of the page inside the rectangle of interest
    if (result.roi) {
        clip = roi_on_page(*result.roi, result.width, result.height);
        if (!clip) {
            const Rect& r = *result.roi;
            *reason = concat("--roi ", r.left, ",", r.top, ",", r.right, ",", r.bottom,
                             " lies wholly outside the page of ", result.width, " x ", result.height, " pixels");
            outcome->usage_error = true;
            return false;
        }
    }

    outcome->timings.decode = lap(&since);
    PreparedPage prepared;
    if (!prepare(options, &loaded, &prepared, &result, reason)) return false;
    outcome->timings.prepare = lap(&since);
    PIX* ink = prepared.ink();
    const int32_t height = pixGetHeight(ink);  // differs from result.height after resampling
    std::optional<Rect> roi = result.roi;
    if (roi && height != result.height) roi = rows_to_square(*roi, result.height, height);

    Segmentation segmentation;
    if (!segment_bitmap(ink, prepared.rows, result.dpi, roi ? &*roi : nullptr, options.max_pixels, &segmentation,
                        reason))
        return false;
    outcome->timings.segment = lap(&since);
    result.working = segmentation.work;
    const SourceMap map(result.width, height, segmentation.work);
    int32_t order = 0;
    for (const CBlockResult& b : segmentation.blocks) {
        PageBlock block;
        block.order = ++order;
        block.type = b.type;
        block.working = Rect{b.left, b.top, b.right, b.bottom};
        block.source = map.to_source(block.working);
        // The working image's coarser pixels reach past the rectangle; its blocks stay within it.
        if (roi) block.source = clip_to_roi(block.source, *roi_on_page(*roi, result.width, height));
        result.blocks.push_back(block);
    }
    build_regions(ink, &result);
    outcome->timings.regions = lap(&since);
    if (options.overlay) {
        outcome->overlay = render_overlay(ink, result, options.overlay_regions);
        if (!outcome->overlay) {
            *reason = leptonica_failure("cannot draw the overlay");
            return false;
        }
    }
    if (height != result.height) to_input_rows(height, clip, &result);
    return true;
}

}  // namespace blockseg::host
