// platform.h - the small layer that stands in for the platform's memory and rectangle services.
//
//   global_alloc()     cleared storage for the working image; a request of 0 bytes fails
//   global_alloc_uncleared()  the same without the clearing, for storage that is filled whole
//   global_free()      gives such storage back, kept for the thread's next requests
//   release_kept_storage()    gives the kept storage back to the system
//   heap_alloc()       cleared temporary storage for one operation (histograms, move buffers)
//   heap_free()        gives it back
//   intersect_rect()   the intersection of two rectangles, empty ones made {0, 0, 0, 0}
//   union_rect()       the bounding rectangle of two rectangles, empty ones left out
//
// Rectangles here are {left, top, right, bottom}; one with right <= left or bottom <= top is empty.
#pragma once

#include <cstddef>
#include <cstdint>

namespace blockseg {

struct PRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// global_alloc: bytes of zeroed storage, or nullptr when bytes is 0 or the storage is not granted.
void* global_alloc(size_t bytes);
// global_alloc_uncleared: as global_alloc, but the bytes hold anything: the caller writes them all.
void* global_alloc_uncleared(size_t bytes);
// global_free: releases storage from either, nullptr ignored.  The last few blocks are kept on the
// calling thread and handed out again to requests of about their size (each request still counts
// as one and may be refused): giving back and asking again for the same few hundred kilobytes on
// every page would make the C library return the memory to the system and fault it in anew.
void global_free(void* p);
// release_kept_storage: gives every block that global_free kept on the calling thread back to the
// C library.  The library calls it once a page's images are built, and at the thread's end.
void release_kept_storage();

// heap_alloc: bytes of zeroed storage, or nullptr when it is not granted (0 bytes gives nullptr too).
void* heap_alloc(size_t bytes);
// heap_free: releases storage from heap_alloc; nullptr is ignored.
void heap_free(void* p);

// Failure injection for tests: the next `after` requests of either kind succeed, then requests fail
// until it is reset with a negative value (the default, never fail).
void platform_fail_allocations_after(int after);

// intersect_rect: *out = a intersected with b.  When the result has left >= right or top >= bottom
// it becomes {0, 0, 0, 0} and the result is 0, else 1.
int intersect_rect(PRect* out, const PRect& a, const PRect& b);

// union_rect: *out = the smallest rectangle holding a and b, where an empty rectangle holds nothing.
// Both empty: {0, 0, 0, 0} and result 0; otherwise result 1.
int union_rect(PRect* out, const PRect& a, const PRect& b);

}  // namespace blockseg
