// dpi_estimate.cpp - glyph heights of the connected components, their weighted median, a common
// resolution.
#include "preprocess/dpi_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace blockseg::host {

namespace {

// Components of fewer rows are specks; of more than this many rows, rules and pictures.
constexpr int32_t kMinGlyphRows = 3;
constexpr int32_t kMaxGlyphRows = 400;
// Glyph-shaped: not wider than this many times its height (no rules, no joined words).
constexpr int32_t kMaxGlyphAspect = 3;
// A page with fewer glyph-like components says nothing about its resolution.
constexpr size_t kMinGlyphs = 100;
// Estimates outside this range, dpi, are no resolution of a document scan.
constexpr int32_t kMinEstimate = 50;
constexpr int32_t kMaxEstimate = 1200;
// Common scanning resolutions, and how close (relative) an estimate must be to be snapped to one.
constexpr int32_t kCommonDpi[] = {150, 200, 240, 300, 400, 600};
constexpr double kSnapTolerance = 0.2;
// Other estimates are rounded to a multiple of this, dpi.
constexpr int32_t kRoundingDpi = 10;

// weighted_median: the height at which the components' squared heights reach half their sum.
int32_t weighted_median(std::vector<int32_t> heights) {
    std::sort(heights.begin(), heights.end());
    int64_t total = 0;
    for (const int32_t h : heights) total += int64_t(h) * h;
    int64_t sum = 0;
    for (const int32_t h : heights) {
        sum += int64_t(h) * h;
        if (2 * sum >= total) return h;
    }
    return heights.back();
}

}  // namespace

std::optional<int32_t> estimate_dpi(PIX* ink) {
    BOXA* boxes = pixConnCompBB(ink, 8);
    if (boxes == nullptr) return std::nullopt;
    std::vector<int32_t> heights;
    const l_int32 n = boxaGetCount(boxes);
    heights.reserve(size_t(std::max(0, n)));
    for (l_int32 i = 0; i < n; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
        if (h >= kMinGlyphRows && h <= kMaxGlyphRows && w <= kMaxGlyphAspect * h) heights.push_back(h);
    }
    boxaDestroy(&boxes);
    if (heights.size() < kMinGlyphs) return std::nullopt;
    const double estimate = weighted_median(std::move(heights)) / kGlyphHeightInches;
    if (estimate < kMinEstimate || estimate > kMaxEstimate) return std::nullopt;
    double nearest = kSnapTolerance;  // relative distance of the closest common resolution so far
    int32_t snapped = 0;
    for (const int32_t common : kCommonDpi) {
        const double distance = std::fabs(estimate - common) / common;
        if (distance <= nearest) {
            nearest = distance;
            snapped = common;
        }
    }
    if (snapped > 0) return snapped;
    return int32_t(std::lround(estimate / kRoundingDpi) * kRoundingDpi);
}

}  // namespace blockseg::host
