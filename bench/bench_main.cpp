// bench_main.cpp - blockseg_bench: runs the benchmarks, then prints the report of medians and
// ratios and, with --report=FILE, writes it to FILE.
//
// Options of its own (all others go to Google Benchmark, e.g. --benchmark_filter=page/):
//   --report=FILE    write the Markdown report to FILE (make bench: bench/RESULTS.md)
//   --sample=FILE    the sample page (default: examples/sample.png of the source tree)
//   --repetitions=N  repetitions per benchmark, median reported (default 7), run interleaved in
//                    random order with those of the other benchmarks
//   --min-time=S     seconds per repetition (default 0.1)
//   --max-threads=N  most threads of the throughput series (default: every core)
//   --command=PATH   also time the blockseg command on a batch of copies of the sample page with
//                    -j 1 and every thread count of the series (make bench passes its build's), and
//                    at -j 1 on the sample page in every kind of input, direct decoders against
//                    Leptonica's readers
//   --quick          one short repetition each: a smoke run, not a measurement
//   --command-only   with --command: only the command's figures (the -j series beside the
//                    machine's own scaling, every kind of input), without the library's
//                    benchmarks; their sections alone are printed
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_pages.h"
#include "bench_registry.h"
#include "command_batch.h"
#ifdef BLOCKSEG_BENCH_INPUT_KINDS
#include "input_kinds.h"
#endif
#include "results_report.h"

namespace {

// The command's batch: copies of the sample page, and rounds per -j value (the best one counts).
constexpr int32_t kBatchPages = 150;
// The same on a batch ten times as large, where the run's start weighs a tenth as much.
constexpr int32_t kLargeBatchPages = 1500;
constexpr int32_t kBatchRounds = 3;
// The command on every kind of input: copies of the sample page per kind, and interleaved rounds (the
// median counts).
constexpr int32_t kKindPages = 40;
constexpr int32_t kKindRounds = 5;

constexpr const char* kUsage =
    "usage: blockseg_bench [--report=FILE] [--sample=FILE] [--repetitions=N] [--min-time=S]\n"
    "                      [--max-threads=N] [--command=PATH] [--quick] [--command-only] [Google Benchmark options]\n";

// value_of: the text after "--name=" when arg is that option.
bool value_of(const std::string& arg, const std::string& name, std::string* value) {
    const std::string prefix = "--" + name + "=";
    if (arg.rfind(prefix, 0) != 0) return false;
    *value = arg.substr(prefix.size());
    return true;
}

// load_average: the first three fields of /proc/loadavg, or empty.
std::string load_average() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    if (!(in >> a >> b >> c)) return {};
    return a + " " + b + " " + c;
}

bool parse_int(const std::string& text, int32_t lo, int32_t hi, int32_t* out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi) return false;
    *out = int32_t(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace blockseg::bench;
    RunSettings settings;
    std::string report_path, command;
    bool command_only = false;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        std::string v;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (value_of(arg, "report", &v)) {
            report_path = v;
        } else if (value_of(arg, "command", &v)) {
            command = v;
        } else if (value_of(arg, "sample", &v)) {
            set_sample_path(v);
        } else if (value_of(arg, "repetitions", &v)) {
            if (!parse_int(v, 1, 1000, &settings.repetitions)) {
                std::fprintf(stderr, "blockseg_bench: --repetitions wants 1 to 1000, not '%s'\n", v.c_str());
                return 2;
            }
        } else if (value_of(arg, "max-threads", &v)) {
            if (!parse_int(v, 1, 4096, &settings.max_threads)) {
                std::fprintf(stderr, "blockseg_bench: --max-threads wants a positive number, not '%s'\n",
                             v.c_str());
                return 2;
            }
        } else if (value_of(arg, "min-time", &v)) {
            char* end = nullptr;
            settings.min_time = std::strtod(v.c_str(), &end);
            if (v.empty() || *end != '\0' || !(settings.min_time > 0)) {
                std::fprintf(stderr, "blockseg_bench: --min-time wants seconds above 0, not '%s'\n", v.c_str());
                return 2;
            }
        } else if (arg == "--command-only") {
            command_only = true;
        } else if (arg == "--quick") {
            settings.repetitions = 1;
            settings.min_time = 0.01;
        } else {
            rest.push_back(argv[i]);
        }
    }
    // Repetitions run interleaved in random order, so that a burst of other work on the machine
    // spreads over all benchmarks instead of skewing the ratios of a few.
    bool interleaving_given = false;
    for (const char* a : rest)
        interleaving_given |= std::string(a).rfind("--benchmark_enable_random_interleaving", 0) == 0;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!interleaving_given) rest.push_back(interleave);
    int rest_argc = int(rest.size());
    rest.push_back(nullptr);
    benchmark::Initialize(&rest_argc, rest.data());
    if (benchmark::ReportUnrecognizedArguments(rest_argc, rest.data())) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const std::string load_at_start = load_average();
