// region_timing.cpp - how long the region layer adds to each page given: the page goes through the
// command's own pipeline again and again (decoded, prepared, segmented), and the region layer's part
// of each run (the blocks mapped back and the regions built from them and the prepared page, as the
// command does it) is timed there.
// Prints one line a page (the median of the runs, microseconds) and the median over the pages at
// 300 dpi, for `make quality`.
//
//   blockseg_region_timing PAGE...
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "batch/options.h"
#include "input/input.h"
#include "pipeline/page_pipeline.h"

namespace {

constexpr int kRuns = 41;  // timed runs a page; the median is reported

using blockseg::host::PageOutcome;
using blockseg::host::PageSource;
using blockseg::host::PipelineOptions;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// time_page: the median microseconds of the region layer in process_page() on `path`; false with a
// message when the page cannot be read or segmented.
bool time_page(const char* path, int* dpi, double* micros) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PageSource source;
    source.data = bytes.data();
    source.size = bytes.size();
    source.file = path;
    std::string reason;
    if (bytes.empty() || !blockseg::host::survey_image(source.data, source.size, &source.survey, &reason)) {
        std::fprintf(stderr, "blockseg_region_timing: %s: cannot read the page %s\n", path, reason.c_str());
        return false;
    }
    PipelineOptions options;
    options.max_pixels = blockseg::host::kDefaultMaxPixels;
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        PageOutcome outcome;
        if (!blockseg::host::process_page(source, options, &outcome, &reason)) {
            std::fprintf(stderr, "blockseg_region_timing: %s: %s\n", path, reason.c_str());
            return false;
        }
        runs.push_back(outcome.timings.regions * 1000.0);  // milliseconds to microseconds
        *dpi = outcome.result.dpi;
    }
    *micros = median(runs);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: blockseg_region_timing PAGE...\n");
        return 2;
    }
    std::vector<double> at300;
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        int dpi = 0;
        double micros = 0.0;
        if (!time_page(argv[i], &dpi, &micros)) {
            ++failed;
            continue;
        }
        std::printf("%s\t%d\t%.1f\n", argv[i], dpi, micros);
        if (dpi == 300) at300.push_back(micros);
    }
    std::printf("median at 300 dpi\t300\t%.1f\n", median(at300));
    return failed == 0 ? 0 : 1;
}
