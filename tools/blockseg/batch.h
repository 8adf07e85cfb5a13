// batch.h - a run of the command: every page of every input, in parallel, into the outputs.
//
//   run_batch()               survey the inputs, plan the outputs, segment the pages, write
//   read_file_list()          the paths of a --files-from list
//
// Pages are segmented on --jobs threads; the library keeps its working state per thread.  Outputs
// to standard output or to one file keep the order of the inputs and their pages; with -o DIR
// every page is written on its own as soon as it is done.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace blockseg::host {

// run_batch: the whole run; returns the exit status (see options.h).
int run_batch(const Options& options);

// read_file_list: one path per line of `list` ("-" for standard input); blank lines are skipped and a
// trailing carriage return is dropped.  False with *reason when the list cannot be read.
bool read_file_list(const std::string& list, std::vector<std::string>* paths, std::string* reason);

}  // namespace blockseg::host
