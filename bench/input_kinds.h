// input_kinds.h - the blockseg command on every kind of input file, through its direct decoders and
// through Leptonica's readers (today's path, BLOCKSEG_DECODERS=leptonica), in the same run.
//
//   time_input_kinds()        writes the sample page as 1-bit PNG, TIFF G4, grey PNG, grey JPEG and
//                             colour JPEG, times `blockseg -j 1` on a batch of each both ways in
//                             interleaved rounds, and times the phases of one page of each in process
//   input_kinds_section()     the report's section of those figures
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace blockseg::bench {

// Medians over the rounds, milliseconds per page.
struct PhaseTimes {
    double decode = 0;    // load_page: the file's bytes to a page
    double binarise = 0;  // normalisation and, for grey and colour pages, Sauvola's thresholds
    double rest = 0;      // the rest of process_page: segmentation, mapping and regions
    double write = 0;     // the page's JSON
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

// input_kinds_section: Markdown, from "## The command on every kind of input" on.
std::string input_kinds_section(const InputKinds& kinds);

}  // namespace blockseg::bench
