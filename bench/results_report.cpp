// results_report.cpp - the medians of one benchmark run, turned into the Markdown report.
#include "results_report.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <thread>

#include "bench_pages.h"
#include "bench_registry.h"
#include "pix_pages.h"
#include "rivals.h"
#include "split/segment_dispatch.h"

namespace blockseg::bench {

namespace {

// The targets of the speed work, as ratios on the 300-dpi A4 page.
constexpr double kTargetLeptonica = 100;   // at least this many times faster than Leptonica
constexpr double kTargetTesseract = 500;   // ... than Tesseract
constexpr double kTargetMemcpy = 10;       // at most this many memcpy times of the packed page
constexpr double kTargetLinear = 1.1;      // fitted exponent of time against area, at most
constexpr double kTargetThreads = 0.8;     // pages per second per thread against one thread, at least

// Converts a time from the unit its benchmark was registered with, so that figures from benchmarks
// in different units can be divided by each other: 250 in microseconds becomes 0.25. The return
// after the switch serves a value outside the four enumerators.
double to_ms(double t, benchmark::TimeUnit unit) {
    switch (unit) {
    case benchmark::kNanosecond: return t / 1e6;
    case benchmark::kMicrosecond: return t / 1e3;
    case benchmark::kMillisecond: return t;
    case benchmark::kSecond: return t * 1e3;
    }
    return t;
}

// A time in milliseconds with three significant digits, or "-" for a missing one.
std::string ms(double v) {
    // Negative means "no measurement" throughout this report: median_ms(), counter() and
    // fit_exponent() return -1 and the formatters turn it into a dash. Zero still counts as a
    // value and is printed.
    if (v < 0) return "-";
    std::ostringstream out;
    // Each tenfold step down in size adds a decimal: 0.0123 falls under 0.1 and gets four,
    // printing 0.0123, while 12.34 gets one and prints 12.3. From 100 up no decimals are left.
    out << std::fixed << std::setprecision(v < 0.01 ? 5 : v < 0.1 ? 4 : v < 1 ? 3 : v < 10 ? 2 : v < 100 ? 1 : 0)
        << v;
    return out.str();
}

// A duration chosen in ns, µs or ms, three significant digits.
std::string duration(double milliseconds) {
    if (milliseconds < 0) return "-";
    std::ostringstream out;
    auto put = [&](double v, const char* unit) {
        out << std::fixed << std::setprecision(v < 10 ? 2 : v < 100 ? 1 : 0) << v << ' ' << unit;
    };
    // The unit is chosen so that the printed figure is at least 1 wherever possible: 0.0004 ms
    // becomes "400 ns" and 0.25 ms becomes "250 µs". Only times under a nanosecond print below 1.
    if (milliseconds < 1e-3) put(milliseconds * 1e6, "ns");
    else if (milliseconds < 1) put(milliseconds * 1e3, "µs");
    else put(milliseconds, "ms");
    return out.str();
}

// Guards both operands differently: a numerator of zero is a valid result, but a denominator of
// zero would divide by zero and so counts as missing. With 30 and 0.2 the result is 150, printed
// without decimals.
std::string ratio(double a, double b) {
    if (a < 0 || b <= 0) return "-";
    const double r = a / b;
    std::ostringstream out;
    out << std::fixed << std::setprecision(r < 10 ? 2 : r < 100 ? 1 : 0) << r << " ×";
    return out.str();
}

// Declared ahead of its definition because quotient() calls it first.
std::string number(double v, int decimals);

// quotient: a / b with two decimals, "-" when either is missing.
std::string quotient(double a, double b) { return a < 0 || b <= 0 ? "-" : number(a / b, 2); }

// Suits only quantities that cannot be negative once measured, since any negative input is printed
// as the missing mark.
std::string number(double v, int decimals) {
    if (v < 0) return "-";
    std::ostringstream out;
    out << std::fixed << std::setprecision(decimals) << v;
    return out.str();
}

std::string megapixels(int64_t px) { return number(double(px) / 1e6, 2) + " Mpx"; }

// fit_exponent: the slope of log y against log x by least squares over the points with both
// values positive; a negative value when fewer than two remain.
double fit_exponent(const std::vector<std::pair<double, double>>& points) {
    // Running sums for the closed-form least-squares slope; the points need not be kept in
    // logarithmic form.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (const auto& [x, y] : points) {
        // Drops pages without a result, whose values are -1, and zeros, which have no logarithm.
        // One failed page therefore thins the fit instead of spoiling it.
        if (x <= 0 || y <= 0) continue;
        const double lx = std::log(x), ly = std::log(y);
        sx += lx;
        sy += ly;
        sxx += lx * lx;
        sxy += lx * ly;
        ++n;
    }
    // The second test is the slope's denominator, which is zero when all x are equal; no slope
    // exists then, and dividing would give infinity or NaN.
    if (n < 2 || sxx * n - sx * sx <= 0) return -1;
    // The base of the logarithm cancels out. For the points (1, 1) and (10, 100), with L = log 10,
    // this is (2·2L² - L·2L) / (2·L² - L²) = 2, quadratic growth; linear cost gives 1.
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// Takes the first "model name" line, as Linux lists one for each logical core. Where the file
// cannot be opened, the first getline fails, the loop never runs and the fallback text is
// returned.
std::string cpu_model() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) {
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string m = line.substr(colon + 1);
                // Strips the blanks after the colon. If nothing but blanks follow, the search
                // returns npos and the erase empties the string.
                m.erase(0, m.find_first_not_of(" \t"));
                return m;
            }
        }
    return "unknown CPU";
}

