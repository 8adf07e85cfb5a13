// tiff_memory.h - libtiff reading bytes held in memory.
//
//   TiffMemory                the bytes and the read position of one open TIFF
//   open_tiff_memory()        libtiff's handle on them, its own messages silenced
//   open_tiff_memory_at()     the same, on the page whose directory starts at a given offset
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>

namespace blockseg::host {

struct TiffMemory {
    const uint8_t* data;
    toff_t size;
    toff_t pos;
    toff_t first_directory = 0;  // when not 0: the header reads as if this directory came first
};

// open_tiff_memory: a libtiff handle reading *memory (which must outlive it, and must start at
// position 0), or null when libtiff cannot read the header and first directory.  libtiff's own
// messages (to stderr, without file or page) are switched off for the whole process: the callers
// report failures themselves.  Close it with TIFFClose.
TIFF* open_tiff_memory(TiffMemory* memory);

// open_tiff_memory_at: the same, positioned on the directory that starts at byte `directory`.  The
// header is read as if that directory were the first, so that libtiff goes to it directly (its own
// TIFFSetSubDirectory counts every directory of the file first, which makes reading a book page by
// page cost the square of its pages).
TIFF* open_tiff_memory_at(TiffMemory* memory, uint64_t directory);

}  // namespace blockseg::host
