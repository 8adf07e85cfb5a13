// batch_plan.h - what a run will do, worked out before any page is segmented.
//
//   gather_inputs()           the FILE arguments and the --files-from list
//   read_file_list()          the paths of a list, one per line
//   choose_destinations()     standard output, one file or a directory, for outputs and overlays
//   survey_inputs()           open every input (in parallel): format, number of pages, failures
//   plan_pages()              one task per page with its output names, clashes and --skip-existing
//   path_exists()             whether a file system entry of that name exists
//
// Inputs that cannot be opened or are no image are reported here, in the order given, as
// "blockseg: FILE: reason"; a multi-page TIFF whose chain of pages breaks off is planned up to the
// break and the break is reported with its page number.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "input/input.h"
#include "batch/options.h"

namespace blockseg::host {

enum class Destination { none, standard_output, file, directory };

struct Input {
    std::string path;                  // as given; "-" for standard input
    std::unique_ptr<InputBytes> kept;  // the bytes of an input that cannot be opened again (a pipe)
    // The bytes of a multi-page input from its first page read to its last page's end, shared by
    // its pages so that a book is read once, not once a page.
    std::mutex bytes_mutex;
    std::shared_ptr<const InputBytes> shared_bytes;
    ImageSurvey survey;
    bool ok = false;                   // surveyed (or skipped); its pages are planned
    bool skipped = false;              // --skip-existing found its outputs without opening it
    std::string reason;                // why it failed
    std::atomic<bool> warned_dpi{false};
    std::atomic<bool> warned_aspect{false};
};

struct PageTask {
    size_t input = 0;      // index into BatchPlan::inputs
    int32_t index = 0;     // 0-based page of the input
    std::string output;    // -o DIR: the page's file
    std::string overlay;   // the overlay's file, "" for none
    bool skip = false;     // --skip-existing: its outputs exist
    std::string conflict;  // set when an earlier page already writes to one of its names
};

struct BatchPlan {
    Destination destination = Destination::standard_output;
    Destination overlay_destination = Destination::none;
    std::vector<std::unique_ptr<Input>> inputs;
    std::vector<PageTask> tasks;
    int64_t lost_pages = 0;  // pages after the break of a truncated TIFF (reported, not planned)

    int64_t failed_inputs() const;
};

// gather_inputs: the paths to read, in order.  False after printing a usage error (no input, a
// list that cannot be read, standard input named twice).
bool gather_inputs(const Options& options, std::vector<std::string>* paths);

// read_file_list: one path per line of `list` ("-" for standard input); blank lines and comment
// lines (first non-blank character '#') are skipped and a trailing carriage return is dropped.
// False with *reason ("is a directory", "No such file or directory") when the list cannot be read.
bool read_file_list(const std::string& list, std::vector<std::string>* paths, std::string* reason);

// choose_destinations: an output (or overlay) path that is a directory or ends with '/' is a
// directory, created when missing; any other path is one file, whose missing parent directories are
// created.  False (reported) when a directory cannot be created.
bool choose_destinations(const Options& options, BatchPlan* plan);

// survey_inputs: opens every input of plan->inputs on options.jobs threads and reports those that
// fail.  With --skip-existing and -o DIR an input that is not a TIFF (which could hold several
// pages) and whose one-page outputs exist is not opened.
void survey_inputs(const Options& options, BatchPlan* plan);

// plan_pages: fills plan->tasks.
void plan_pages(const Options& options, BatchPlan* plan);

// path_exists: true when `path` names an existing entry (a file, a directory, ...); false when it
// does not or cannot be checked.
bool path_exists(const std::string& path);

}  // namespace blockseg::host
