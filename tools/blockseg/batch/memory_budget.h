// memory_budget.h - pages in flight bounded by the bytes they hold, not only by --jobs.
//
//   MemoryBudget              a count of bytes that pages take before they start and give back after
//   default_memory_budget()   half of the machine's physical memory
//   parse_memory_size()       "512M", "4G", "1000000" -> bytes
//
// A page's footprint is estimated from its header before it is decoded (page_footprint()).  A page
// waits while the pages already running hold so much that it would not fit; a page larger than the
// whole budget runs when nothing else does, so no page is refused for it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

namespace blockseg::host {

class MemoryBudget {
public:
    explicit MemoryBudget(int64_t bytes) : limit_(bytes) {}

    // acquire: waits until `bytes` fit beside what is held (or nothing is held), then holds them.
    void acquire(int64_t bytes);
    // release: gives back what acquire(bytes) took.
    void release(int64_t bytes);

private:
    std::mutex mutex_;
    std::condition_variable freed_;
    int64_t limit_;
    int64_t held_ = 0;
};

// default_memory_budget: half of the physical memory (at least 256 MiB when it cannot be told).
int64_t default_memory_budget();

// parse_memory_size: a positive whole number of bytes with an optional suffix K, M, G or T (powers
// of 1024, any case, an optional trailing B or iB); none for anything else.
std::optional<int64_t> parse_memory_size(std::string_view text);

}  // namespace blockseg::host
