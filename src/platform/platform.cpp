// platform.cpp - memory and rectangle services of the platform layer.
#include "platform/platform.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace blockseg {

namespace {

// Countdown of requests that still succeed; negative means no injected failure.  Module state like
// the others (one per thread, set before the thread's first call), but private to this file, where
// its only reader and writer are: so it is not declared with BLOCKSEG_MODULE_STATE, which is for
// state that other files reach.
constinit thread_local int g_allocations_left = -1;

bool allocation_granted() {
    if (g_allocations_left < 0) return true;
    if (g_allocations_left == 0) return false;
    --g_allocations_left;
    return true;
}

bool is_empty(const PRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Global storage carries its capacity in a header before the bytes handed out, so that a block
// given back can be handed out again; the header keeps the bytes aligned for any type.
constexpr size_t kHeaderBytes = alignof(std::max_align_t);
static_assert(kHeaderBytes >= sizeof(size_t));

// Blocks kept by global_free, oldest first: the pixels, the row table and the transposed copy of
// the last working image.
constexpr int kKeptBlocks = 3;
// A kept block is handed out for a request of at least 1 / kKeptSlack of its capacity.
constexpr size_t kKeptSlack = 2;

struct KeptBlocks {
    unsigned char* block[kKeptBlocks];  // header addresses, nullptr where a slot is empty
    int count;
};

// The kept blocks of the calling thread: private to this file like the countdown.
constinit thread_local KeptBlocks g_kept{};

size_t capacity_of(const unsigned char* header) {
    size_t capacity;
    std::memcpy(&capacity, header, sizeof capacity);
    return capacity;
}

// take_kept: the kept block of least capacity that holds bytes without wasting more than the
// slack, taken out of the list; nullptr when none does.
unsigned char* take_kept(size_t bytes) {
    int best = -1;
    for (int i = 0; i < g_kept.count; ++i) {
        const size_t capacity = capacity_of(g_kept.block[i]);
        if (capacity < bytes || capacity / kKeptSlack > bytes) continue;
        if (best < 0 || capacity < capacity_of(g_kept.block[best])) best = i;
    }
    if (best < 0) return nullptr;
    unsigned char* header = g_kept.block[best];
    std::copy(g_kept.block + best + 1, g_kept.block + g_kept.count, g_kept.block + best);
    g_kept.block[--g_kept.count] = nullptr;
    return header;
}

// obtain_global: bytes of global storage, cleared or not.
void* obtain_global(size_t bytes, bool cleared) {
    if (bytes == 0 || !allocation_granted()) return nullptr;
    if (unsigned char* header = take_kept(bytes)) {
        if (cleared) std::memset(header + kHeaderBytes, 0, bytes);
        return header + kHeaderBytes;
    }
    if (bytes > SIZE_MAX - kHeaderBytes) return nullptr;
    auto* header = static_cast<unsigned char*>(cleared ? std::calloc(kHeaderBytes + bytes, 1)
                                                       : std::malloc(kHeaderBytes + bytes));
    if (header == nullptr) return nullptr;
    std::memcpy(header, &bytes, sizeof bytes);
    return header + kHeaderBytes;
}

}  // namespace

void platform_fail_allocations_after(int after) { g_allocations_left = after; }

void* global_alloc(size_t bytes) { return obtain_global(bytes, true); }

void* global_alloc_uncleared(size_t bytes) { return obtain_global(bytes, false); }

void global_free(void* p) {
    if (p == nullptr) return;
    unsigned char* header = static_cast<unsigned char*>(p) - kHeaderBytes;
    if (g_kept.count == kKeptBlocks) {
        std::free(g_kept.block[0]);
        std::copy(g_kept.block + 1, g_kept.block + kKeptBlocks, g_kept.block);
        --g_kept.count;
    }
    g_kept.block[g_kept.count++] = header;
}

void release_kept_storage() {
    for (int i = 0; i < g_kept.count; ++i) {
        std::free(g_kept.block[i]);
        g_kept.block[i] = nullptr;
    }
    g_kept.count = 0;
}

void* heap_alloc(size_t bytes) {
    if (bytes == 0 || !allocation_granted()) return nullptr;
    return std::calloc(bytes, 1);
}

void heap_free(void* p) { std::free(p); }

int intersect_rect(PRect* out, const PRect& a, const PRect& b) {
    PRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) {
        *out = PRect{0, 0, 0, 0};
        return 0;
    }
    *out = r;
    return 1;
}

int union_rect(PRect* out, const PRect& a, const PRect& b) {
    const bool a_empty = is_empty(a);
    const bool b_empty = is_empty(b);
    if (a_empty && b_empty) {
        *out = PRect{0, 0, 0, 0};
        return 0;
    }
    if (a_empty) {
        *out = b;
        return 1;
    }
    if (b_empty) {
        *out = a;
        return 1;
    }
    *out = PRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
    return 1;
}

}  // namespace blockseg
