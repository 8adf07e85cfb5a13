// bench_registry.h - the settings of one benchmark run and the functions that register the
// benchmarks with Google Benchmark.
//
//   register_page_benchmarks()   whole calls, memcpy, Leptonica, Tesseract, scaling, threads
//   register_step_benchmarks()   the inner steps of the core
//   register_writer_benchmarks() the command's JSON and PAGE XML writers on a typical page
//   register_preprocess_benchmarks() the command's default preprocessing checks on the sample page
//   tesseract_problem()          why Tesseract cannot run, if it cannot
//   step_names(), thread_counts()   what was registered, in order, for the report
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace blockseg::bench {

struct RunSettings {
    int32_t repetitions = 7;  // repetitions of every benchmark; the report takes their median
    double min_time = 0.1;    // seconds per repetition (one iteration at least)
    int32_t max_threads = 0;  // most threads of the throughput series; 0: every core
};

void register_page_benchmarks(const RunSettings& settings);

// tesseract_problem: why the Tesseract comparison cannot run (its engine is set up on first use),
// or empty when it can.
std::string tesseract_problem();
void register_step_benchmarks(const RunSettings& settings);
void register_writer_benchmarks(const RunSettings& settings);
void register_preprocess_benchmarks(const RunSettings& settings);

// step_names: the names of the step benchmarks, in the order they were registered.
const std::vector<std::string>& step_names();

// thread_counts: the thread counts of the throughput series, ascending.
const std::vector<int32_t>& thread_counts();

}  // namespace blockseg::bench
