// segment.cpp - packing a Leptonica bitmap into the library's row table and calling local_topdown.
#include "pipeline/segment.h"

#include <sstream>

namespace blockseg::host {

namespace {

// Room the library may use in the result array, records.
constexpr size_t kMaxBlocksPerCall = BLOCKSEG_MAX_RESULTS;

}  // namespace

bool segment_bitmap(PIX* ink, int32_t dpi, const Rect* roi, int64_t max_working_pixels, Segmentation* out,
                    std::string* reason) {
    const int32_t width = pixGetWidth(ink), height = pixGetHeight(ink);
    const WorkingGeometry work = working_geometry(width, height, dpi);
    if (work.width <= 0 || work.height <= 0) {
        std::ostringstream text;
        text << "page of " << width << " x " << height << " pixels is too small for " << dpi
             << " dpi (its working image would be empty; check --dpi)";
        *reason = text.str();
        return false;
    }
    if (work.width * work.height > max_working_pixels) {
        std::ostringstream text;
        text << "working image of " << work.width << " x " << work.height << " pixels at " << dpi
             << " dpi exceeds the limit of " << max_working_pixels << " pixels (check --dpi or raise --max-pixels)";
        *reason = text.str();
        return false;
    }
    // Leptonica keeps 32-bit words in native byte order; the library wants bytes, leftmost pixel in
    // the most significant bit of the first byte.
    PixPtr bytes(pixEndianByteSwapNew(ink));
    if (!bytes) {
        *reason = "out of memory";
        return false;
    }
    const auto* base = reinterpret_cast<const uint8_t*>(pixGetData(bytes.get()));
    const size_t stride = size_t(pixGetWpl(bytes.get())) * 4;
    std::vector<const uint8_t*> rows(static_cast<size_t>(height));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = base + y * stride;

    std::vector<CBlockResult> results(kMaxBlocksPerCall);
    const int32_t roi_values[4] = {roi ? roi->left : 0, roi ? roi->top : 0, roi ? roi->right : 0,
                                   roi ? roi->bottom : 0};
    CLayoutRequest request{};
    request.src_width = width;
    request.src_height = height;
    request.src_rows = rows.data();
    request.resolution = dpi;
    request.roi = roi ? roi_values : nullptr;
    request.result_count = 0;
    request.results = results.data();
    if (local_topdown(&request, 0) != BLOCKSEG_OK) {
        std::ostringstream text;
        text << "the library could not build its working image of " << work.width << " x " << work.height
             << " pixels";
        *reason = text.str();
        return false;
    }
    results.resize(size_t(request.result_count));
    out->work = work;
    out->blocks = std::move(results);
    return true;
}

}  // namespace blockseg::host
