// writer_benchmarks.cpp - the command's JSON and PAGE XML writers on a typical page: add_page and
// finish of one document, the cost each page of a batch pays after its segmentation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench_registry.h"
#include "output/writer.h"

namespace blockseg::bench {

namespace {

using host::DocumentSettings;
using host::Format;
using host::PageResult;

// A typical text page: 60 blocks in 20 regions (three blocks each), an A4 page at 300 dpi.
constexpr int32_t kBlocks = 60;
constexpr int32_t kBlocksPerRegion = 3;
constexpr int32_t kPageWidth = 2480;   // pixels
constexpr int32_t kPageHeight = 3508;  // pixels
constexpr int32_t kDpi = 300;

PageResult typical_page() {
    PageResult page;
    page.file = "scans/book/page-0042.png";
    page.width = kPageWidth;
    page.height = kPageHeight;
    page.dpi = kDpi;
    page.working = host::working_geometry(page.width, page.height, page.dpi);
    page.preprocessing = {"inverted"};
    for (int32_t k = 0; k < kBlocks; ++k) {
        host::PageBlock b;
        b.order = k + 1;
        b.type = uint8_t(k % 4);
        b.source = {100 + 7 * k, 150 + 55 * k, 1200 + 13 * k, 190 + 55 * k};
        b.working = {b.source.left / 2, b.source.top / 2, b.source.right / 2, b.source.bottom / 2};
        page.blocks.push_back(b);
    }
    for (int32_t k = 0; k < kBlocks / kBlocksPerRegion; ++k) {
        host::PageRegion g;
        g.order = k + 1;
        g.kind = static_cast<host::RegionKind>(k % 4);
        g.role = static_cast<host::TextRole>(k % 3);
        const host::PageBlock& first = page.blocks[size_t(k * kBlocksPerRegion)];
        const host::PageBlock& last = page.blocks[size_t(k * kBlocksPerRegion + kBlocksPerRegion - 1)];
        g.source = {first.source.left, first.source.top, last.source.right, last.source.bottom};
        g.working = {first.working.left, first.working.top, last.working.right, last.working.bottom};
        for (int32_t m = 0; m < kBlocksPerRegion; ++m) g.blocks.push_back(k * kBlocksPerRegion + m + 1);
        page.regions.push_back(g);
    }
    return page;
}

// write_page: one document of `page` in `format` (both levels where the format has them).
void write_page(benchmark::State& state, Format format) {
    const PageResult page = typical_page();
    DocumentSettings settings;
    settings.version = "0.1.0";
    settings.timestamp = "2024-01-31T12:00:00Z";
    size_t bytes = 0;
    for (auto _ : state) {
        const auto writer = host::make_writer(format, settings);
        std::string text = writer->add_page(page);
        text += writer->finish();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetLabel(std::string(host::format_option_name(format)) + ": add_page and finish, " +
                   std::to_string(kBlocks) + " blocks, " + std::to_string(kBlocks / kBlocksPerRegion) +
                   " regions, " + std::to_string(bytes) + " bytes");
}

}  // namespace

void register_writer_benchmarks(const RunSettings& s) {
    for (const Format format : {Format::json, Format::page}) {
        const std::string name = std::string("writer/") + host::format_option_name(format);
        benchmark::RegisterBenchmark(name.c_str(), [format](benchmark::State& st) { write_page(st, format); })
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(s.repetitions)
            ->MinTime(s.min_time);
    }
}

}  // namespace blockseg::bench
