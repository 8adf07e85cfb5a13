// parallel.h - running a numbered list of jobs on a few threads.
//
//   parallel_for()            fn(0) .. fn(n - 1) on `jobs` threads, stopping at an interrupt
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace blockseg::host {

// parallel_for: calls fn(i) for i = 0 .. n - 1 on min(jobs, n) threads: the calling thread and
// threads of a pool that the program keeps from its first call to its end (started as a call first
// needs them, so that every later call finds them running).  The i are handed out in increasing
// order, so when no new i starts once an interrupt has been caught, the calls made are those of
// 0 .. k for some k.  Calls from several threads run one after the other.
void parallel_for(size_t n, int32_t jobs, const std::function<void(size_t)>& fn);

}  // namespace blockseg::host
