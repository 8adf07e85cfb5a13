// fuzz_host_writers.cpp - libFuzzer target: the blockseg command's five output writers on page
// results built from the fuzz input.
//
//   LLVMFuzzerTestOneInput()   write every format at every level, check each document, abort on the
//                              first fault
//
// Input (ByteReader fields):
//   u8   flags: bit 0 working coordinates, bits 1-2 pages - 1, bit 3 rectangle of interest,
//        bit 4 deskew
//   per page: u8 length and the bytes of the file name (any bytes: a file name on Linux is one);
//        u16 width, u16 height, u16 dpi, u8 where the dpi came from, u8 number of blocks, then per
//        block u8 type and four u16 that place its rectangle inside the page and inside the
//        working image; the rectangle of interest (four u16) and the deskew angles (three i16,
//        hundredths of a degree) when flagged; u8 number of regions (none on a page without
//        blocks), then per region u8 kind (bits 0-1) and role (bits 2-3), u8 number of members
//        (1 to 4), a u8 per member that picks a block (repeats and blocks of other regions
//        allowed, as for a divided block), and four u16 that place its rectangle as a block's
// A writer may not throw, and every document must pass check_document.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "byte_stream.h"
#include "output_checks.h"
#include "output/writer.h"

namespace {

using blockseg::fuzz::ByteReader;
using namespace blockseg::host;

// Bounds that keep a run fast: longer names and more blocks only repeat what the short ones show.
constexpr uint8_t kMaxNameBytes = 80;
constexpr uint8_t kMaxBlocks = 48;
constexpr uint8_t kMaxRegions = 24;
constexpr uint8_t kMaxMembers = 4;

// place: a stretch lo..hi (inclusive) inside 0..size - 1 from two input values.
void place(uint16_t a, uint16_t b, int32_t size, int32_t* lo, int32_t* hi) {
    *lo = a % size;
    *hi = *lo + b % (size - *lo);
}

Rect rect_in(ByteReader& in, int32_t width, int32_t height) {
    Rect r;
    const uint16_t a = in.u16(), b = in.u16(), c = in.u16(), d = in.u16();
    place(a, b, width, &r.left, &r.right);
    place(c, d, height, &r.top, &r.bottom);
    return r;
}

PageResult read_page(ByteReader& in, int page, int pages, bool with_roi, bool with_deskew) {
    PageResult r;
    const std::vector<uint8_t> name = in.bytes(in.u8() % (kMaxNameBytes + 1));
    r.file.assign(name.begin(), name.end());
    r.page = page;
    r.pages = pages;
    r.width = 1 + in.u16();
    r.height = 1 + in.u16();
    r.dpi = 1 + in.u16() % 2400;
    r.dpi_from = static_cast<DpiFrom>(in.u8() % 3);
    r.working = working_geometry(r.width, r.height, r.dpi);
    const auto ww = static_cast<int32_t>(std::max<int64_t>(r.working.width, 1));
    const auto wh = static_cast<int32_t>(std::max<int64_t>(r.working.height, 1));
    const uint8_t blocks = in.u8() % (kMaxBlocks + 1);
    for (uint8_t k = 0; k < blocks; ++k) {
        PageBlock b;
        b.order = k + 1;
        b.type = in.u8() % 4;  // the library's codes
        b.source = rect_in(in, r.width, r.height);
        b.working = rect_in(in, ww, wh);
        r.blocks.push_back(b);
    }
    if (with_roi) r.roi = rect_in(in, r.width, r.height);
    if (with_deskew) {
        DeskewInfo d;
        d.estimate = in.i16() / 100.0;
        d.confidence = in.i16() / 100.0;
        d.applied = in.i16() / 100.0;
        r.deskew = d;
    }
    const uint8_t regions = r.blocks.empty() ? 0 : in.u8() % (kMaxRegions + 1);
    for (uint8_t k = 0; k < regions; ++k) {
        PageRegion g;
        g.order = k + 1;
        const uint8_t kind = in.u8();
        g.kind = static_cast<RegionKind>(kind & 3);
        g.role = static_cast<TextRole>(((kind >> 2) & 3) % 3);
        const int members = 1 + in.u8() % kMaxMembers;
        for (int m = 0; m < members; ++m) g.blocks.push_back(1 + int32_t(in.u8() % r.blocks.size()));
        std::sort(g.blocks.begin(), g.blocks.end());
        g.blocks.erase(std::unique(g.blocks.begin(), g.blocks.end()), g.blocks.end());
        g.source = rect_in(in, r.width, r.height);
        g.working = rect_in(in, ww, wh);
        r.regions.push_back(g);
    }
    return r;
}

[[noreturn]] void fail(Format format, const std::string& why) {
    std::fprintf(stderr, "fuzz_host_writers: %s: %s\n", format_option_name(format), why.c_str());
    std::abort();
}

// write_document: the text of one document of the given pages.
std::string write_document(Format format, const std::vector<PageResult>& pages, Coords coords,
                           std::optional<Level> level) {
    DocumentSettings settings;
    settings.coords = coords;
    settings.level = level;
    settings.version = "0.1.0";
    settings.timestamp = "2024-01-31T12:00:00Z";
    settings.expected_pages = int32_t(pages.size());
    std::string text;
    try {
        const auto writer = make_writer(format, settings);
        for (const PageResult& page : pages) text += writer->add_page(page);
        text += writer->finish();
    } catch (const std::exception& e) {
        fail(format, std::string("writer threw: ") + e.what());
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    const uint8_t flags = in.u8();
    const Coords coords = (flags & 1) != 0 ? Coords::working : Coords::source;
    const int pages = 1 + ((flags >> 1) & 3);
    std::vector<PageResult> results;
    for (int p = 1; p <= pages; ++p)
        results.push_back(read_page(in, p, pages, (flags & 8) != 0, (flags & 16) != 0));

    for (Format format : {Format::json, Format::tsv, Format::page, Format::hocr, Format::alto}) {
        // PAGE XML holds one page per document: each page is a document of its own.
        std::vector<std::vector<PageResult>> documents;
        if (one_page_per_document(format)) {
            for (const PageResult& r : results) documents.push_back({r});
        } else {
            documents.push_back(results);
        }
        for (const auto& doc : documents) {
            size_t blocks = 0, regions = 0;
            for (const PageResult& r : doc) {
                blocks += r.blocks.size();
                regions += r.regions.size();
            }
            for (const std::optional<Level> level :
                 {std::optional<Level>(), std::optional<Level>(Level::kBlocks), std::optional<Level>(Level::kRegions)}) {
                const std::string text = write_document(format, doc, coords, level);
                const std::string why =
                    blockseg::fuzz::check_document(format, text, int(doc.size()), blocks, regions, level);
                if (!why.empty()) fail(format, why);
            }
        }
    }
    return 0;
}