std::string today() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // The date is in UTC, so near midnight it can differ from the local one. The _r form fills the
    // caller's tm instead of a shared static buffer.
    gmtime_r(&t, &tm);
    std::ostringstream out;
    out << std::put_time(&tm, "%Y-%m-%d");
    return out.str();
}

// Looks at measured first, so callers may pass a comparison built from missing values: its outcome
// is ignored whenever measured is false.
std::string yes_no(bool reached, bool measured) { return !measured ? "not measured" : reached ? "yes" : "no"; }

}  // namespace

// Receives results from the benchmark library as they finish and keeps one entry for each name.
// The base class is called first so that the usual console table still appears. With several
// repetitions only the "median" aggregate is kept; with one repetition the library computes no
// aggregates, so the single run stands in as its own median.
void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // The bare registered name, without the suffixes for repetitions and minimum time that the
        // library adds to the full name. The report's lookups build exactly this form.
        const std::string name = run.run_name.function_name;
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        // Failed runs pass whatever their type, so that their message reaches the report; the
        // individual repetitions, mean and deviation are dropped.
        if (!single && !median && !run.error_occurred) continue;
        // Must come before the operator[] below, which inserts the entry: afterwards the name
        // would always be found and order_ would stay empty.
        if (results_.find(name) == results_.end()) order_.push_back(name);
        Result& r = results_[name];
        r.label = run.report_label;
        // The message is not cleared by later runs, so one failed repetition marks the whole
        // benchmark as failed, even if a median is stored as well.
        if (run.error_occurred) {
            r.error = run.error_message;
            continue;
        }
        // Wall time for one iteration, still in the benchmark's own unit until converted.
        r.ms = to_ms(run.GetAdjustedRealTime(), run.time_unit);
        // In a median aggregate the counters are medians too, so they match the time stored beside
        // them.
        for (const auto& [key, c] : run.counters) r.counters[key] = c.value;
    }
}

// Looks up without inserting, which operator[] would do. The pointer refers into the map and stays
// valid while the collector lives, because map nodes do not move when others are added.
const MedianCollector::Result* MedianCollector::find(const std::string& name) const {
    const auto it = results_.find(name);
    return it == results_.end() ? nullptr : &it->second;
}

double MedianCollector::median_ms(const std::string& name) const {
    const Result* r = find(name);
    // A recorded error outweighs a stored time, so a partly failed benchmark never enters a ratio
    // or a fit.
    return r == nullptr || !r->error.empty() ? -1 : r->ms;
}

// Unlike median_ms(), this does not look at the error: counters stored by a successful run remain
// readable.
double MedianCollector::counter(const std::string& name, const std::string& counter_name) const {
    const Result* r = find(name);
    if (r == nullptr) return -1;
    const auto it = r->counters.find(counter_name);
    return it == r->counters.end() ? -1 : it->second;
}

// Empty both for a benchmark that succeeded and for one that never ran; only median_ms() tells
// those two apart.
std::string MedianCollector::failure(const std::string& name) const {
    const Result* r = find(name);
    return r == nullptr ? std::string() : r->error;
}

