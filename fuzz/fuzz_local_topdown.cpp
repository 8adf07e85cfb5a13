// fuzz_local_topdown.cpp - libFuzzer target: several calls of local_topdown in a row, each request
// built from the fuzz input, each outcome checked from the host's side.
//
//   LLVMFuzzerTestOneInput()   run the calls of one input, abort on the first broken invariant
//
// Input: u8 (number of calls - 1, low two bits), then the calls as call_plan.h lays them out.
// Besides the invariants of check_call (result code, count, records in the image, guard records
// untouched), every call is held to the result it must have:
//   - a fresh call (reuse 0) succeeds exactly when the geometry is valid and the request has rows,
//     unless an injected allocation failure made it return 4;
//   - a reuse call returns 4 when no working image exists (none built yet, or the last build
//     failed); otherwise it succeeds, except that a rectangle of interest with src_width <= 0
//     cannot be scaled;
//   - a reuse call reads neither rows, height nor resolution: it gets none of them;
//   - the request record and the rectangle of interest are left as they were, but for result_count;
//   - with the recheck flag a success is repeated with reuse set and must give the same blocks
//     (when no allocation failure was injected into the first).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "api/layout_api.h"
#include "support/call_checks.h"
#include "call_plan.h"
#include "platform/platform.h"
#include "source_page.h"

