// command_batch.h - times the blockseg command on a batch of pages with several -j values, for the
// report's table of the command's throughput.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace blockseg::bench {

// One batch run of the command.
struct BatchRun {
    int32_t jobs;    // the -j value
    double seconds;  // best wall time over the rounds
    // Best wall time of the same pages shared out to `jobs` separate processes of `-j 1` started
    // together (0 when not timed): the same work with nothing shared inside a process, so what the
    // machine itself gives that many pages at once.
    double process_seconds = 0;
};

struct CommandBatch {
    std::string command;        // the blockseg program that was run
    int32_t pages = 0;          // pages of the batch
    int32_t rounds = 0;         // rounds per -j value, the best one kept
    std::vector<BatchRun> runs;
    std::string problem;        // empty, or why the batch could not be timed
};

// time_command_batches: writes `pages` copies of the page file into a fresh temporary directory and
// runs `command -q -j N -o OUT/ --files-from LIST` on them for every N of jobs, `rounds` times each;
// the directory is removed afterwards.  With `processes`, each round of an N also runs the same pages
// as N processes of `-j 1`, each on its own share of the list, right after the -j N run.  The command
// is started directly, without a shell.
CommandBatch time_command_batches(const std::string& command, const std::string& page, int32_t pages,
                                  const std::vector<int32_t>& jobs, int32_t rounds, bool processes = true);

}  // namespace blockseg::bench
