// input_kinds.h - the blockseg command on every kind of input file, through its direct decoders and
// through Leptonica's readers (today's path, BLOCKSEG_DECODERS=leptonica), in the same run.
//
//   time_input_kinds()        writes the sample page as 1-bit PNG, TIFF G4, grey PNG, grey JPEG and
//                             colour JPEG, times `blockseg -j 1` on a batch of each both ways in
//                             interleaved rounds, and times the phases of one page of each in process
//   arithmetic_scaling()      the machine's own scaling: loops of pure arithmetic on N threads, one
//                             that waits on each step and one that keeps a core's units busy
//   input_kinds_section()     the report's section of those figures, with the command's scaling
//                             at -j N beside the machine's
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command_batch.h"

namespace blockseg::bench {

// Medians over the rounds, milliseconds per page, each phase measured inside the same call of
// process_page (host::PageTimings).
struct PhaseTimes {
    double decode = 0;    // load_page: the file's bytes to a page
    double binarise = 0;  // normalisation and, for grey and colour pages, Sauvola's thresholds
    double library = 0;   // the library's call with its row table
    double regions = 0;   // mapping the blocks back and the region layer
    double write = 0;     // the page's JSON
    double total = 0;     // median of the sums, not the sum of the medians
};

struct KindResult {
    std::string kind;        // "1-bit PNG", ...
    std::string what;        // how the file was made
    double direct = 0;       // pages per second, median of the rounds
    double baseline = 0;     // the same with BLOCKSEG_DECODERS=leptonica
    bool same_output = false;  // the JSON files of both ways are identical
    PhaseTimes direct_phases, baseline_phases;
};

struct InputKinds {
    std::string command;
    int32_t pages = 0;   // pages of each batch
    int32_t rounds = 0;  // interleaved rounds, the median counts
    std::vector<KindResult> kinds;
    std::string problem;  // empty, or why nothing could be timed
};

// time_input_kinds: see above; `sample` is a 1-bit page that Leptonica reads.  The files live in a
// fresh temporary directory that is removed afterwards; the command runs without a shell.
InputKinds time_input_kinds(const std::string& command, const std::string& sample, int32_t pages, int32_t rounds);

// One thread count of the machine's own scaling.
struct LoopScaling {
    int32_t threads = 0;
    double efficiency = 0;  // work per second on `threads` threads / (threads x on one thread)
    // The same for a loop that keeps a core's arithmetic units busy (several independent chains fed
    // from a block that stays in the core's first-level cache): where cores share their units (two
    // virtual processors on one physical core), this one slows down and the waiting loop does not.
    double busy_efficiency = 0;
};

// arithmetic_scaling: for every thread count, the efficiency of a loop of integer arithmetic that
// touches no memory and of one that keeps the core's units busy, the best of `rounds` rounds each.
std::vector<LoopScaling> arithmetic_scaling(const std::vector<int32_t>& threads, int32_t rounds);

// input_kinds_section: Markdown, from "## The command on every kind of input" on; `batch` (the
// command's -j series on the sample page), `large` (the same on a batch ten times as large, no runs
// when it was not timed) and `machine` (arithmetic_scaling of the same thread counts, measured
// right after them) give the table of scaling.
std::string input_kinds_section(const InputKinds& kinds, const CommandBatch& batch, const CommandBatch& large,
                                const std::vector<LoopScaling>& machine);

}  // namespace blockseg::bench
