// segment_rows.cpp - packed rows through local_topdown, the command's mapping and its regions.
#include "segment_rows.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sstream>

#include "input/pix_ptr.h"
#include "layout_api.h"
#include "pipeline/mapping.h"
#include "pipeline/roi_clip.h"
#include "regions/build_regions.h"

namespace blockseg::python {

namespace {

// Room the library may use in the result array: the capacity of its block table.
constexpr size_t kMaxBlocksPerCall = BLOCKSEG_MAX_RESULTS;

// ink_pix: the packed page as a Leptonica bitmap (1 = ink), for the region layer; null when out of
// memory.
host::PixPtr ink_pix(const RowsRequest& request) {
    host::PixPtr pix(pixCreate(int32_t(request.width), int32_t(request.height), 1));
    if (!pix) return nullptr;
    // Only the bytes that hold pixels are copied, as Leptonica pads each row to whole 32-bit
    // words. A row of 33 pixels copies 5 bytes into a stride of 8, and the other 3 stay zero as
    // pixCreate left them.
    const size_t bytes = size_t((request.width + 7) / 8);
    auto* base = reinterpret_cast<uint8_t*>(pixGetData(pix.get()));
    const size_t stride = size_t(pixGetWpl(pix.get())) * 4;
    for (int64_t y = 0; y < request.height; ++y)
        std::memcpy(base + size_t(y) * stride, request.rows + y * request.row_stride, bytes);
    // Leptonica keeps 32-bit words in native byte order, the rows are in byte order.
    pixEndianByteSwap(pix.get());
    return pix;
}

}  // namespace

std::string roi_off_page(const host::Rect& roi, int64_t width, int64_t height) {
    std::ostringstream text;
    text << "rectangle of interest (" << roi.left << ", " << roi.top << ", " << roi.right << ", " << roi.bottom
         << ") lies wholly outside the page of " << width << " x " << height << " pixels";
    return text.str();
}

// Checks the geometry and every rectangle first, then makes one library call per rectangle and
// turns each result array into a page record.
bool segment_rows(const RowsRequest& request, std::vector<host::PageResult>* pages, std::string* reason) {
    pages->clear();
    const host::WorkingGeometry work = host::working_geometry(request.width, request.height, request.dpi);
    if (work.width <= 0 || work.height <= 0) {
        std::ostringstream text;
        text << "page of " << request.width << " x " << request.height << " pixels is too small for "
             << request.dpi << " dpi (its working image would be empty; check dpi)";
        *reason = text.str();
        return false;
    }
    // Tested on the computed size alone, so an oversized page is refused before the library
    // allocates anything for it.
    if (work.width * work.height > request.max_working_pixels) {
        std::ostringstream text;
        text << "working image of " << work.width << " x " << work.height << " pixels at " << request.dpi
             << " dpi exceeds the limit of " << request.max_working_pixels
             << " pixels (check dpi or raise max_pixels)";
        *reason = text.str();
        return false;
    }
    std::vector<const uint8_t*> rows(size_t(request.height));
    // The row index is made signed before the multiplication so that the offset is computed in
    // int64. The pointers refer to the caller's rows, which must stay alive through the library
    // calls.
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = request.rows + int64_t(y) * request.row_stride;

    std::vector<std::optional<host::Rect>> rois;
    for (const host::Rect& r : request.rois) {
        // All rectangles are checked before the first library call, so a bad one at the end of the
        // list costs no segmentation.
        if (!host::roi_on_page(r, int32_t(request.width), int32_t(request.height))) {
            *reason = roi_off_page(r, request.width, request.height);
            return false;
        }
        rois.emplace_back(r);
    }
    // One empty entry stands for the whole page, so the loop below runs at least once and needs no
    // separate path.
    if (rois.empty()) rois.emplace_back(std::nullopt);

    const host::SourceMap map(int32_t(request.width), int32_t(request.height), work);
    // Built at most once, by the first page that needs regions, and shared by the later
    // rectangles.
    host::PixPtr ink;
    // The result array of the calls, kept per thread: clearing 200 KB for every page would cost as
    // much as a tenth of the call.
    thread_local std::vector<CBlockResult> results(kMaxBlocksPerCall);
    for (size_t i = 0; i < rois.size(); ++i) {
        const std::optional<host::Rect>& roi = rois[i];
        const int32_t roi_values[4] = {roi ? roi->left : 0, roi ? roi->top : 0, roi ? roi->right : 0,
                                       roi ? roi->bottom : 0};
        CLayoutRequest call{};
        call.src_width = int32_t(request.width);
        call.src_height = int32_t(request.height);
        call.src_rows = rows.data();
        call.resolution = request.dpi;
        call.roi = roi ? roi_values : nullptr;
        // Each call writes from the start of the array, which has exactly the room the library
        // demands for a count of zero. The previous records may be overwritten because they were
        // already copied into their page.
        call.result_count = 0;
        call.results = results.data();
        // The first call builds the working image and the later ones reuse it. The library keeps
        // that image per thread, so this loop must not be spread over several threads.
        if (local_topdown(&call, i == 0 ? 0 : 1) != BLOCKSEG_OK) {
            std::ostringstream text;
            text << "the library could not build its working image of " << work.width << " x " << work.height
                 << " pixels";
            *reason = text.str();
            // A failure at a later rectangle also drops the pages already finished, so a false
            // return never leaves a partial list.
            pages->clear();
            return false;
        }
        host::PageResult page;
        page.width = int32_t(request.width);
        page.height = int32_t(request.height);
        page.dpi = request.dpi;
        page.dpi_from = host::DpiFrom::option;
        page.working = work;
        page.roi = roi;
        page.blocks.reserve(size_t(call.result_count));
        const std::optional<host::Rect> clip =
            roi ? host::roi_on_page(*roi, int32_t(request.width), int32_t(request.height)) : std::nullopt;
        for (int32_t b = 0; b < call.result_count; ++b) {
            const CBlockResult& r = results[size_t(b)];
            host::PageBlock block;
            block.order = b + 1;
            block.type = r.type;
            block.working = host::Rect{r.left, r.top, r.right, r.bottom};
            block.source = map.to_source(block.working);
            // A working pixel can stand for several source pixels, about three each way at 300
            // dpi, so a mapped block may reach past the requested rectangle. Whole-page calls have
            // no clip and keep the mapped block.
            if (clip) block.source = host::clip_to_roi(block.source, *clip);
            page.blocks.push_back(block);
        }
        if (request.regions) {
            if (!ink) ink = ink_pix(request);
            // Lack of memory here leaves by exception, unlike the refusals above, which return
            // false with a reason.
            if (!ink) throw std::bad_alloc();
            // Runs after the block loop because the regions are built from the page's finished
            // blocks.
            host::build_regions(ink.get(), &page);
        }
        pages->push_back(std::move(page));
    }
    return true;
}

}  // namespace blockseg::python

