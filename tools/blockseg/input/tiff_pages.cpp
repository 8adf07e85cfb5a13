// tiff_pages.cpp - libtiff over bytes in memory, reading directories only.
#include "input/tiff_pages.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace blockseg::host {

namespace {

// Bytes in memory as a libtiff client stream.
struct MemoryStream {
    const uint8_t* data;
    toff_t size;
    toff_t pos;
};

tmsize_t stream_read(thandle_t handle, void* buffer, tmsize_t n) {
    auto* s = static_cast<MemoryStream*>(handle);
    const toff_t left = s->pos < s->size ? s->size - s->pos : 0;
    const toff_t count = std::min<toff_t>(left, toff_t(n));
    if (count > 0) std::memcpy(buffer, s->data + s->pos, size_t(count));
    s->pos += count;
    return tmsize_t(count);
}

tmsize_t stream_write(thandle_t, void*, tmsize_t) { return 0; }

toff_t stream_seek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(handle);
    const toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    s->pos = base + offset;
    return s->pos;
}

int stream_close(thandle_t) { return 0; }

toff_t stream_size(thandle_t handle) { return static_cast<MemoryStream*>(handle)->size; }

}  // namespace

bool tiff_pages(const uint8_t* data, size_t size, int32_t* pages, bool* complete) {
    // libtiff's own messages would go to stderr without file or page; the caller reports instead.
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    MemoryStream stream{data, toff_t(size), 0};
    TIFF* tif = TIFFClientOpen("input", "rm", &stream, stream_read, stream_write, stream_seek, stream_close,
                               stream_size, nullptr, nullptr);
    if (tif == nullptr) return false;
    int32_t n = 1;
    *complete = true;
    while (!TIFFLastDirectory(tif)) {
        if (!TIFFReadDirectory(tif)) {
            *complete = false;  // the previous page names a next one that cannot be read
            break;
        }
        ++n;
    }
    TIFFClose(tif);
    *pages = n;
    return true;
}

}  // namespace blockseg::host
