// parallel.cpp - numbered jobs handed out by a shared counter to a pool of threads kept for the run.
#include "batch/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "batch/interrupt.h"

namespace blockseg::host {

namespace {

// WorkerPool: threads that wait for a list of jobs and take its numbers from a shared counter
// beside the calling thread.  The same threads serve every list of the run (the survey of the
// inputs, then the pages), so that they are started once, before any page's work competes with
// their starting for the process's memory map, and no thread's stack is given back between lists.
class WorkerPool {
public:
    // The pool's threads, none started yet.
    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Stops and joins every thread (they are idle between lists).
    ~WorkerPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    // run: fn(0) .. fn(n - 1) on the calling thread and `helpers` of the pool's threads (started
    // here when the pool has fewer); returns when every call has returned.
    void run(size_t n, size_t helpers, const std::function<void(size_t)>& fn) {
        {
            std::lock_guard lock(mutex_);
            while (threads_.size() < helpers) {
                const size_t id = threads_.size();
                threads_.emplace_back([this, id] { serve(id); });
            }
            fn_ = &fn;
            count_ = n;
            next_.store(0, std::memory_order_relaxed);
            wanted_ = helpers;
            busy_ = helpers;
            ++generation_;
        }
        wake_.notify_all();
        work(fn, n);
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return busy_ == 0; });
        fn_ = nullptr;
    }

private:
    // work: calls fn on the numbers the counter hands out until none is left or an interrupt came.
    void work(const std::function<void(size_t)>& fn, size_t n) {
        for (;;) {
            if (interrupt_signal() != 0) return;
            const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
            if (i >= n) return;
            fn(i);
        }
    }

    // serve: thread `id`'s loop: each list that wants it, until the pool stops.
    void serve(size_t id) {
        uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && id < wanted_); });
            if (stopping_) return;
            seen = generation_;
            const std::function<void(size_t)>& fn = *fn_;
            const size_t n = count_;
            lock.unlock();
            work(fn, n);
            lock.lock();
            if (--busy_ == 0) finished_.notify_one();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::vector<std::thread> threads_;
    const std::function<void(size_t)>* fn_ = nullptr;  // the list being run
    size_t count_ = 0;                                 // its number of jobs
    std::atomic<size_t> next_{0};                      // its next job number
    size_t wanted_ = 0;                                // threads 0 .. wanted_ - 1 take part in it
    size_t busy_ = 0;                                  // of those, the ones not yet done with it
    uint64_t generation_ = 0;                          // lists started so far
    bool stopping_ = false;
};

}  // namespace

void parallel_for(size_t n, int32_t jobs, const std::function<void(size_t)>& fn) {
    const size_t threads = std::min<size_t>(size_t(std::max(1, jobs)), n);
    // Built on first use and kept to the end of the program; lists run one at a time.
    static WorkerPool pool;
    static std::mutex one_list;
    std::lock_guard lock(one_list);
    pool.run(n, threads - std::min<size_t>(threads, 1), fn);
}

}  // namespace blockseg::host
