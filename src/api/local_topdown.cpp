// local_topdown.cpp - the library's entry point: copy the request, build the page, segment it and
// append the final blocks to the host's array.
#include <cstddef>

#include "api/layout_api.h"
#include "api/request_copy.h"
#include "blocks/block_table.h"
#include "image/working_image.h"
#include "split/segment_dispatch.h"

namespace blockseg {

constinit thread_local CLayoutRequest g_request{};

// The record layouts are shared with separately built hosts: keep them fixed.
static_assert(sizeof(CBlockResult) == 20);
static_assert(offsetof(CBlockResult, type) == 16 && offsetof(CBlockResult, reserved) == 17);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(CLayoutRequest) == 52);
static_assert(offsetof(CLayoutRequest, src_rows) == 12 && offsetof(CLayoutRequest, resolution) == 16);
static_assert(offsetof(CLayoutRequest, roi) == 24 && offsetof(CLayoutRequest, result_count) == 28);
static_assert(offsetof(CLayoutRequest, results) == 36 && offsetof(CLayoutRequest, reserved6) == 48);
#else
static_assert(sizeof(CLayoutRequest) == 72);
static_assert(offsetof(CLayoutRequest, src_rows) == 16 && offsetof(CLayoutRequest, resolution) == 24);
static_assert(offsetof(CLayoutRequest, roi) == 32 && offsetof(CLayoutRequest, result_count) == 40);
static_assert(offsetof(CLayoutRequest, results) == 48 && offsetof(CLayoutRequest, reserved6) == 64);
#endif
// A call appends at most the block table's records: the room the header promises must hold them all.
static_assert(BLOCKSEG_MAX_RESULTS >= kBlockTableCapacity);

// The version string is the three numbers, so that hosts may read either.
constexpr bool version_string_matches() {
    constexpr const char* text = BLOCKSEG_VERSION_STRING;
    const int numbers[3] = {BLOCKSEG_VERSION_MAJOR, BLOCKSEG_VERSION_MINOR, BLOCKSEG_VERSION_PATCH};
    int at = 0;
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        if (text[at] < '0' || text[at] > '9') return false;
        while (text[at] >= '0' && text[at] <= '9') value = value * 10 + (text[at++] - '0');
        if (value != numbers[i] || text[at] != (i < 2 ? '.' : '\0')) return false;
        ++at;
    }
    return true;
}
static_assert(version_string_matches());

static_assert(BLOCKSEG_TYPE_HBANDS == BT_HBANDS && BLOCKSEG_TYPE_VBANDS == BT_VBANDS &&
              BLOCKSEG_TYPE_FINE_STROKES == BT_FINE_STROKES && BLOCKSEG_TYPE_IRREGULAR == BT_IRREGULAR);

}  // namespace blockseg

extern "C" int32_t local_topdown(CLayoutRequest* request, int32_t reuse) {
    using namespace blockseg;
    if (request == nullptr) return BLOCKSEG_NO_WORKING_IMAGE;
    g_request = *request;
    if (!prepare_page(reuse)) return BLOCKSEG_NO_WORKING_IMAGE;
    segment_page_for_processor();
    const int32_t n = g_table.count;
    const int32_t c = request->result_count;
    CBlockResult* results = g_request.results;
    for (int32_t i = 0; i < n; ++i) {
        const CBlock& block = g_table.blocks[i];
        CBlockResult& out = results[c + i];
        out.left = block.left;
        out.top = block.top;
        out.right = block.right;
        out.bottom = block.bottom;
        out.type = block.type;
        out.reserved = 0;
    }
    request->result_count = c + n;
    return BLOCKSEG_OK;
}
