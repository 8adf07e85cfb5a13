// fuzz_host_image.cpp - libFuzzer target: the blockseg command's image loading and page pipeline
// (decode with Leptonica, binarise, straighten, segment, map back) on arbitrary file contents, and
// its JSON output of the result.
//
//   LLVMFuzzerInitialize()     keep Leptonica's messages off stderr
//   LLVMFuzzerTestOneInput()   survey the bytes, run up to kMaxPages pages, check what comes back
//
// The input is the file itself, so the seeds are ordinary small image files.  The options of the
// run (resolution, rectangle of interest, deskew, preprocessing steps) follow from the input's last byte.  A failure
// must come with a reason; a success must give blocks inside the page and a valid document.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "input/input.h"
#include "output_checks.h"
#include "pipeline/page_pipeline.h"
#include "input/pix_ptr.h"
#include "output/writer.h"

namespace {

using namespace blockseg::host;

// Pages of a multi-page file that are run; later ones take the same path.
constexpr int32_t kMaxPages = 3;
// Largest page and working image, pixels: enough for every seed, small enough for fast runs.
constexpr int64_t kMaxPixels = int64_t{1} << 22;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "fuzz_host_image: %s\n", why.c_str());
    std::abort();
}

bool inside(const Rect& r, int64_t width, int64_t height) {
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right < width &&
           r.bottom < height;
}

// check_result: the blocks of a page lie inside it, in both coordinate systems.
void check_result(const PageResult& r) {
    if (r.width <= 0 || r.height <= 0 || r.dpi <= 0) fail("a page without size or resolution");
    for (const PageBlock& b : r.blocks) {
        if (b.type > 3) fail("block type " + std::to_string(b.type));
        if (!inside(b.source, r.width, r.height)) fail("block outside the page");
        if (!inside(b.working, r.working.width, r.working.height))
            fail("block outside the working image");
    }
    DocumentSettings settings;
    settings.version = "0.1.0";
    settings.timestamp = "2024-01-31T12:00:00Z";
    const auto writer = make_writer(Format::json, settings);
    std::string text = writer->add_page(r);
    text += writer->finish();
    const std::string why = blockseg::fuzz::check_document(Format::json, text, 1, r.blocks.size());
    if (!why.empty()) fail("JSON: " + why);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    install_leptonica_messages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageSurvey survey;
    std::string reason;
    if (!survey_image(data, size, &survey, &reason)) {
        if (reason.empty()) fail("survey refused the bytes without a reason");
        return 0;
    }
    if (survey.pages < 1) fail("survey found no page");

    const uint8_t knob = size > 0 ? data[size - 1] : 0;
    PipelineOptions options;
    options.max_pixels = kMaxPixels;
    if (knob & 1) options.dpi = (knob & 2) ? 150 : 300;
    if (knob & 4) options.roi = Rect{int32_t(knob % 13), int32_t(knob % 7), 40 + knob, 60 + knob};
    options.deskew = (knob & 8) != 0 ? std::optional<bool>(true) : std::nullopt;  // asked for, or when sure
    options.preprocess = (knob & 16) == 0;
    options.clear_frame = (knob & 32) == 0;
    options.estimate_dpi = (knob & 64) != 0;

    for (int32_t index = 0; index < survey.pages && index < kMaxPages; ++index) {
        PageOutcome outcome;
        reason.clear();
        bool ok = false;
        try {
            ok = process_page(PageSource{data, size, survey, index, "fuzz input"}, options, &outcome, &reason);
        } catch (const std::exception&) {
            continue;  // the command reports the exception as the page's failure
        }
        if (!ok) {
            if (reason.empty()) fail("a page failed without a reason");
            continue;
        }
        check_result(outcome.result);
    }
    return 0;
}
