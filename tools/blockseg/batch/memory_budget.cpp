// memory_budget.cpp - a byte count under a mutex, and the machine's memory.
#include "batch/memory_budget.h"

#include <unistd.h>

#include <cctype>
#include <charconv>
#include <limits>
#include <string>

namespace blockseg::host {

namespace {

constexpr int64_t kFallbackBudget = int64_t{256} << 20;  // bytes, when the memory cannot be told

}  // namespace

void MemoryBudget::acquire(int64_t bytes) {
    std::unique_lock lock(mutex_);
    // A request above the whole limit is let in once nothing is held, so it runs alone instead of
    // waiting forever.
    freed_.wait(lock, [&] { return held_ == 0 || held_ + bytes <= limit_; });
    held_ += bytes;
}

void MemoryBudget::release(int64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    // Waiters ask for different amounts, so all recheck: a single one woken might still not fit
    // while another would.
    freed_.notify_all();
}

int64_t default_memory_budget() {
    const long pages = ::sysconf(_SC_PHYS_PAGES), page_size = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return kFallbackBudget;
    // Half the physical memory; halving before the multiplication keeps the intermediate value
    // small.
    return int64_t(pages) / 2 * int64_t(page_size);
}

std::optional<int64_t> parse_memory_size(std::string_view text) {
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || value <= 0) return std::nullopt;
    std::string suffix(ptr, end);
    for (char& c : suffix) c = char(std::toupper(static_cast<unsigned char>(c)));
    // Dropping B, then I, turns "KiB" into "KIB", "KI", "K"; the size checks keep a lone "B",
    // meaning plain bytes.
    if (suffix.size() > 1 && suffix.back() == 'B') suffix.pop_back();
    if (suffix.size() > 1 && suffix.back() == 'I') suffix.pop_back();
    int shift = 0;
    if (suffix == "K") shift = 10;
    else if (suffix == "M") shift = 20;
    else if (suffix == "G") shift = 30;
    else if (suffix == "T") shift = 40;
    else if (!suffix.empty() && suffix != "B") return std::nullopt;
    // Tested before shifting, since the shifted value could overflow: with "G" the largest value
    // accepted is 8589934591.
    if (value > (std::numeric_limits<int64_t>::max() >> shift)) return std::nullopt;
    return value << shift;
}

}  // namespace blockseg::host
