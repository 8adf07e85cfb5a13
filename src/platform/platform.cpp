// platform.cpp - memory and rectangle services of the platform layer.
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>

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

}  // namespace

void platform_fail_allocations_after(int after) { g_allocations_left = after; }

void* global_alloc(size_t bytes) {
    if (bytes == 0 || !allocation_granted()) return nullptr;
    return std::calloc(bytes, 1);
}

void global_free(void* p) { std::free(p); }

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
