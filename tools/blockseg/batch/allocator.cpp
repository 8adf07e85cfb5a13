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
// Bytes a worker thread's arena is made writable beyond its first request when the allocator makes
// it: more than the buffers of one page, so that the arena does not grow by a call to the kernel
// (each a change of the process's memory map, which waits for every other thread's page faults) for
// every few of its first page's buffers.  Only made writable: the memory is mapped when first used.
constexpr int kArenaHeadroom = 16 << 20;

}  // namespace

void keep_page_buffers() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, kLargestArenaBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
    mallopt(M_TOP_PAD, kArenaHeadroom);
#endif
}

}  // namespace blockseg::host