namespace blockseg::python {

// Walks source and working rows together with two integer accumulators, marking the source row on
// which each working row starts. With height 6 and work_height 2 the walk has 6 steps and marks
// rows 0 and 2.
std::vector<uint8_t> rows_read(int64_t height, int64_t work_height) {
    std::vector<uint8_t> read(size_t(height), 0);
    if (read.empty()) return read;  // no rows: nothing to read (the walk below needs a first row)
    // The first working row starts on source row 0. The walk marks only the later ones,
    // work_height - 1 times, and when the page is enlarged several of them may mark the same row.
    read[0] = 1;
    const int64_t steps = std::max(height, work_height);
    int64_t to_working = 0, to_source = 0, source = 0;
    for (int64_t i = 0; i < steps; ++i) {
        to_working += work_height;
        to_source += height;
        // The comparison is strict and comes before the source row advances; either change would
        // pick other rows than the mapping does. In the 6 to 2 example the sum reaches 6 without a
        // mark, then 8 marks row 2 and leaves 2.
        if (to_working > steps) {
            read[size_t(source)] = 1;
            to_working -= steps;
        }
        // The strict test also keeps the index in range: source advances height - 1 times in all,
        // so it ends on the last row.
        if (to_source > steps) {
            ++source;
            to_source -= steps;
        }
    }
    return read;
}

}  // namespace blockseg::python