#ifdef BLOCKSEG_BENCH_INPUT_KINDS
    if (command_only) {
        if (command.empty()) {
            std::fputs("blockseg_bench: --command-only wants --command=PATH\n", stderr);
            return 2;
        }
        // The thread counts of the library's series: 1, 2, 4, ... below the number of cores, and that number.
        const int32_t cores = std::max(1, int32_t(std::thread::hardware_concurrency()));
        const int32_t limit = settings.max_threads > 0 ? std::min(settings.max_threads, cores) : cores;
        std::vector<int32_t> counts;
        for (int32_t k = 1; k < limit; k *= 2) counts.push_back(k);
        counts.push_back(limit);
        ReportInputs inputs;
        inputs.batch = time_command_batches(command, sample_path(), kBatchPages, counts,
                                            settings.repetitions > 1 ? kBatchRounds : 1);
        if (!inputs.batch.problem.empty()) std::fprintf(stderr, "blockseg_bench: %s\n", inputs.batch.problem.c_str());
        const CommandBatch large = time_command_batches(command, sample_path(), kLargeBatchPages, counts,
                                                        settings.repetitions > 1 ? kBatchRounds : 1, false);
        if (!large.problem.empty()) std::fprintf(stderr, "blockseg_bench: %s\n", large.problem.c_str());
        const std::vector<LoopScaling> machine = arithmetic_scaling(counts, kBatchRounds);
        const InputKinds kinds = time_input_kinds(command, sample_path(), kKindPages,
                                                  settings.repetitions > 1 ? kKindRounds : 1);
        if (!kinds.problem.empty()) std::fprintf(stderr, "blockseg_bench: %s\n", kinds.problem.c_str());
        std::cout << "load average " << load_at_start << '\n'
                  << command_batch_section(inputs) << input_kinds_section(kinds, inputs.batch, large, machine);
        return kinds.problem.empty() && inputs.batch.problem.empty() && large.problem.empty() ? 0 : 1;
    }
#endif
    // Every page is drawn before the first measurement.
    std::fprintf(stderr, "blockseg_bench: drawing the pages ...\n");
    whole_pages();
    dpi_pages();
    paper_pages();
    tiled_pages();
    block_pages();
    std::fprintf(stderr, "blockseg_bench: %s\n", sample_note().c_str());

    register_page_benchmarks(settings);
    register_step_benchmarks(settings);
#ifdef BLOCKSEG_BENCH_INPUT_KINDS
    register_writer_benchmarks(settings);
    register_preprocess_benchmarks(settings);
#endif

    MedianCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    ReportInputs inputs;
    if (!command.empty()) {
        std::fprintf(stderr, "blockseg_bench: timing %s on a batch of %d pages ...\n", command.c_str(),
                     kBatchPages);
        inputs.batch = time_command_batches(command, sample_path(), kBatchPages, thread_counts(),
                                            settings.repetitions > 1 ? kBatchRounds : 1);
        if (!inputs.batch.problem.empty())
            std::fprintf(stderr, "blockseg_bench: %s\n", inputs.batch.problem.c_str());
    }
    std::string kinds_section;
#ifdef BLOCKSEG_BENCH_INPUT_KINDS
    if (!command.empty()) {
        std::fprintf(stderr, "blockseg_bench: timing %s on every kind of input ...\n", command.c_str());
        const InputKinds kinds = time_input_kinds(command, sample_path(), kKindPages,
                                                  settings.repetitions > 1 ? kKindRounds : 1);
        if (!kinds.problem.empty()) std::fprintf(stderr, "blockseg_bench: %s\n", kinds.problem.c_str());
        const CommandBatch large = time_command_batches(command, sample_path(), kLargeBatchPages, thread_counts(),
                                                        settings.repetitions > 1 ? kBatchRounds : 1, false);
        if (!large.problem.empty()) std::fprintf(stderr, "blockseg_bench: %s\n", large.problem.c_str());
        const std::vector<LoopScaling> machine = arithmetic_scaling(thread_counts(), kBatchRounds);
        kinds_section = input_kinds_section(kinds, inputs.batch, large, machine);
    }
#endif
    inputs.repetitions = settings.repetitions;
    inputs.min_time = settings.min_time;
    inputs.tesseract_note = tesseract_problem();
    inputs.load_average = load_at_start;
    const std::string report = build_report(collector, inputs) + kinds_section;
    std::cout << '\n' << report;
    if (!report_path.empty()) {
        std::ofstream out(report_path, std::ios::binary);
        out << report;
        if (!out) {
            std::fprintf(stderr, "blockseg_bench: cannot write %s\n", report_path.c_str());
            return 1;
        }
        std::fprintf(stderr, "blockseg_bench: report written to %s\n", report_path.c_str());
    }
    return 0;
}