std::string MedianCollector::label(const std::string& name) const {
    const Result* r = find(name);
    return r == nullptr ? std::string() : r->label;
}

namespace {

// whole_ms: the median of one measurement of the whole-page comparison.
double whole_ms(const MedianCollector& res, const std::string& page, const char* what) {
    // The key must equal the registered name letter for letter; a mismatch raises no error and
    // shows up as dashes in the tables.
    return res.median_ms("page/" + page + "/" + what);
}

// working_area_exponent: the fitted exponent of time against working area over a series of pages
// measured under prefix + page name.
double working_area_exponent(const MedianCollector& res, const std::vector<BenchPage>& pages,
                             const std::string& prefix) {
    // Pairs the "work_px" counter with the time of the same benchmark, so the fit uses the area
    // actually processed and not the source size. Pages without a result enter as -1 and are
    // dropped by fit_exponent().
    std::vector<std::pair<double, double>> points;
    for (const BenchPage& p : pages)
        points.emplace_back(res.counter(prefix + p.name, "work_px"), res.median_ms(prefix + p.name));
    return fit_exponent(points);
}

// write_header: the title, the way the times were taken, the machine, compiler, alternatives and pages.
void write_header(std::ostringstream& md, const ReportInputs& in) {
    // The text is one long stream expression with preprocessor branches inside it, so each branch
    // has to leave the chain ready for the next operator. Clang also defines __GNUC__, hence the
    // extra test before "GCC" is written. hardware_concurrency() may return 0 where the count is
    // unknown.
    md << "# blockseg benchmark results\n\n"
       << "Written by `make bench` (`blockseg_bench --report=bench/RESULTS.md`) on " << today()
       << ". Every time is the median wall time per call over " << in.repetitions
       << (in.repetitions == 1 ? " repetition" : " repetitions") << ", each of as many calls as fill "
       << in.min_time << " s (at least one), the repetitions of all benchmarks interleaved in random "
          "order; all ratios are taken within this one run.\n\n"
       << "- Machine: " << std::thread::hardware_concurrency() << " logical cores, " << cpu_model()
       << (in.load_average.empty() ? std::string("; other work may have run on it at the same time")
                                    : "; load average " + in.load_average +
                                          " when the run started (other work shares the machine)")
       << ".\n"
#if defined(__VERSION__)
       << "- Compiler: " <<
#if defined(__GNUC__) && !defined(__clang__)
        "GCC " <<
#endif
        __VERSION__ << ", " <<
#ifdef NDEBUG
        "optimised build (CMake Release)"
#else
        "unoptimised build"
#endif
       << ".\n"
#endif
       << "- Alternatives: " << leptonica_version() << " (`pixGetRegionsBinary`), "
       << TesseractLayout::version()
       << " (`TessBaseAPI::AnalyseLayout`, automatic page segmentation, English data, default "
          "thread settings; `SetImage` is part of each call).\n"
       << "- Pages: " << sample_note()
       << ". The other pages are synthetic (`tests/support/synthetic_page.h`).\n";
    if (!in.tesseract_note.empty()) md << "- Tesseract: " << in.tesseract_note << ".\n";
    md << '\n';
}

// write_whole_pages: the comparison of the whole call with memcpy, Leptonica and Tesseract.
void write_whole_pages(std::ostringstream& md, const MedianCollector& res) {
    const BenchPage& head = headline_page();
    const auto whole = [&](const std::string& page, const char* what) { return whole_ms(res, page, what); };
    md << "## Whole page: blockseg against the alternatives\n\n"
       << "blockseg is the whole `local_topdown` call from the packed page, resampling included. "
          "memcpy copies the page's packed bitmap once: the physical floor.\n\n"
       << "| page | size | blocks | blockseg ms | memcpy ms | Leptonica ms | Tesseract ms "
          "| blockseg / memcpy | Leptonica / blockseg | Tesseract / blockseg |\n"
       << "|---|---|---|---|---|---|---|---|---|---|\n";
    // The descriptions wait for a second loop because a Markdown table ends at the first line that
    // is not a row.
    for (const BenchPage& p : whole_pages()) {
        const double b = whole(p.name, "blockseg"), m = whole(p.name, "memcpy");
        const double l = whole(p.name, "leptonica"), t = whole(p.name, "tesseract");
        // The last three columns point in different directions: against memcpy blockseg is the
        // numerator, so lower is better, while against the alternatives it is the denominator, so
        // higher is better.
        md << "| " << p.name << (p.name == head.name ? " (headline)" : "") << " | " << p.page.width
           << " × " << p.page.height << " at " << p.dpi << " dpi | "
           << number(res.counter("page/" + p.name + "/blockseg", "blocks"), 0) << " | " << ms(b)
           << " | " << ms(m) << " | " << ms(l) << " | " << ms(t) << " | " << ratio(b, m) << " | "
           << ratio(l, b) << " | " << ratio(t, b) << " |\n";
    }
    md << '\n';
    for (const BenchPage& p : whole_pages())
        md << "- " << p.name << ": " << p.description << ".\n";
    md << '\n';
}

// write_targets: the targets of the speed work, each measured and judged.
void write_targets(std::ostringstream& md, const MedianCollector& res, const ReportInputs& in) {
    const BenchPage& head = headline_page();
    const auto whole = [&](const std::string& page, const char* what) { return whole_ms(res, page, what); };
    const double hb = whole(head.name, "blockseg"), hm = whole(head.name, "memcpy");
    const double hl = whole(head.name, "leptonica"), ht = whole(head.name, "tesseract");
    const double paper_exp = working_area_exponent(res, paper_pages(), "area/paper/");
    const double tiles_exp = working_area_exponent(res, tiled_pages(), "area/tiles/");
    const double b1000 = res.median_ms("blocks/grid-1000"), b9900 = res.median_ms("blocks/grid-9900");
    const double n1000 = res.counter("blocks/grid-1000", "blocks"), n9900 = res.counter("blocks/grid-9900", "blocks");
    // The growth that n log n predicts between the two grids, from the blocks found and not those
    // asked for. With exactly 1000 and 9900 blocks it is about 13.19, so the time may grow by that
    // factor at most. Requiring more than one block rejects missing counters and keeps log 1 = 0
    // out of the divisor.
    const double nlogn = n1000 > 1 && n9900 > 1 ? (n9900 * std::log(n9900)) / (n1000 * std::log(n1000)) : -1;
    const double t1 = res.median_ms("threads/1");
    double worst_eff = -1;
    int32_t worst_n = 0;
    for (const int32_t n : thread_counts()) {
        const double tn = res.median_ms("threads/" + std::to_string(n));
        // One thread is the baseline itself, and counts without a time cannot be judged.
        if (n <= 1 || tn <= 0 || t1 <= 0) continue;
        // The time is wall time per page over all threads, so perfect scaling gives t1 / n and an
        // efficiency of 1. With t1 = 0.4 ms and 0.0625 ms on 8 threads it is 0.4 / 0.5 = 0.8.
        const double eff = t1 / (n * tn);
        // Keeps the lowest efficiency, as the target has to hold for every thread count; the
        // negative start value means that none has been seen yet.
        if (worst_eff < 0 || eff < worst_eff) {
            worst_eff = eff;
            worst_n = n;
        }
    }
    // The limits are both printed and tested from the same constants, so text and verdict change
    // together. The quotients are formed even when a time is missing; the second argument of
    // yes_no() then overrides the comparison.
    md << "## Targets\n\n"
       << "Ratios on the headline page (" << head.name << ", " << head.page.width << " × "
       << head.page.height << " at " << head.dpi << " dpi), measured in this run.\n\n"
       << "| target | measured | reached |\n|---|---|---|\n"
       << "| at least " << kTargetLeptonica << " × faster than Leptonica's page segmentation | "
       << ratio(hl, hb) << " | " << yes_no(hl / hb >= kTargetLeptonica, hl > 0 && hb > 0) << " |\n"
       << "| at least " << kTargetTesseract << " × faster than Tesseract's layout analysis | "
       << ratio(ht, hb) << " | " << yes_no(ht / hb >= kTargetTesseract, ht > 0 && hb > 0) << " |\n"
       << "| the whole call at most " << kTargetMemcpy << " × one memcpy of the packed page | "
       << ratio(hb, hm) << " | " << yes_no(hb / hm <= kTargetMemcpy, hb > 0 && hm > 0) << " |\n"
       << "| cost linear in page area: the same content, 1 to 8 A4 pages on one sheet | time ∝ area^"
       << number(tiles_exp, 2) << " | " << yes_no(tiles_exp <= kTargetLinear, tiles_exp > 0) << " |\n"
       << "| cost linear in page area: paper sizes A6 to A2, more columns on larger paper | time ∝ area^"
       << number(paper_exp, 2) << " | " << yes_no(paper_exp <= kTargetLinear, paper_exp > 0) << " |\n"
       << "| at most n log n in the number of blocks (1000 to 9900) | time × " << quotient(b9900, b1000)
       << " for blocks × " << quotient(n9900, n1000) << " (n log n: × " << number(nlogn, 2) << ") | "
       << yes_no(b9900 / b1000 <= nlogn, b1000 > 0 && b9900 > 0 && nlogn > 0) << " |\n"
       << "| pages per second with N threads at least " << kTargetThreads
       << " × N × one thread (library calls) | lowest: " << number(worst_eff, 2) << " at " << worst_n
       << " threads | " << yes_no(worst_eff >= kTargetThreads, worst_eff > 0) << " |\n";
    const CommandBatch& batch = in.batch;
    double batch_worst = -1;
    int32_t batch_worst_n = 0;
    // The baseline is found in a pass of its own, so the runs may come in any order. Without a run
    // at one job it stays negative and every other run is skipped.
    double batch_t1 = -1;
    for (const BatchRun& r : batch.runs)
        if (r.jobs == 1) batch_t1 = r.seconds;
    for (const BatchRun& r : batch.runs) {
        if (r.jobs <= 1 || batch_t1 <= 0 || r.seconds <= 0) continue;
        // Seconds here cover the whole batch, which is the same for every run, so the page count
        // cancels out: 40 s with one job and 6.25 s with 8 give 40 / 50 = 0.8.
        const double eff = batch_t1 / (r.jobs * r.seconds);
        if (batch_worst < 0 || eff < batch_worst) {
            batch_worst = eff;
            batch_worst_n = r.jobs;
        }
    }
    // The row is left out when no batch was run, unlike the rows above, which stay and read "not
    // measured".
    if (!batch.runs.empty())
        md << "| `blockseg -j N` on a batch: pages per second at least " << kTargetThreads
           << " × N × `-j 1` | lowest: " << number(batch_worst, 2) << " at `-j " << batch_worst_n
           << "` | " << yes_no(batch_worst >= kTargetThreads, batch_worst > 0) << " |\n";
    md << "\n";
}

// write_inner_steps: the time of each inner step of the core.
void write_inner_steps(std::ostringstream& md, const MedianCollector& res) {
    // The build is asked for at run time, since it depends on the machine. Wrapping the choice in
    // std::string makes the + signs join strings; two plain literals cannot be added.
    md << "## Inner steps\n\n"
       << "Internal functions of the core on the working image of the named page, as the whole call "
          "builds it, in the build of the segmentation that the whole call uses on this machine (" +
          std::string(popcount_build_usable() ? "the popcount build" : "the portable build") +
          "). Time per call; a benchmark that repeats a step over every row or column "
          "reports the time of one call.\n\n"
       << "| step | page | what | calls per iteration | time per call |\n|---|---|---|---|---|\n";
    for (const std::string& name : step_names()) {
        // The search starts after the five-character prefix so that the prefix's own slash is not
        // found. For a name like step/rows/a4 the slash is at 9, giving the step "rows" and the
        // page "a4".
        const size_t slash = name.find('/', 5);
        // Without a second slash the length is npos - 5, still far beyond the end, so substr()
        // takes the rest of the name.
        const std::string step = name.substr(5, slash - 5);
        const std::string page = slash == std::string::npos ? "" : name.substr(slash + 1);
        // A step that sets no counter yields -1 and is raised to 1, which leaves its time
        // undivided. An iteration of 2 ms with 1000 calls is reported as 2.00 µs.
        const double calls = std::max(1.0, res.counter(name, "calls"));
        const double t = res.median_ms(name);
        // The last cell distinguishes three cases: a time, a dash for a step that did not run, and
        // the message of one that failed.
        md << "| `" << step << "` | " << page << " | " << res.label(name) << " | " << number(calls, 0)
           << " | " << (t >= 0 ? duration(t / calls) : res.failure(name).empty() ? "-" : "failed: " + res.failure(name)) << " |\n";
    }
    md << '\n';
}

// write_working_area_rows: one table row per page of a series measured under prefix + page name:
// the page (its description when by_description, else its name), source and working size, blocks,
// time and time per working pixel.
void write_working_area_rows(std::ostringstream& md, const MedianCollector& res,
                             const std::vector<BenchPage>& pages, const std::string& prefix,
                             bool by_description) {
    for (const BenchPage& p : pages) {
        const std::string name = prefix + p.name;
        // May be -1 when the page has no result; the area is then clamped to 0 for printing, and
        // the last column tests for it before dividing.
        const double work = res.counter(name, "work_px");
        const double t = res.median_ms(name);
        // The width is widened to 64 bits before multiplying, so the product cannot overflow an
        // int on large sheets. The factor 1e6 turns milliseconds into nanoseconds: 0.2 ms over a
        // million working pixels is 0.20.
        md << "| " << (by_description ? p.description : p.name) << " | "
           << megapixels(int64_t{p.page.width} * p.page.height) << " | "
           << megapixels(int64_t(std::max(0.0, work))) << " | " << number(res.counter(name, "blocks"), 0)
           << " | " << ms(t) << " | " << (t < 0 || work <= 0 ? "-" : number(t * 1e6 / work, 2)) << " |\n";
    }
}

// write_area_costs: time against page area: resolutions, paper sizes, tiled sheets.
void write_area_costs(std::ostringstream& md, const MedianCollector& res) {
    const double paper_exp = working_area_exponent(res, paper_pages(), "area/paper/");
    const double tiles_exp = working_area_exponent(res, tiled_pages(), "area/tiles/");
    md << "## Cost against page area\n\n"
       << "The same two-column A4 page at every resolution: the working image stays at about 100 "
          "dpi, so only the resampling grows with the source.\n\n"
       << "| dpi | source | working image | blocks | time ms | ns per source pixel |\n|---|---|---|---|---|---|\n";
    // Fitted against the source area, unlike the two series below: the working image hardly
    // changes here, so its area would give no spread to fit a slope to.
    std::vector<std::pair<double, double>> dpis;
    for (const BenchPage& p : dpi_pages()) {
        const std::string name = "area/dpi/" + p.name;
        const int64_t src = int64_t{p.page.width} * p.page.height;
        const double t = res.median_ms(name);
        dpis.emplace_back(double(src), t);
        md << "| " << p.dpi << " | " << megapixels(src) << " | "
           << megapixels(int64_t(std::max(0.0, res.counter(name, "work_px")))) << " | "
           << number(res.counter(name, "blocks"), 0) << " | " << ms(t) << " | "
           << (t < 0 ? "-" : number(t * 1e6 / double(src), 3)) << " |\n";
    }
    md << "\nTime ∝ source area^" << number(fit_exponent(dpis), 2) << " over 150 to 1200 dpi.\n\n"
       << "Text pages of growing paper size at 300 dpi (A6 and A5 one column, A4 two, A3 three, A2 "
          "four): the working image grows with the page.\n\n"
       << "| paper | source | working image | blocks | time ms | ns per working pixel |\n|---|---|---|---|---|---|\n";
    write_working_area_rows(md, res, paper_pages(), "area/paper/", false);
    md << "\nTime ∝ working area^" << number(paper_exp, 2) << ".\n\n"
       << "The two-column A4 page tiled 1 × 1, 2 × 1, 2 × 2 and 4 × 2 on one sheet at 300 dpi: the "
          "same content on a growing area.\n\n"
       << "| sheet | source | working image | blocks | time ms | ns per working pixel |\n|---|---|---|---|---|---|\n";
    // These rows are labelled by description, the paper sizes above by name; the name still forms
    // the lookup key in both.
    write_working_area_rows(md, res, tiled_pages(), "area/tiles/", true);
    md << "\nTime ∝ working area^" << number(tiles_exp, 2) << ".\n\n";
}

// write_block_costs: time against the number of blocks.
void write_block_costs(std::ostringstream& md, const MedianCollector& res) {
    md << "## Cost against the number of blocks\n\n"
       << "Grids of small word-like blocks at 100 dpi (`synth_block_grid`); the page grows with the "
          "number of blocks, about 0.44 square inches per block.\n\n"
       << "| blocks asked | blocks found | working image | time ms | µs per block |\n|---|---|---|---|---|\n";
    std::vector<std::pair<double, double>> blocks;
    for (const BenchPage& p : block_pages()) {
        const std::string name = "blocks/" + p.name;
        const double n = res.counter(name, "blocks"), t = res.median_ms(name);
        // Uses the blocks found, so the fitted exponent reflects what was really segmented even
        // where the count differs from the one asked for.
        blocks.emplace_back(n, t);
        // Cuts the five characters "grid-", leaving the number asked for. A page name shorter than
        // that would make substr() throw.
        md << "| " << p.name.substr(5) << " | " << number(n, 0) << " | "
           << megapixels(int64_t(std::max(0.0, res.counter(name, "work_px")))) << " | " << ms(t)
           << " | " << (t < 0 || n <= 0 ? "-" : number(t * 1e3 / n, 2)) << " |\n";
    }
    md << "\nTime ∝ blocks^" << number(fit_exponent(blocks), 2) << " over the series.\n\n";
}

// write_threads: throughput of library calls on N threads.
void write_threads(std::ostringstream& md, const MedianCollector& res) {
    // If this baseline is missing, only the last column turns into dashes; times and pages per
    // second are still shown.
    const double t1 = res.median_ms("threads/1");
    md << "## Throughput with threads\n\n"
       << "N threads call `local_topdown` on the headline page over and over, each with its own "
          "working state; the time is the wall time divided by the pages of all threads.\n\n"
       << "| threads | wall time per page ms | pages per second | against N × one thread |\n|---|---|---|---|\n";
    for (const int32_t n : thread_counts()) {
        const double t = res.median_ms("threads/" + std::to_string(n));
        // Pages per second is the inverse of the time per page: 0.05 ms gives 20000. A time of
        // zero is treated as missing to avoid dividing by it.
        md << "| " << n << " | " << ms(t) << " | " << (t <= 0 ? "-" : number(1e3 / t, 0)) << " | "
           << (t <= 0 || t1 <= 0 ? "-" : number(t1 / (n * t), 2)) << " |\n";
    }
}

// write_command_batch: the command on a batch of files with every -j, or why it could not be timed.
void write_command_batch(std::ostringstream& md, const ReportInputs& in) {
    // A stated problem takes precedence over any runs; with neither, nothing is written. The
    // heading starts with a newline because the thread table before it ends without a blank line.
    if (!in.batch.problem.empty()) {
        md << "\n## The command on a batch\n\nThe command could not be timed: " << in.batch.problem
           << ".\n";
    } else if (!in.batch.runs.empty()) {
        md << "\n## The command on a batch\n\n"
           << "`blockseg -q -j N -o DIR/ --files-from LIST` on " << in.batch.pages
           << " copies of the sample page: reading each PNG file, segmenting the page and writing its "
              "JSON file; "
           << (in.batch.rounds > 1 ? "the best of " + std::to_string(in.batch.rounds) + " rounds"
                                   : std::string("one round"))
           << ".\n\n"
           << "| -j | seconds | pages per second | against N × `-j 1` |\n|---|---|---|---|\n";
        double b1 = -1;
        for (const BatchRun& r : in.batch.runs)
            if (r.jobs == 1) b1 = r.seconds;
        for (const BatchRun& r : in.batch.runs)
            md << "| " << r.jobs << " | " << number(r.seconds, 2) << " | "
               << number(in.batch.pages / r.seconds, 0) << " | "
               << (b1 <= 0 ? "-" : number(b1 / (r.jobs * r.seconds), 2)) << " |\n";
    }
}

}  // namespace

// Goes through the same writer as build_report(), so the section cannot drift from the one in the
// full report.
std::string command_batch_section(const ReportInputs& in) {
    std::ostringstream md;
    write_command_batch(md, in);
    return md.str();
}

// Call it after the benchmarks have run, since it only reads what the collector holds; anything
// not run appears as a dash or "not measured". The writers append to one stream, so their order is
// the order of the sections.
std::string build_report(const MedianCollector& res, const ReportInputs& in) {
    std::ostringstream md;
    write_header(md, in);
    write_whole_pages(md, res);
    write_targets(md, res, in);
    write_inner_steps(md, res);
    write_area_costs(md, res);
    write_block_costs(md, res);
    write_threads(md, res);
    write_command_batch(md, in);
    return md.str();
}

}  // namespace blockseg::bench
