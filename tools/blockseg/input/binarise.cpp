// binarise.cpp - colormap-aware 1-bit conversion and Sauvola thresholding with Leptonica.
#include "input/binarise.h"

#include <algorithm>

#include "input/decoder_choice.h"
#include "input/sauvola.h"

namespace blockseg::host {

namespace {

// Half side of Sauvola's window: 1/12 inch (25 pixels at 300 dpi, a 51-pixel window), wide enough
// that the strokes of headings stay solid.
constexpr int32_t kSauvolaHalfWindowPerInch = 12;  // window half side = dpi / 12 pixels
constexpr int32_t kSauvolaMinHalfWindow = 2;       // pixels; Leptonica's minimum
// Sauvola's k: how far below the local mean a pixel must be, relative to the local contrast
// (Leptonica suggests about 0.35).
constexpr float kSauvolaFactor = 0.35f;
// Sauvola's thresholds follow the mean and deviation over a window of 1/6 inch; they are computed on
// the page reduced by this factor (a quarter of the pixels, four times faster) and lose nothing by it.
constexpr int32_t kThresholdReduction = 2;
// Leptonica thresholds in tiles of about this side, pixels of the reduced page, to bound its
// accumulators.
constexpr int32_t kSauvolaTileSide = 2000;
// Sampling step of the histogram that finds two-level pages, pixels.
constexpr int32_t kHistogramStep = 2;
// Threshold of a page too small for any window: grey levels below it are ink.
constexpr int32_t kMidGrey = 128;

// luminance of a colormap entry, 0 (black) to 255.
int32_t luminance(const PIXCMAP* cmap, int32_t index) {
    l_int32 r = 255, g = 255, b = 255;
    if (index < pixcmapGetCount(cmap)) pixcmapGetColor(const_cast<PIXCMAP*>(cmap), index, &r, &g, &b);
    return (299 * r + 587 * g + 114 * b) / 1000;
}

PixPtr one_bit_ink(PIX* page) {
    PixPtr ink(pixCopy(nullptr, page));
    if (!ink) return nullptr;
    if (const PIXCMAP* cmap = pixGetColormap(page)) {
        // Index 1 is ink unless the colormap makes it the lighter of the two.
        const bool inverted = luminance(cmap, 1) > luminance(cmap, 0);
        pixDestroyColormap(ink.get());
        if (inverted) pixInvert(ink.get(), ink.get());
    }
    pixSetPadBits(ink.get(), 0);
    return ink;
}

// two_level_threshold: when the grey page uses just two levels at least kMidGrey apart, the
// threshold that makes the darker one ink; kMidGrey for a page of one level; 0 otherwise.  The
// levels are counted on every kHistogramStep-th pixel of every kHistogramStep-th row; a level seen
// only elsewhere is still split sensibly by the threshold (darker than the lighter level: ink).
int32_t two_level_threshold(PIX* grey) {
    int32_t levels[3] = {0, 0, 0};
    int32_t found = 0;
    if (direct_decoders()) {
        found = sampled_grey_levels(grey, kHistogramStep, levels);  // stops at the third level
    } else {
        NUMA* histogram = pixGetGrayHistogram(grey, kHistogramStep);
        if (histogram == nullptr) return 0;
        for (l_int32 v = 0; v < 256 && found < 3; ++v) {
            l_int32 count = 0;
            numaGetIValue(histogram, v, &count);
            if (count > 0) levels[found++] = v;
        }
        numaDestroy(&histogram);
    }
    if (found == 1) return kMidGrey;
    if (found == 2 && levels[1] - levels[0] >= kMidGrey) return levels[1];  // below it: ink
    return 0;
}

// full_size_thresholds: the threshold map of the reduced page enlarged to w x h.  Each reduced pixel
// covers kThresholdReduction x kThresholdReduction pixels of the page; on a page of odd width or
// height the reduced page has dropped the last column or row, whose pixels take the thresholds of
// their neighbours.  Returns null when Leptonica fails (out of memory).
PixPtr full_size_thresholds(PIX* reduced_map, int32_t w, int32_t h) {
    PixPtr full(pixExpandReplicate(reduced_map, kThresholdReduction));
    if (!full) return nullptr;
    const int32_t missing_x = std::max(0, w - pixGetWidth(full.get()));
    const int32_t missing_y = std::max(0, h - pixGetHeight(full.get()));
    if (missing_x > 0 || missing_y > 0) {
        full.reset(pixAddRepeatedBorder(full.get(), 0, missing_x, 0, missing_y));
        if (!full) return nullptr;
    }
    if (pixGetWidth(full.get()) == w && pixGetHeight(full.get()) == h) return full;
    BOX* page = boxCreate(0, 0, w, h);
    PixPtr clipped(pixClipRectangle(full.get(), page, nullptr));
    boxDestroy(&page);
    return clipped;
}

}  // namespace

int32_t sauvola_half_window(int32_t dpi) {
    return std::max(kSauvolaMinHalfWindow, dpi / kSauvolaHalfWindowPerInch);
}

PixPtr normalise_page(PIX* page) {
    if (pixGetDepth(page) == 1) return one_bit_ink(page);
    PixPtr flat;
    if (pixGetDepth(page) == 32 && pixGetSpp(page) == 4) {
        flat.reset(pixAlphaBlendUniform(page, 0xffffff00));
        if (!flat) return nullptr;
    }
    return PixPtr(pixConvertTo8(flat ? flat.get() : page, 0));
}

PixPtr binarise_grey(PIX* grey, int32_t dpi) {
    const int32_t w = pixGetWidth(grey), h = pixGetHeight(grey);
    PixPtr ink;
    const int32_t threshold = two_level_threshold(grey);
    if (threshold > 0) {
        ink.reset(pixThresholdToBinary(grey, threshold));
    } else {
        // Sauvola's thresholds are computed on the page reduced by kThresholdReduction and applied
        // to every pixel of the full page.  The direct thresholding gives the same bits in one pass;
        // it takes the pages that Leptonica does not cut into tiles.
        const int32_t small_w = w / kThresholdReduction, small_h = h / kThresholdReduction;
        const int32_t window = std::min(sauvola_half_window(dpi) / kThresholdReduction, (std::min(small_w, small_h) - 3) / 2);
        const int32_t tile_side = std::max(kSauvolaTileSide, 4 * window + 4);
        if (direct_decoders() && small_w / tile_side <= 1 && small_h / tile_side <= 1)
            ink = sauvola_ink(grey, window, kSauvolaFactor);
        PixPtr reduced(ink ? nullptr : pixScaleAreaMap2(grey));
        PixPtr thresholds;
        if (reduced) {
            const int32_t rw = pixGetWidth(reduced.get()), rh = pixGetHeight(reduced.get());
            // Leptonica needs a window that fits the page: 2 * half + 3 pixels on each side.
            const int32_t half = std::min(sauvola_half_window(dpi) / kThresholdReduction, (std::min(rw, rh) - 3) / 2);
            const int32_t tile = std::max(kSauvolaTileSide, 4 * half + 4);
            PIX* map = nullptr;
            if (half >= kSauvolaMinHalfWindow &&
                pixSauvolaBinarizeTiled(reduced.get(), half, kSauvolaFactor, std::max(1, rw / tile),
                                        std::max(1, rh / tile), &map, nullptr) == 0) {
                PixPtr reduced_map(map);
                thresholds = full_size_thresholds(reduced_map.get(), w, h);
                if (!thresholds) return nullptr;
            }
        }
        if (!ink)
            ink.reset(thresholds ? pixVarThresholdToBinary(grey, thresholds.get())
                                 : pixThresholdToBinary(grey, kMidGrey));  // a page too small for a window
    }
    if (ink) pixSetPadBits(ink.get(), 0);
    return ink;
}

}  // namespace blockseg::host
