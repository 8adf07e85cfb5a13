// bench_pages.cpp - the page sets of the benchmarks: synthetic pages drawn once per run, and the
// sample page when it can be read.
#include "bench_pages.h"

#include <cstring>
#include <utility>

#include "pix_pages.h"
#include "support/synthetic_page.h"

namespace blockseg::bench {

namespace {

// Resolution assumed for a sample file that does not state one.
constexpr int32_t kDefaultDpi = 300;
// Specks per square inch of the noisy page (a dirty photocopy) and of the dirty one, on which the
// specks block every gap.
constexpr double kNoisySpecks = 50.0;
// At 100 specks per square inch an A4 sheet of 8.27 by 11.69 inches, about 97 square inches,
// carries roughly 9,700 specks.
constexpr double kDirtySpecks = 100.0;
// Resolution of the block grids: the working image is then the page itself, so the series shows the
// cost of the blocks rather than that of the resampling.
constexpr int32_t kBlockGridDpi = 100;

// Mutable because set_sample_path() may replace it, but build_whole_pages() reads it a single
// time, when the set is first built. BLOCKSEG_SOURCE_DIR has to be a string literal supplied by
// the build.
std::string g_sample_path = std::string(BLOCKSEG_SOURCE_DIR) + "/examples/sample.png";
// Stays empty until build_whole_pages() has run, which is why sample_note() forces the build
// first.
std::string g_sample_note;

// Takes over the pixels and derives the row table that local_topdown expects. The rows are taken
// from b.page after the move, since p has given its pixels up by then. The table points at this
// page's own rows, so code that replaces b.page must rebuild it.
BenchPage make_page(std::string name, std::string description, int32_t dpi, testing::PackedPage p) {
    BenchPage b;
    b.name = std::move(name);
    b.description = std::move(description);
    b.dpi = dpi;
    b.page = std::move(p);
    b.rows.resize(size_t(b.page.height));
    for (int32_t y = 0; y < b.page.height; ++y) b.rows[size_t(y)] = b.page.row(y);
    return b;
}

// Sets resolution and columns only. Sheet size and everything else keep SynthLayout's defaults,
// and callers override just the property they want to vary.
testing::SynthLayout a4(int32_t dpi, int32_t columns) {
    testing::SynthLayout s;
    s.dpi = dpi;
    s.columns = columns;
    return s;
}

// The recorded dpi comes from the layout itself, so the resolution a page is drawn at and the one
// handed to the library cannot drift apart.
BenchPage synth(std::string name, std::string description, const testing::SynthLayout& s) {
    return make_page(std::move(name), std::move(description), s.dpi, testing::synth_page(s));
}

// Draws the comparison set in a fixed order. An unreadable sample is not an error: the set is then
// one page shorter, and the reason goes into the note.
std::vector<BenchPage> build_whole_pages() {
    std::vector<BenchPage> pages;
    testing::PackedPage sample;
    int32_t dpi = 0;
    std::string error;
    if (read_page_image(g_sample_path, &sample, &dpi, &error)) {
        // A file without a resolution may report 0, which would be useless as a request's
        // resolution.
        if (dpi <= 0) dpi = kDefaultDpi;
        g_sample_note = "examples/sample.png was read";
        pages.push_back(make_page("sample", "examples/sample.png, the bundled sample page", dpi,
                                  std::move(sample)));
    } else {
        // The reader's error text follows the file name directly, so it has to read as the rest of
        // a sentence that starts with that name.
        g_sample_note = "examples/sample.png " + error +
                        ": the synthetic two-column A4 page stands in for it";
    }
    pages.push_back(synth("a4-1col-300", "A4, 300 dpi, title and one text column", a4(300, 1)));
    pages.push_back(synth("a4-2col-300", "A4, 300 dpi, title and two text columns", a4(300, 2)));
    pages.push_back(synth("a4-3col-300", "A4, 300 dpi, title and three text columns", a4(300, 3)));
    // Each variant below starts again from the same two-column layout, so it differs from
    // a4-2col-300 only in the fields set here and the ratios between them show the cost of that
    // one change.
    testing::SynthLayout pictures = a4(300, 2);
    pictures.pictures = 2;
    pictures.drawings = 1;
    pictures.rules = 3;
    pages.push_back(synth("a4-pictures-300",
                          "A4, 300 dpi, two columns with two halftones, a drawing and three rules",
                          pictures));
    testing::SynthLayout noisy = a4(300, 2);
    noisy.speck_density = kNoisySpecks;
    pages.push_back(synth("a4-noisy-300", "A4, 300 dpi, two columns and 50 specks per square inch",
                          noisy));
    testing::SynthLayout dirty = a4(300, 2);
    dirty.speck_density = kDirtySpecks;
    pages.push_back(synth("a4-dirty-300", "A4, 300 dpi, two columns and 100 specks per square inch",
                          dirty));
    testing::SynthLayout vertical = a4(300, 2);
    vertical.vertical_text = true;
    pages.push_back(synth("a4-vertical-300", "A4, 300 dpi, two columns of vertical text", vertical));
    // With a4-2col-300 these give the same layout at three resolutions; doubling the dpi means
    // four times the pixels, so 600 dpi has sixteen times those of 150.
    pages.push_back(synth("a4-2col-150", "the two-column A4 page at 150 dpi", a4(150, 2)));
    pages.push_back(synth("a4-2col-600", "the two-column A4 page at 600 dpi", a4(600, 2)));
    return pages;
}

}  // namespace

// A call after the set is built still changes what sample_path() returns, but not the pages or the
// note.
void set_sample_path(const std::string& path) { g_sample_path = path; }

const std::string& sample_path() { return g_sample_path; }

// The function-local static is built on the first call and lives to the end of the program, so
// references to its pages stay valid. The first call is slow and belongs outside any timed region.
const std::vector<BenchPage>& whole_pages() {
    static const std::vector<BenchPage> pages = build_whole_pages();
    return pages;
}

const BenchPage& headline_page() {
    const std::vector<BenchPage>& pages = whole_pages();
    for (const BenchPage& p : pages)
        if (p.name == "sample") return p;
    // build_whole_pages() adds this page unconditionally, so the fallback to front() matters only
    // if the name is changed in one place and not the other.
    for (const BenchPage& p : pages)
        if (p.name == "a4-2col-300") return p;
    return pages.front();
}

const std::string& sample_note() {
    whole_pages();
    return g_sample_note;
}

const std::vector<BenchPage>& dpi_pages() {
    static const std::vector<BenchPage> pages = [] {
        std::vector<BenchPage> v;
        // From 150 to 1200 dpi the pixel count grows 64 times while the layout stays the same.
        for (int32_t dpi : {150, 200, 300, 400, 600, 800, 1200})
            v.push_back(synth("a4-2col-" + std::to_string(dpi), "the two-column A4 page", a4(dpi, 2)));
        return v;
    }();
    return pages;
}

const std::vector<BenchPage>& paper_pages() {
    static const std::vector<BenchPage> pages = [] {
        struct Paper {
            const char* name;
            double width, height;
            int32_t columns;
        };
        // Sizes are in inches. The columns grow with the sheet so that the paper width per column
        // stays between about 3.9 and 5.8 inches: A4 gives 8.27 / 2 = 4.1, A2 gives 16.54 / 4 =
        // 4.1.
        constexpr Paper kPapers[] = {{"a6", 4.13, 5.83, 1},
                                     {"a5", 5.83, 8.27, 1},
                                     {"a4", 8.27, 11.69, 2},
                                     {"a3", 11.69, 16.54, 3},
                                     {"a2", 16.54, 23.39, 4}};
        std::vector<BenchPage> v;
        for (const Paper& p : kPapers) {
            testing::SynthLayout s = a4(300, p.columns);
            s.width_in = p.width;
            s.height_in = p.height;
            v.push_back(synth(std::string(p.name) + "-300",
                              std::to_string(p.columns) + "-column text page", s));
        }
        return v;
    }();
    return pages;
}

const std::vector<BenchPage>& tiled_pages() {
    static const std::vector<BenchPage> pages = [] {
        const testing::PackedPage tile = testing::synth_page(a4(300, 2));
        // Tiles start on whole bytes, so that every copy is the same bits.
        const int32_t pitch_bytes = tile.bytes_per_row;
        std::vector<BenchPage> v;
        // The first element names std::pair so that the type of the braced ones after it can be
        // deduced.
        for (const auto& [across, down] : {std::pair{1, 1}, {2, 1}, {2, 2}, {4, 2}}) {
            // The sheet is as wide as whole tile rows including their padding: with 312 bytes per
            // row, two tiles across make 624 bytes, or 4992 pixels.
            testing::PackedPage sheet(across * pitch_bytes * 8, down * tile.height);
            for (int32_t ty = 0; ty < down; ++ty)
                for (int32_t tx = 0; tx < across; ++tx)
                    for (int32_t y = 0; y < tile.height; ++y)
                        std::memcpy(sheet.row(ty * tile.height + y) + tx * pitch_bytes, tile.row(y),
                                    size_t(tile.bytes_per_row));
            const int32_t n = across * down;
            v.push_back(make_page("tiles-" + std::to_string(n),
                                  std::to_string(across) + " × " + std::to_string(down) + " A4 pages",
                                  300, std::move(sheet)));
        }
        return v;
    }();
    return pages;
}

const std::vector<BenchPage>& block_pages() {
    static const std::vector<BenchPage> pages = [] {
        std::vector<BenchPage> v;
        // The largest grid stays below kResultRoom (10000), so its blocks fit the host's result
        // array.
        for (int32_t n : {10, 100, 1000, 9900})
            v.push_back(make_page("grid-" + std::to_string(n), "block grid",
                                  kBlockGridDpi, testing::synth_block_grid(kBlockGridDpi, n, 1)));
        return v;
    }();
    return pages;
}

// A page without blocks returns 0, which is a success and distinct from the -1 of a failed call.
// The size of results is not passed on, so the caller must provide all kResultRoom records.
int32_t run_blockseg(const BenchPage& page, CBlockResult* results) {
    // Value initialisation zeroes every field that is not set below.
    CLayoutRequest request{};
    request.src_width = page.page.width;
    request.src_height = page.page.height;
    request.src_rows = page.rows.data();
    request.resolution = page.dpi;
    request.results = results;
    if (local_topdown(&request, 0) != BLOCKSEG_OK) return -1;
    return request.result_count;
}

}  // namespace blockseg::bench