namespace {

using blockseg::fuzz::ByteReader;
using blockseg::fuzz::CallPlan;
using blockseg::fuzz::SourcePage;
using blockseg::reliability::Geometry;
using blockseg::reliability::ResultArray;

// Values put in the slots the library never reads, to see that it leaves them alone.
constexpr int32_t kReservedFill = 0x5EED5EED;

// The working image the library holds between calls, as far as the host can tell.
struct HostModel {
    bool image_valid = false;
    Geometry image;
};

// describe: the request of a call in one line, for failure reports and traces.
std::string describe(const CallPlan& plan) {
    char line[320];
    std::snprintf(line, sizeof line,
                  "reuse %d, %d x %d at %d dpi, rows %s, roi %s {%d, %d, %d, %d}, already %d, "
                  "fail_after %d, fill %d",
                  plan.reuse, plan.src_width, plan.src_height, plan.resolution,
                  plan.rows_null ? "null" : "given", plan.has_roi ? "given" : "none", plan.roi[0],
                  plan.roi[1], plan.roi[2], plan.roi[3], plan.already, plan.fail_after,
                  int(plan.page.fill));
    return line;
}

[[noreturn]] void fail(const std::string& why, const CallPlan& plan) {
    std::fprintf(stderr, "fuzz_local_topdown: %s\n  request: %s\n", why.c_str(),
                 describe(plan).c_str());
    std::abort();
}

// With BLOCKSEG_FUZZ_TRACE set in the environment every call is printed before it is made.
bool tracing() {
    static const bool on = std::getenv("BLOCKSEG_FUZZ_TRACE") != nullptr;
    return on;
}

bool same_request(const CLayoutRequest& a, const CLayoutRequest& b) {
    return a.src_width == b.src_width && a.src_height == b.src_height &&
           a.reserved1 == b.reserved1 && a.src_rows == b.src_rows && a.resolution == b.resolution &&
           a.reserved2 == b.reserved2 && a.roi == b.roi && a.reserved3 == b.reserved3 &&
           a.results == b.results && a.reserved4 == b.reserved4 && a.reserved5 == b.reserved5 &&
           a.reserved6 == b.reserved6;
}

// One call as the host makes it; returns the result code and leaves the appended records in array.
struct CallResult {
    int32_t rc;
    int32_t count_after;
};

CallResult call_library(const CallPlan& plan, int32_t reuse, const SourcePage& page,
                        ResultArray& array) {
    // The rectangle of interest in a block of its own, so that a read beyond it shows.
    std::unique_ptr<int32_t[]> roi;
    if (plan.has_roi) {
        roi = std::make_unique<int32_t[]>(4);
        for (int k = 0; k < 4; ++k) roi[size_t(k)] = plan.roi[k];
    }
    CLayoutRequest request{};
    request.src_width = plan.src_width;
    request.src_height = plan.src_height;
    request.resolution = plan.resolution;
    // A reuse call gets no rows: the library must not read them.
    request.src_rows =
        reuse != 0 || plan.rows_null || page.rows.empty() ? nullptr : page.rows.data();
    request.roi = roi.get();
    request.result_count = array.already;
    request.results = array.records.data();
    request.reserved1 = request.reserved2 = request.reserved3 = kReservedFill;
    request.reserved4 = request.reserved5 = request.reserved6 = kReservedFill;
    const CLayoutRequest handed_over = request;

    if (plan.fail_after >= 0) blockseg::platform_fail_allocations_after(plan.fail_after);
    const int32_t rc = local_topdown(&request, reuse);
    blockseg::platform_fail_allocations_after(-1);

    if (!same_request(request, handed_over))
        fail("request fields other than result_count changed", plan);
    for (int k = 0; plan.has_roi && k < 4; ++k)
        if (roi[size_t(k)] != plan.roi[k]) fail("rectangle of interest changed", plan);
    return CallResult{rc, request.result_count};
}

// expect_result: the result code the call must have, or -1 when both are allowed.
int32_t expected_result(const CallPlan& plan, const HostModel& model, const Geometry& fresh) {
    if (plan.reuse != 0) {
        if (!model.image_valid) return BLOCKSEG_NO_WORKING_IMAGE;
        if (plan.has_roi && plan.src_width <= 0) return -1;
        return BLOCKSEG_OK;
    }
    if (!fresh.valid || plan.rows_null) return BLOCKSEG_NO_WORKING_IMAGE;
    return plan.fail_after >= 0 ? -1 : BLOCKSEG_OK;
}

void run_call(const CallPlan& plan, HostModel* model) {
    if (tracing())
        std::fprintf(stderr, "call: %s%s\n", describe(plan).c_str(), plan.skip ? " (skipped)" : "");
    if (plan.skip) return;
    const Geometry fresh =
        blockseg::reliability::expected_geometry(plan.src_width, plan.src_height, plan.resolution);
    SourcePage page;
    if (plan.reuse == 0 && fresh.valid && !plan.rows_null)
        paint_page(plan.page, plan.src_width, plan.src_height, &page);

    ResultArray array(plan.already, plan.pattern);
    const CallResult r = call_library(plan, plan.reuse, page, array);
    const Geometry image = plan.reuse != 0 ? model->image : fresh;
    const std::string broken = blockseg::reliability::check_call(
        r.rc, plan.already, r.count_after, array,
        plan.reuse != 0 && !model->image_valid ? Geometry{} : image);
    if (!broken.empty()) fail(broken, plan);
    const int32_t expected = expected_result(plan, *model, fresh);
    if (expected >= 0 && r.rc != expected)
        fail("result " + std::to_string(r.rc) + ", expected " + std::to_string(expected), plan);

    if (plan.reuse == 0) {
        model->image_valid = r.rc == BLOCKSEG_OK;
        model->image = fresh;
    }
    if (r.rc != BLOCKSEG_OK || !plan.recheck_reuse) return;

    // The same request on the image just used must give the same blocks.
    CallPlan again = plan;
    again.fail_after = -1;
    ResultArray second(plan.already, static_cast<uint8_t>(plan.pattern ^ 0xFF));
    const CallResult r2 = call_library(again, 1, page, second);
    const std::string broken2 =
        blockseg::reliability::check_call(r2.rc, plan.already, r2.count_after, second, image);
    if (!broken2.empty()) fail("recheck with reuse: " + broken2, plan);
    if (r2.rc != BLOCKSEG_OK) fail("recheck with reuse failed", plan);
    // A refused histogram changes how a leaf is typed and trimmed: only calls without injected
    // failures must agree block for block.
    if (plan.fail_after >= 0) return;
    const auto first_blocks =
        blockseg::reliability::appended_blocks(array, plan.already, r.count_after - plan.already);
    const auto second_blocks =
        blockseg::reliability::appended_blocks(second, plan.already, r2.count_after - plan.already);
    if (first_blocks != second_blocks) fail("reuse gave other blocks than the call before", plan);
}

// forget_image: a call that must fail leaves no working image behind, so every input starts alike.
void forget_image() {
    CLayoutRequest request{};
    if (local_topdown(&request, 0) != BLOCKSEG_NO_WORKING_IMAGE) {
        std::fprintf(stderr, "fuzz_local_topdown: an empty request did not return 4\n");
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    forget_image();
    HostModel model;
    const int calls = 1 + (in.u8() & 3);
    for (int k = 0; k < calls; ++k) run_call(blockseg::fuzz::read_call(in), &model);
    return 0;
}
