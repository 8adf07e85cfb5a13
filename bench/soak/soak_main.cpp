// soak_main.cpp - blockseg_soak: segments many random pages in one process and shows that memory
// stays flat.
//
//   blockseg_soak [--pages=N] [--first=F] [--skip=P,Q,...] [--every=M] [--allowed-growth-mb=X]
//
// Pages F to F + N - 1 are run (F is 0 unless given); page i is a synthetic page drawn from seed i
// (random size, resolution, columns, pictures, drawings, rules and stray dots).  One call in four
// has a rectangle of interest, one in eight is followed by a reuse call on the same image, one in
// sixteen has its storage refused part way.  Every call is checked from the host's side (result
// code, count, records inside the image, guard records).  Every M pages a line gives the resident
// set size; at the end the program compares the resident size after the warm-up (the first tenth
// of the pages) with the largest seen later and fails when it grew by more than the allowed
// amount, or when any call broke an invariant.  When the process dies on a page, halving the range
// with --first and --pages finds the page, and --first=P --pages=1 runs it alone; --skip leaves
// such pages out (they are counted as failures) so that the rest of a run can still be measured.
// Exit status: 0 flat and clean, 1 memory grew or a call failed its checks, 2 bad arguments.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "support/host_call.h"
#include "platform/platform.h"
#include "support/synthetic_page.h"

namespace {

using blockseg::reliability::HostCall;
using blockseg::testing::PackedPage;

// Defaults of the options.
constexpr long kDefaultPages = 100000;
constexpr long kDefaultEvery = 5000;
// Growth of the resident set after the warm-up that still counts as flat, megabytes: room for the
// allocator's own fluctuation between large and small pages.
constexpr double kDefaultAllowedGrowthMb = 16.0;
// Share of the pages run before the baseline is taken: by then the largest pages have been seen.
constexpr long kWarmupDivisor = 10;

// Resolutions of the pages, dots per inch.
constexpr int32_t kResolutions[] = {75, 100, 150, 200, 300, 400};

struct Options {
    long pages = kDefaultPages;
    long first = 0;
    std::set<long> skip;
    long every = kDefaultEvery;
    double allowed_growth_mb = kDefaultAllowedGrowthMb;
};

bool parse_options(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&arg](const char* name, std::string* out) {
            const std::string prefix = std::string("--") + name + "=";
            if (arg.rfind(prefix, 0) != 0) return false;
            *out = arg.substr(prefix.size());
            return true;
        };
        std::string v;
        char* end = nullptr;
        if (value("pages", &v)) {
            o->pages = std::strtol(v.c_str(), &end, 10);
        } else if (value("first", &v)) {
            o->first = std::strtol(v.c_str(), &end, 10);
        } else if (value("skip", &v)) {
            for (const char* p = v.c_str(); *p != '\0'; p = *end == ',' ? end + 1 : end) {
                o->skip.insert(std::strtol(p, &end, 10));
                if (end == p || (*end != ',' && *end != '\0')) return false;
            }
            end = const_cast<char*>(v.c_str() + v.size());
        } else if (value("every", &v)) {
            o->every = std::strtol(v.c_str(), &end, 10);
        } else if (value("allowed-growth-mb", &v)) {
            o->allowed_growth_mb = std::strtod(v.c_str(), &end);
        } else {
            return false;
        }
        if (v.empty() || *end != '\0') return false;
    }
    return o->pages > 0 && o->first >= 0 && o->every > 0 && o->allowed_growth_mb >= 0;
}

// resident_mb: the resident set size of this process, megabytes (0 when it cannot be read).
double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The page of soak step i.
struct SoakPage {
    PackedPage page;
    int32_t dpi;
};

