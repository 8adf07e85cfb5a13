// tiff_memory.h - libtiff reading bytes held in memory.
//
//   TiffMemory                the bytes and the read position of one open TIFF
//   open_tiff_memory()        libtiff's handle on them, its own messages silenced
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>

namespace blockseg::host {

struct TiffMemory {
    const uint8_t* data;
    toff_t size;
    toff_t pos;
};

// open_tiff_memory: a libtiff handle reading *memory (which must outlive it, and must start at
// position 0), or null when libtiff cannot read the header and first directory.  libtiff's own
// messages (to stderr, without file or page) are switched off for the whole process: the callers
// report failures themselves.  Close it with TIFFClose.
TIFF* open_tiff_memory(TiffMemory* memory);

}  // namespace blockseg::host
