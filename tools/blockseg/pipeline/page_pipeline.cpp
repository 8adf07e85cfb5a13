// page_pipeline.cpp - one page through decoding, binarisation, deskew, segmentation and mapping.
#include "pipeline/page_pipeline.h"

#include <algorithm>

#include "output/concat.h"

#include "input/binarise.h"
#include "input/deskew.h"
#include "input/input.h"
#include "pipeline/mapping.h"
#include "regions/build_regions.h"
#include "output/overlay.h"
#include "pipeline/segment.h"

namespace blockseg::host {

namespace {

// page_part: the part of rectangle r that lies on a page of width x height pixels; none when r lies
// wholly outside it.
std::optional<Rect> page_part(const Rect& r, int32_t width, int32_t height) {
    const Rect part{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width - 1), std::min(r.bottom, height - 1)};
    if (part.left > part.right || part.top > part.bottom) return std::nullopt;
    return part;
}

// clamp_to: r with each side moved inside `bounds` (a rectangle that does not meet `bounds` becomes a
// line or a point on its edge).
Rect clamp_to(const Rect& r, const Rect& bounds) {
    const auto clamp = [](int32_t v, int32_t lo, int32_t hi) { return std::min(std::max(v, lo), hi); };
    return Rect{clamp(r.left, bounds.left, bounds.right), clamp(r.top, bounds.top, bounds.bottom),
                clamp(r.right, bounds.left, bounds.right), clamp(r.bottom, bounds.top, bounds.bottom)};
}

}  // namespace

bool process_page(const PageSource& source, const PipelineOptions& options, PageOutcome* outcome,
                  std::string* reason) {
    LoadedPage loaded;
    if (!load_page(source.data, source.size, source.survey, source.index, options.max_pixels, &loaded,
                   reason))
        return false;
    outcome->file_x_dpi = loaded.x_dpi;
    outcome->file_y_dpi = loaded.y_dpi;

    PageResult& result = outcome->result;
    result.file = source.file;
    result.page = source.index + 1;
    result.pages = source.survey.pages;
    result.width = pixGetWidth(loaded.pix.get());
    result.height = pixGetHeight(loaded.pix.get());
    if (options.dpi) {
        result.dpi = *options.dpi;
        result.dpi_from = DpiFrom::option;
    } else if (loaded.x_dpi > 0) {
        result.dpi = loaded.x_dpi;
        result.dpi_from = DpiFrom::file;
    } else {
        result.dpi = kDefaultDpi;
        result.dpi_from = DpiFrom::assumed;
    }
    result.roi = options.roi;

    PixPtr page = loaded.normalised ? std::move(loaded.pix) : normalise_page(loaded.pix.get());
    loaded.pix.reset();
    if (!page) {
        *reason = leptonica_failure("cannot convert the image to grey levels");
        return false;
    }
    const bool one_bit = pixGetDepth(page.get()) == 1;
    PixPtr binarised = one_bit ? nullptr : binarise_grey(page.get(), result.dpi);
    if (!one_bit && !binarised) {
        *reason = leptonica_failure("cannot binarise the page");
        return false;
    }
    if (options.deskew) {
        const SkewEstimate estimate = estimate_skew(one_bit ? page.get() : binarised.get());
        DeskewInfo info{estimate.angle, estimate.confidence, 0.0};
        if (worth_straightening(estimate)) {
            PixPtr turned = rotate_page(page.get(), estimate.angle);
            if (turned) {
                page = std::move(turned);
                binarised = one_bit ? nullptr : binarise_grey(page.get(), result.dpi);
                if (!one_bit && !binarised) {
                    *reason = leptonica_failure("cannot binarise the straightened page");
                    return false;
                }
                info.applied = estimate.angle;
            }
        }
        result.deskew = info;
    }
    PIX* ink = one_bit ? page.get() : binarised.get();

    std::optional<Rect> clip;  // the part of the page inside the rectangle of interest
    if (result.roi) {
        clip = page_part(*result.roi, result.width, result.height);
        if (!clip) {
            const Rect& r = *result.roi;
            *reason = concat("--roi ", r.left, ",", r.top, ",", r.right, ",", r.bottom,
                             " lies wholly outside the page of ", result.width, " x ", result.height, " pixels");
            outcome->usage_error = true;
            return false;
        }
    }
    Segmentation segmentation;
    const Rect* roi = result.roi ? &*result.roi : nullptr;
    if (!segment_bitmap(ink, result.dpi, roi, options.max_pixels, &segmentation, reason)) return false;
    result.working = segmentation.work;
    const SourceMap map(result.width, result.height, segmentation.work);
    int32_t order = 0;
    for (const CBlockResult& b : segmentation.blocks) {
        PageBlock block;
        block.order = ++order;
        block.type = b.type;
        block.working = Rect{b.left, b.top, b.right, b.bottom};
        block.source = map.to_source(block.working);
        // The working image's coarser pixels reach past the rectangle; its blocks stay within it.
        if (clip) block.source = clamp_to(block.source, *clip);
        result.blocks.push_back(block);
    }
    build_regions(ink, &result);
    if (options.overlay) {
        outcome->overlay = render_overlay(ink, result, options.overlay_regions);
        if (!outcome->overlay) {
            *reason = leptonica_failure("cannot draw the overlay");
            return false;
        }
    }
    return true;
}

}  // namespace blockseg::host
