// seed_writer.cpp - writes the seed corpora of fuzz_local_topdown (one small file per kind of page
// and request, encoded with the same code the target decodes with) and of fuzz_host_writers (page
// results with awkward file names, several pages, rectangles of interest and deskew angles).
//
//   fuzz_seed_writer DIR   writes DIR/fuzz_local_topdown/ and DIR/fuzz_host_writers/
//
// The seeds in fuzz/corpus were made with it (see docs/reliability.md); rerun it after a change
// of an input layout.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "call_plan.h"

namespace {

using blockseg::fuzz::ByteWriter;
using blockseg::fuzz::CallPlan;
using blockseg::fuzz::Fill;
using blockseg::fuzz::PagePlan;
using blockseg::fuzz::PaintedRect;
using blockseg::fuzz::TextLayout;

// Builds a call that brings its own page. The fields not set here keep their CallPlan defaults,
// and callers adjust the returned plan when a seed needs more.
CallPlan fresh(int32_t width, int32_t height, int32_t dpi, PagePlan page) {
    CallPlan plan;
    plan.src_width = width;
    plan.src_height = height;
    plan.resolution = dpi;
    plan.page = std::move(page);
    return plan;
}

// Builds a call that carries a width and a rectangle but no page, height or resolution, so it
// belongs after a fresh() call in the same seed. The edges are stored unchecked in the order left,
// top, right, bottom, which lets callers pass inverted or negative rectangles.
CallPlan reuse_with_roi(int32_t width, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    CallPlan plan;
    plan.reuse = 1;
    plan.src_width = width;
    plan.has_roi = true;
    plan.roi[0] = left;
    plan.roi[1] = top;
    plan.roi[2] = right;
    plan.roi[3] = bottom;
    return plan;
}

PagePlan text_page(uint8_t columns, uint8_t line_height, uint8_t line_gap) {
    PagePlan page;
    page.fill = Fill::kText;
    page.text = TextLayout{40, columns, 30, line_height, line_gap, 20, 6};
    return page;
}

PagePlan filled(Fill fill) {
    PagePlan page;
    page.fill = fill;
    return page;
}

// paint_page inks a pixel when the low byte of the next random number is below density, so 8 inks
// about 8 in 256 pixels and 128 about half. The fixed seed makes the page repeatable.
PagePlan noise(uint8_t density, uint32_t seed) {
    PagePlan page = filled(Fill::kNoise);
    page.density = density;
    page.seed = seed;
    return page;
}

// The rectangles are painted in list order, so an erasing one must come after the ink it cuts
// into.
PagePlan rectangles(std::vector<PaintedRect> rects) {
    PagePlan page = filled(Fill::kRectangles);
    page.rects = std::move(rects);
    return page;
}

// The bytes are repeated through the row buffers one after the other, without starting again at
// each row. A row_period of 0 gives every row its own buffer; otherwise that many buffers are
// shared by all rows.
PagePlan raw(std::vector<uint8_t> bytes, uint8_t row_period) {
    PagePlan page = filled(Fill::kRawBytes);
    page.raw = std::move(bytes);
    page.row_period = row_period;
    return page;
}

// The leading byte holds the number of calls minus one, so the list must have at least one call
// and at most 256.
std::vector<uint8_t> encode(const std::vector<CallPlan>& calls) {
    ByteWriter out;
    out.u8(static_cast<uint8_t>(calls.size() - 1));
    for (const CallPlan& c : calls) write_call(c, out);
    return out.data();
}

// Each entry is a file name and the calls encoded into that file, in the order they are to be
// read. Names must differ, as a repeated one would overwrite the earlier file.
std::vector<std::pair<std::string, std::vector<CallPlan>>> seeds() {
    std::vector<std::pair<std::string, std::vector<CallPlan>>> all;
    all.push_back({"text-two-columns-300dpi", {fresh(1200, 1200, 300, text_page(1, 9, 6))}});
    all.push_back({"text-three-columns-100dpi", {fresh(1000, 800, 100, text_page(2, 12, 8))}});
    {
        CallPlan first = fresh(1000, 1000, 100, text_page(1, 10, 7));
        first.has_roi = true;
        first.roi[0] = 100;
        first.roi[1] = 50;
        first.roi[2] = 900;
        first.roi[3] = 700;
        first.recheck_reuse = true;
        // The three reuse calls keep the width of the first page, 1000, and vary only the
        // rectangle: wholly outside the page, with its edges swapped, and starting at negative
        // coordinates.
        CallPlan outside = reuse_with_roi(1000, 2000, 2000, 3000, 3000);
        CallPlan inverted = reuse_with_roi(1000, 800, 800, 100, 100);
        CallPlan negative = reuse_with_roi(1000, -500, -20, 400, 300);
        all.push_back({"roi-then-reuse", {first, outside, inverted, negative}});
    }
    {
        CallPlan extremes = fresh(900, 900, 150, text_page(0, 14, 10));
        extremes.has_roi = true;
        extremes.roi_raw = true;
        // With these edges, right minus left does not fit in 32 bits.
        extremes.roi[0] = INT32_MIN;
        extremes.roi[1] = -1;
        extremes.roi[2] = INT32_MAX;
        extremes.roi[3] = INT32_MAX;
        all.push_back({"roi-extreme-values", {extremes}});
    }
    all.push_back({"all-black-100dpi", {fresh(256, 256, 100, filled(Fill::kBlack))}});
    all.push_back({"all-white-300dpi", {fresh(1200, 1200, 300, filled(Fill::kWhite))}});
    all.push_back({"noise-sparse", {fresh(800, 800, 100, noise(8, 1))}});
    all.push_back({"noise-dense", {fresh(600, 600, 100, noise(128, 2))}});
    all.push_back({"checkerboard", {fresh(512, 512, 100, raw({0xAA, 0x55}, 2))}});
    all.push_back(
        {"coarse-checkerboard", {fresh(512, 512, 100, raw(std::vector<uint8_t>(64, 0xF0), 0))}});
    all.push_back({"one-pixel-lines",
                   {fresh(640, 640, 100,
                          rectangles({{0, 100, 640, 1, false},
                                      {0, 300, 640, 1, false},
                                      {200, 0, 1, 640, false},
                                      {450, 0, 1, 640, false}}))}});
    // The second rectangle erases a 50 x 50 hole inside the first, which spans 50 to 350 across
    // and 50 to 250 down.
    all.push_back({"blocks-and-holes",
                   {fresh(800, 900, 100,
                          rectangles({{50, 50, 300, 200, false},
                                      {100, 100, 50, 50, true},
                                      {450, 50, 300, 600, false},
                                      {50, 400, 300, 400, false}}))}});
    {
        // 333 pixels take 42 bytes with five pixels in the last one, so three bits per row lie
        // behind the page edge, and tail_bits sets them to ink.
        CallPlan tail = fresh(333, 301, 100, text_page(1, 8, 5));
        tail.page.tail_bits = true;
        all.push_back({"tail-bits", {tail}});
    }
    {
        // A row is 150 bytes, and row y points at buffer y % 3, so 1200 row pointers share three
        // buffers.
        CallPlan shared = fresh(1200, 1200, 1200, raw({0xFF, 0x00, 0x0F}, 3));
        all.push_back({"shared-rows-1200dpi", {shared}});
    }
    {
        std::vector<CallPlan> tiny;
        tiny.push_back(fresh(1, 1, 300, filled(Fill::kBlack)));
        tiny.push_back(fresh(1, 1, 100, filled(Fill::kBlack)));
        tiny.push_back(fresh(8, 1, 300, filled(Fill::kBlack)));
        tiny.push_back(fresh(3, 40, 300, filled(Fill::kBlack)));
        all.push_back({"smallest-pages", tiny});
    }
    {
        CallPlan two = fresh(2, 2, 300, filled(Fill::kBlack));
        two.extreme = true;
        CallPlan reuse = reuse_with_roi(2, 0, 0, 1, 1);
        all.push_back({"failed-build-then-reuse", {two, reuse}});
    }
    {
        std::vector<CallPlan> bad;
        // The first two calls have ordinary sides, so the resolution alone is out of range; the
        // next two have a valid resolution and put the fault in the sides.
        bad.push_back(fresh(500, 500, 0, filled(Fill::kBlack)));
        bad.push_back(fresh(500, 500, -300, filled(Fill::kBlack)));
        CallPlan wide = fresh(INT32_MAX, 1, 300, filled(Fill::kBlack));
        wide.extreme = true;
        bad.push_back(wide);
        CallPlan negative = fresh(-8, INT32_MIN, 100, filled(Fill::kBlack));
        negative.extreme = true;
        bad.push_back(negative);
        all.push_back({"bad-geometry", bad});
    }
    {
        CallPlan no_rows = fresh(400, 400, 100, filled(Fill::kBlack));
        no_rows.rows_null = true;
        all.push_back({"no-rows", {no_rows}});
    }
    // One file per failure point, with the number in the name to keep them apart. Each pairs the
    // failing call with a reuse call of the same width, so the state left by the failure is used
    // again.
    for (int32_t after : {0, 1, 2, 4}) {
        CallPlan failing = fresh(1000, 1000, 100, text_page(1, 10, 7));
        failing.fail_after = after;
        failing.already = 5;
        CallPlan reuse = reuse_with_roi(1000, 0, 0, 999, 999);
        reuse.recheck_reuse = true;
        all.push_back({"allocation-failure-" + std::to_string(after), {failing, reuse}});
    }
    {
        CallPlan pictures = fresh(
            900, 900, 100, rectangles({{40, 40, 400, 380, false}, {480, 40, 380, 380, false}}));
        pictures.already = 63;
        pictures.pattern = 0x3C;
        all.push_back({"results-already-present", {pictures}});
    }
    return all;
}

// A page result for fuzz_host_writers, in the layout its LLVMFuzzerTestOneInput reads.
struct WriterPage {
    // The length is written as one byte, so a name may have at most 255 bytes.
    std::string name;
    // Each must be at least 1: they are written minus one, and 0 would wrap to 65535.
    uint16_t width, height, dpi;
    uint8_t blocks;
    uint8_t regions = 0;  // regions of two neighbouring blocks each, of every kind in turn
};

// The order of the writes is the input layout and has to change together with the code that reads
// it. The flags are written once and govern every page. No separate page count is written: the
// three-page seed passes 2 << 1 within its flags, the one-page seeds 0.
std::vector<uint8_t> writer_input(uint8_t flags, const std::vector<WriterPage>& pages) {
    ByteWriter out;
    out.u8(flags);
    for (const WriterPage& p : pages) {
        out.u8(static_cast<uint8_t>(p.name.size()));
        out.bytes(std::vector<uint8_t>(p.name.begin(), p.name.end()));
        out.u16(static_cast<uint16_t>(p.width - 1));
        out.u16(static_cast<uint16_t>(p.height - 1));
        out.u16(static_cast<uint16_t>(p.dpi - 1));
        out.u8(0);  // resolution from the file
        out.u8(p.blocks);
        // Each block is a kind, cycling through 0 to 3, and eight numbers that step with k, so the
        // blocks run diagonally down the page. Block 1 gets 400, 250, 280, 150 and then 133, 80,
        // 93, 50.
        for (uint8_t k = 0; k < p.blocks; ++k) {
            out.u8(k % 4);
            for (uint16_t v :
                 {uint16_t(100 + 300 * k), uint16_t(250), uint16_t(80 + 200 * k), uint16_t(150),
                  uint16_t(33 + 100 * k), uint16_t(80), uint16_t(27 + 66 * k), uint16_t(50)})
                out.u16(v);
        }
        // These optional fields sit between the blocks and the regions and are present on every
        // page when their flag is set.
        if (flags & 8)
            for (uint16_t v : {uint16_t(10), uint16_t(900), uint16_t(20), uint16_t(1200)})
                out.u16(v);
        if (flags & 16)
            for (int16_t v : {int16_t(-152), int16_t(480), int16_t(-152)}) out.i16(v);
        // A page without blocks ends here, without even a region count, since regions are made of
        // blocks.
        if (p.blocks == 0) continue;
        out.u8(p.regions);
        for (uint8_t k = 0; k < p.regions; ++k) {
            // The low two bits cycle through four values and the next two through three: k = 2
            // gives 2 | 2 << 2, which is 10.
            out.u8(static_cast<uint8_t>(k % 4 | (k % 3) << 2));
            out.u8(1);  // two members
            // The members are blocks k and k + 1, so a page needs at least one block more than it
            // has regions; the "regions" seed has 4 and 3.
            out.u8(k);
            out.u8(static_cast<uint8_t>(k + 1));
            for (uint16_t v :
                 {uint16_t(100 + 300 * k), uint16_t(550), uint16_t(80 + 200 * k), uint16_t(350),
                  uint16_t(33 + 100 * k), uint16_t(180), uint16_t(27 + 66 * k), uint16_t(110)})
                out.u16(v);
        }
    }
    return out.data();
}

// Most seeds differ in the file name, which the writers must carry into their output: markup
// characters, multi-byte UTF-8, a lone 0xE9 that is not valid UTF-8, and control characters
// including 0x01, which XML 1.0 forbids.
std::vector<std::pair<std::string, std::vector<uint8_t>>> writer_seeds() {
    // 2480 x 3508 pixels at 300 dpi is an A4 sheet; the region count keeps its default of 0.
    const WriterPage a4{"scan.tif", 2480, 3508, 300, 3};
    return {
        {"plain", writer_input(0, {a4})},
        {"no-blocks", writer_input(0, {{"empty.png", 1700, 2200, 200, 0}})},
        {"xml-reserved-characters", writer_input(0, {{"a<b>&\"c'.tif", 2480, 3508, 300, 2}})},
        {"utf8-name", writer_input(0, {{"Seite-\xc3\x9f-\xe6\x97\xa5.png", 2480, 3508, 300, 2}})},
        {"latin1-name", writer_input(0, {{"caf\xe9.tif", 2480, 3508, 300, 2}})},
        {"control-characters", writer_input(0, {{"tab\there\nline\x01.tif", 2480, 3508, 300, 2}})},
        {"regions", writer_input(0, {{"scan.tif", 2480, 3508, 300, 4, 3}})},
        {"three-pages-roi-deskew-working",
         writer_input(1 | (2 << 1) | 8 | 16, {a4, {"scan.tif", 2480, 3508, 300, 1}, a4})},
    };
}

bool write_seed(const std::filesystem::path& dir, const std::string& name,
                const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = dir / name;
    // A failed open leaves the stream in a failed state in which write() does nothing, so the test
    // after it also catches a missing directory.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) std::fprintf(stderr, "fuzz_seed_writer: cannot write %s\n", path.c_str());
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_writer DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path calls = root / "fuzz_local_topdown",
                                writers = root / "fuzz_host_writers";
    // The error code overload keeps a failure from throwing. A directory that could not be made
    // shows up as failed writes below.
    std::error_code error;
    std::filesystem::create_directories(calls, error);
    std::filesystem::create_directories(writers, error);
    bool ok = true;
    // The write stands before && so that one failed file does not stop the remaining ones from
    // being written.
    for (const auto& [name, plan] : seeds()) ok = write_seed(calls, name, encode(plan)) && ok;
    for (const auto& [name, bytes] : writer_seeds()) ok = write_seed(writers, name, bytes) && ok;
    return ok ? 0 : 1;
}
