// allocator.cpp - settings of the C library's allocator for batches of pages.
#include "batch/allocator.h"

#include <cstdlib>  // malloc; defines __GLIBC__ with the C library's other macros
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace blockseg::host {

namespace {

// Blocks up to this size come from the allocator's arenas rather than from mappings of their own:
// the most glibc accepts on 64-bit systems (32-bit ones refuse it and keep their default), enough
// for a 300-dpi A4 page at 8 bits per pixel or a 1200-dpi one at 1 bit.
constexpr int kLargestArenaBlock = 32 << 20;
// Free memory at the top of an arena is given back only beyond this much: more than the buffers of
// one page, so that they are not given back and faulted in again page after page.
constexpr int kKeptFreeMemory = 64 << 20;
// Bytes of the smallest memory page of the processors the command runs on: warming writes one
// byte in each (a larger page is written more often than needed, which costs nothing of note).
constexpr int64_t kMemoryPageBytes = 4096;

}  // namespace

void keep_page_buffers() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kLargestArenaBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
#endif
}

void warm_page_buffers(int64_t bytes) {
    thread_local bool warmed = false;
    if (warmed || bytes <= 0) return;
    warmed = true;
    // Only what the arena keeps afterwards is worth writing: a larger block would be a mapping of
    // its own, given back on free.
    const int64_t size = bytes < kLargestArenaBlock ? bytes : kLargestArenaBlock;
    void* block = std::malloc(size_t(size));
    if (block == nullptr) return;
    // One byte in every memory page is enough to map it writable; through a volatile pointer, so
    // that the stores are not dropped with the block.
    volatile unsigned char* bytes_of = static_cast<unsigned char*>(block);
    for (int64_t at = 0; at < size; at += kMemoryPageBytes) bytes_of[at] = 0;
    std::free(block);
}

}  // namespace blockseg::host
