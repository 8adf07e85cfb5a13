// allocator.h - settings of the C library's allocator for batches of pages.
#pragma once

#include <cstdint>

namespace blockseg::host {

// keep_page_buffers: asks the allocator to keep the buffers of decoded pages (megabytes each) for
// reuse instead of giving them back to the kernel on every free, which made the kernel clear and
// map them afresh for every page and, with several worker threads, made every core flush its
// address translations.  Nothing where the C library has no such settings.
void keep_page_buffers();

// warm_page_buffers: on the calling thread's first call, writes `bytes` of fresh memory from the
// allocator and frees it again, so that the buffers of its first page come from memory that is
// already mapped and writable.  Fresh memory that is read before it is written (Leptonica clearing
// the pad bits of a new image reads every row's last word) is first mapped to the kernel's shared
// zero page and then copied on the write, and that copy makes every core running one of the
// process's threads flush its address translations; written first, it costs one plain fault per
// page and no flush.  Later calls on the same thread do nothing; bytes <= 0 does nothing.
void warm_page_buffers(int64_t bytes);

}  // namespace blockseg::host
