// tiff_memory.cpp - the client stream callbacks of libtiff over bytes in memory.
#include "input/tiff_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace blockseg::host {

namespace {

tmsize_t stream_read(thandle_t handle, void* buffer, tmsize_t n) {
    auto* s = static_cast<TiffMemory*>(handle);
    const toff_t left = s->pos < s->size ? s->size - s->pos : 0;
    const toff_t count = std::min<toff_t>(left, toff_t(n));
    if (count > 0) std::memcpy(buffer, s->data + s->pos, size_t(count));
    s->pos += count;
    return tmsize_t(count);
}

tmsize_t stream_write(thandle_t, void*, tmsize_t) { return 0; }

toff_t stream_seek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<TiffMemory*>(handle);
    const toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    s->pos = base + offset;
    return s->pos;
}

int stream_close(thandle_t) { return 0; }

toff_t stream_size(thandle_t handle) { return static_cast<TiffMemory*>(handle)->size; }

}  // namespace

TIFF* open_tiff_memory(TiffMemory* memory) {
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    return TIFFClientOpen("input", "rm", memory, stream_read, stream_write, stream_seek, stream_close, stream_size,
                          nullptr, nullptr);
}

}  // namespace blockseg::host