SoakPage page_for(uint32_t i) {
    uint32_t state = i * 2654435761u + 12345u;
    const auto next = [&state](uint32_t n) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state % n;
    };
    blockseg::testing::SynthLayout layout;
    layout.dpi = kResolutions[next(6)];
    layout.width_in = 2.0 + double(next(63)) / 10.0;   // 2 to 8.2 inches
    layout.height_in = 2.0 + double(next(97)) / 10.0;  // 2 to 11.6 inches
    layout.columns = 1 + int32_t(next(4));
    layout.title = next(2) == 0;
    layout.pictures = int32_t(next(3));
    layout.drawings = int32_t(next(2));
    layout.rules = int32_t(next(3));
    layout.vertical_text = next(8) == 0;
    layout.speck_density = next(4) == 0 ? double(next(200)) : 0.0;
    layout.margin_in_tenths = 3 + int32_t(next(10));
    layout.seed = i + 1;
    return SoakPage{blockseg::testing::synth_page(layout), layout.dpi};
}

// One step: the page's call, with its variations.  Returns "" or what went wrong; counts blocks.
std::string soak_step(uint32_t i, long* blocks) {
    const SoakPage p = page_for(i);
    const auto rows = blockseg::reliability::guarded_rows(p.page);
    const int32_t w = p.page.width, h = p.page.height;
    const int32_t roi[4] = {int32_t(i % 7) * w / 8, int32_t(i % 5) * h / 6,
                            w - 1 - int32_t(i % 3) * w / 5, h - 1 - int32_t(i % 11) * h / 12};
    const bool refuse = i % 16 == 5;
    if (refuse) blockseg::platform_fail_allocations_after(int(i % 6));
    const HostCall fresh =
        blockseg::reliability::call_checked(rows.rows, w, p.dpi, i % 4 == 1 ? roi : nullptr);
    blockseg::platform_fail_allocations_after(-1);
    if (!fresh.broken.empty()) return fresh.broken;
    if (!refuse && fresh.rc != BLOCKSEG_OK) return "result " + std::to_string(fresh.rc);
    *blocks += long(fresh.blocks.size());
    if (i % 8 == 3) {
        const HostCall again = blockseg::reliability::call_checked(rows.rows, w, p.dpi, roi, 1);
        if (!again.broken.empty()) return "reuse: " + again.broken;
        if (fresh.rc == BLOCKSEG_OK && again.rc != BLOCKSEG_OK)
            return "reuse: result " + std::to_string(again.rc);
        *blocks += long(again.blocks.size());
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse_options(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: blockseg_soak [--pages=N] [--first=F] [--skip=P,Q,...] [--every=M] "
                     "[--allowed-growth-mb=X]\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const long warmup = std::max(1L, o.pages / kWarmupDivisor);
    double baseline = 0, largest_after = 0;
    long blocks = 0, failures = 0;
    std::printf("%10s %12s %10s %10s\n", "pages", "blocks", "rss MB", "seconds");
    for (long i = 0; i < o.pages; ++i) {
        const std::string broken = o.skip.count(o.first + i) != 0
                                       ? std::string("left out (--skip)")
                                       : soak_step(uint32_t(o.first + i), &blocks);
        if (!broken.empty()) {
            ++failures;
            std::fprintf(stderr, "blockseg_soak: page %ld: %s\n", o.first + i, broken.c_str());
        }
        const double rss = resident_mb();
        if (i + 1 == warmup) baseline = rss;
        if (i + 1 > warmup) largest_after = std::max(largest_after, rss);
        if ((i + 1) % o.every == 0 || i + 1 == o.pages) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%10ld %12ld %10.1f %10.1f\n", i + 1, blocks, rss, seconds);
            std::fflush(stdout);
        }
    }
    const double growth = o.pages > warmup ? largest_after - baseline : 0.0;
    std::printf(
        "resident after warm-up (%ld pages): %.1f MB; largest later: %.1f MB; growth %.1f MB "
        "(allowed %.1f); calls failing their checks: %ld\n",
        warmup, baseline, o.pages > warmup ? largest_after : baseline, growth, o.allowed_growth_mb,
        failures);
    const bool flat = growth <= o.allowed_growth_mb;
    std::printf("%s\n", flat && failures == 0 ? "flat and clean" : "FAILED");
    return flat && failures == 0 ? 0 : 1;
}
