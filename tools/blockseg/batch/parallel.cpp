// parallel.cpp - a shared counter handing out job numbers to worker threads.
#include "batch/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "batch/interrupt.h"

namespace blockseg::host {

void parallel_for(size_t n, int32_t jobs, const std::function<void(size_t)>& fn) {
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (;;) {
            if (interrupt_signal() != 0) return;
            const size_t i = next.fetch_add(1);
            if (i >= n) return;
            fn(i);
        }
    };
    const size_t threads = std::min<size_t>(size_t(std::max(1, jobs)), n);
    if (threads <= 1) {
        work();
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(threads);
    for (size_t t = 0; t < threads; ++t) pool.emplace_back(work);
    for (std::thread& t : pool) t.join();
}

}  // namespace blockseg::host
