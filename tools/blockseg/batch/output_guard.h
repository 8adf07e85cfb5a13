// output_guard.h - outputs that would destroy an input or each other, found before anything is written.
//
//   output_clash()            the first output of a plan that is an input or another output
//
// Two names are one file when they resolve to the same device and inode (an existing file, through
// any link or relative path) or, for files still to be made, to the same absolute path.
#pragma once

#include <string>

#include "batch/batch_plan.h"
#include "batch/options.h"

namespace blockseg::host {

// output_clash: a usage message when -o FILE, --overlay FILE or a planned per-page output (-o DIR,
// --overlay DIR) names an input of the plan, or when the document and the overlay of the run name
// one file; "" when every output is a file of its own.  Per-page outputs that clash among
// themselves are left to the page tasks' own conflicts.
std::string output_clash(const Options& options, const BatchPlan& plan);

}  // namespace blockseg::host
