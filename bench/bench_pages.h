// bench_pages.h - the pages the benchmarks run on, built once per run, and the call of the library
// on one of them.
//
//   set_sample_path()   where the sample page is looked for (default examples/sample.png)
//   whole_pages()       the comparison set: sample, A4 text pages, pictures, noise, 150/300/600 dpi
//   headline_page()     the 300-dpi A4 page whose ratios are the targets
//   dpi_pages()         the same A4 page at 150 to 1200 dpi
//   paper_pages()       A6 to A2 at 300 dpi
//   tiled_pages()       1, 2, 4 and 8 copies of the A4 page side by side on one sheet
//   block_pages()       pages with about 10, 100, 1000 and 9900 blocks
//   run_blockseg()      local_topdown on a page, the blocks counted
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "api/layout_api.h"
#include "support/pbm.h"

namespace blockseg::bench {

struct BenchPage {
    std::string name;         // short, used in benchmark names: "a4-2col-300"
    std::string description;  // one line for the report
    int32_t dpi = 0;
    testing::PackedPage page;
    std::vector<const uint8_t*> rows;  // the host's row table
};

// set_sample_path: the sample page is read from path (PNG, TIFF, PBM: whatever Leptonica reads)
// when the page set is first built.  Call before whole_pages().
void set_sample_path(const std::string& path);

// sample_path: where the sample page is looked for.
const std::string& sample_path();

// whole_pages: the pages of the comparison with Leptonica and Tesseract, the sample page first when
// it can be read.  Built on first use.
const std::vector<BenchPage>& whole_pages();

// headline_page: the sample page when it was read, else the synthetic two-column A4 page at 300 dpi.
const BenchPage& headline_page();

// sample_note: one line saying whether the sample page was read, and if not, why.
const std::string& sample_note();

// dpi_pages: the two-column A4 page at 150, 200, 300, 400, 600, 800 and 1200 dpi.
const std::vector<BenchPage>& dpi_pages();

// paper_pages: text pages from A6 to A2 at 300 dpi, one to four columns.
const std::vector<BenchPage>& paper_pages();

// tiled_pages: sheets holding 1, 2, 4 and 8 copies of the two-column A4 page at 300 dpi (1 × 1,
// 2 × 1, 2 × 2, 4 × 2): the content stays the same while the area grows.
const std::vector<BenchPage>& tiled_pages();

// block_pages: block grids at 100 dpi with about 10, 100, 1000 and 9900 blocks.
const std::vector<BenchPage>& block_pages();

// Room of the host's result array: the library appends up to 10000 records.
inline constexpr int32_t kResultRoom = 10000;

// run_blockseg: one local_topdown call on the page with results into results (kResultRoom records).
// Returns the number of blocks, or -1 when the call failed.
int32_t run_blockseg(const BenchPage& page, CBlockResult* results);

}  // namespace blockseg::bench
