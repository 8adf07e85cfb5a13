// results_report.h - collects the median of every benchmark while they run and turns them into the
// report: tables of medians and ratios, as Markdown.
//
//   MedianCollector   a console reporter that also keeps each benchmark's median
//   build_report()    the Markdown report from the collected medians
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "command_batch.h"

namespace blockseg::bench {

class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // median_ms: the median wall time per iteration, in milliseconds, of the benchmark registered
    // as name; a negative value when it did not run (or failed).
    double median_ms(const std::string& name) const;
    // counter: the median of a user counter of that benchmark, or a negative value.
    double counter(const std::string& name, const std::string& counter_name) const;
    // failure: the error message of a benchmark that was skipped with an error, else empty.
    std::string failure(const std::string& name) const;
    // label: the label the benchmark set, else empty.
    std::string label(const std::string& name) const;
    // names: the benchmarks that reported, in the order they ran.
    const std::vector<std::string>& names() const { return order_; }

private:
    struct Result {
        double ms = -1;
        std::map<std::string, double> counters;
        std::string error;
        std::string label;
    };
    const Result* find(const std::string& name) const;
    std::map<std::string, Result> results_;
    std::vector<std::string> order_;
};

struct ReportInputs {
    int32_t repetitions = 0;
    double min_time = 0;         // seconds per repetition
    std::string tesseract_note;  // empty, or why Tesseract did not run
    std::string load_average;    // /proc/loadavg when the run started, or empty
    CommandBatch batch;          // the command on a batch, when it was timed
};

// build_report: the whole report as Markdown: machine, versions, the comparison table, the targets,
// the inner steps and the scaling series.
std::string build_report(const MedianCollector& results, const ReportInputs& inputs);

// command_batch_section: the report's section of the command on a batch with every -j (from
// "## The command on a batch" on), as build_report writes it.
std::string command_batch_section(const ReportInputs& inputs);

}  // namespace blockseg::bench
