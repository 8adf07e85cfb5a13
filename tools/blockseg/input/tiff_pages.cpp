// tiff_pages.cpp - libtiff over bytes in memory, reading directories only.
#include "input/tiff_pages.h"

#include "input/tiff_memory.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace blockseg::host {

namespace {

// read_uint: an unsigned integer of `bytes` bytes at data[at], in the file's byte order; 0 when it
// lies beyond the end.
uint64_t read_uint(const uint8_t* data, size_t size, uint64_t at, int bytes, bool big_endian) {
    if (at > size || size - at < uint64_t(bytes)) return 0;
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        const uint64_t byte = data[at + uint64_t(big_endian ? i : bytes - 1 - i)];
        value = (value << 8) | byte;
    }
    return value;
}

// next_directory: the offset of the directory that the one at `offset` names as the next page (0 for
// none or when it cannot be read): after the count of entries and the entries (2 + 12 n bytes in a
// classic TIFF, 8 + 20 n in a BigTIFF).
uint64_t next_directory(const uint8_t* data, size_t size, bool big_endian, bool big_tiff, uint64_t offset) {
    const int count_bytes = big_tiff ? 8 : 2, entry_bytes = big_tiff ? 20 : 12, offset_bytes = big_tiff ? 8 : 4;
    const uint64_t entries = read_uint(data, size, offset, count_bytes, big_endian);
    if (entries > size) return 0;
    return read_uint(data, size, offset + uint64_t(count_bytes) + entries * uint64_t(entry_bytes), offset_bytes,
                     big_endian);
}

}  // namespace

bool tiff_pages(const uint8_t* data, size_t size, TiffChain* chain) {
    *chain = TiffChain{};
    TiffMemory stream{data, toff_t(size), 0};
    TIFF* tif = open_tiff_memory(&stream);
    if (tif == nullptr) return false;
    chain->offsets.push_back(uint64_t(TIFFCurrentDirOffset(tif)));
    while (!TIFFLastDirectory(tif)) {
        if (int32_t(chain->offsets.size()) == kMaxTiffPages) {
            chain->too_many = true;
            break;
        }
        const uint64_t next = next_directory(data, size, TIFFIsBigEndian(tif) != 0, TIFFIsBigTIFF(tif) != 0,
                                             chain->offsets.back());
        if (!TIFFReadDirectory(tif)) {
            chain->complete = false;  // the previous page names a next one that cannot be read
            const auto seen = std::find(chain->offsets.begin(), chain->offsets.end(), next);
            if (next != 0 && seen != chain->offsets.end()) chain->loops_to = int32_t(seen - chain->offsets.begin()) + 1;
            break;
        }
        chain->offsets.push_back(uint64_t(TIFFCurrentDirOffset(tif)));
    }
    TIFFClose(tif);
    return true;
}

bool tiff_page_size(const uint8_t* data, size_t size, uint64_t offset, int32_t* width, int32_t* height) {
    TiffMemory stream{data, toff_t(size), 0};
    TIFF* tif = open_tiff_memory_at(&stream, offset);
    if (tif == nullptr) return false;
    uint32_t w = 0, h = 0;
    const bool ok = offset == uint64_t(TIFFCurrentDirOffset(tif)) && TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) == 1 &&
                    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) == 1;
    TIFFClose(tif);
    if (!ok || w > uint32_t(INT32_MAX) || h > uint32_t(INT32_MAX)) return false;
    *width = int32_t(w);
    *height = int32_t(h);
    return true;
}

}  // namespace blockseg::host
