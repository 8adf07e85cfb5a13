// parallel.h - running a numbered list of jobs on a few threads.
//
//   parallel_for()            fn(0) .. fn(n - 1) on `jobs` threads, stopping at an interrupt
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace blockseg::host {

// parallel_for: calls fn(i) for i = 0 .. n - 1 on min(jobs, n) threads (on the calling thread when
// that is 1).  The i are handed out in increasing order, so when no new i starts once an interrupt
// has been caught, the calls made are those of 0 .. k for some k.
void parallel_for(size_t n, int32_t jobs, const std::function<void(size_t)>& fn);

}  // namespace blockseg::host
