// allocator.h - settings of the C library's allocator for batches of pages.
#pragma once

namespace blockseg::host {

// keep_page_buffers: asks the allocator to keep the buffers of decoded pages (megabytes each) for
// reuse instead of giving them back to the kernel on every free, which made the kernel clear and
// map them afresh for every page and, with several worker threads, made every core flush its
// address translations; and to make each worker thread's arena writable in one step large enough
// for a page, not in many small ones.  Nothing where the C library has no such settings.
void keep_page_buffers();

}  // namespace blockseg::host
