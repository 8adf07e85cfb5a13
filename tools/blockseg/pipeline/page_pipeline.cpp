// page_pipeline.cpp - one page through decoding, binarisation, deskew, segmentation and mapping.
#include "pipeline/page_pipeline.h"

#include "input/binarise.h"
#include "input/deskew.h"
#include "input/input.h"
#include "preprocess/edge_frame.h"
#include "preprocess/inversion.h"
#include "pipeline/mapping.h"
#include "pipeline/roi_clip.h"
#include "regions/build_regions.h"
#include "output/concat.h"
#include "output/overlay.h"
#include "pipeline/segment.h"

namespace blockseg::host {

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
    if (options.preprocess && looks_inverted(page.get()) && invert_page(page.get()))
        result.preprocessing.push_back("inverted");
    if (options.preprocess && options.clear_frame && clear_edge_frame(page.get()))
        result.preprocessing.push_back("frame_cleared");
    const bool one_bit = pixGetDepth(page.get()) == 1;
    PixPtr binarised = one_bit ? nullptr : binarise_grey(page.get(), result.dpi);
    if (!one_bit && !binarised) {
        *reason = leptonica_failure("cannot binarise the page");
        return false;
    }
    const bool measure = options.deskew.value_or(options.preprocess);
    if (measure) {
        const SkewEstimate estimate = estimate_skew(one_bit ? page.get() : binarised.get());
        DeskewInfo info{estimate.angle, estimate.confidence, 0.0};
        const bool turn = options.deskew ? worth_straightening(estimate) : sure_and_large(estimate);
        if (turn) {
            PixPtr turned = rotate_page(page.get(), estimate.angle);
            if (turned) {
                page = std::move(turned);
                binarised = one_bit ? nullptr : binarise_grey(page.get(), result.dpi);
                if (!one_bit && !binarised) {
                    *reason = leptonica_failure("cannot binarise the straightened page");
                    return false;
                }
                info.applied = estimate.angle;
                result.preprocessing.push_back("deskewed");
            }
        }
        if (options.deskew || info.applied != 0.0) result.deskew = info;
    }
    PIX* ink = one_bit ? page.get() : binarised.get();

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
        if (clip) block.source = clip_to_roi(block.source, *clip);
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
