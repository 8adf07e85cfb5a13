// batch.h - a run of the command: every page of every input, in parallel, into the outputs.
//
//   run_batch()               plan the run, segment the pages on --jobs threads, write, report
//
// The library keeps its working state per thread, so worker threads call it side by side.  Outputs
// to standard output or to one file keep the order of the inputs and their pages; with -o DIR every
// page is written on its own as soon as it is done.
#pragma once

#include "batch/options.h"

namespace blockseg::host {

// run_batch: the whole run; returns the exit status (see options.h).
int run_batch(const Options& options);

}  // namespace blockseg::host
