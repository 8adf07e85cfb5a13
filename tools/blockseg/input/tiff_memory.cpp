// tiff_memory.cpp - the client stream callbacks of libtiff over bytes in memory.
#include "input/tiff_memory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace blockseg::host {

namespace {

// Copies at most n bytes from the current position and advances by what was copied, so a read near
// the end comes back short and one at the end returns 0.
tmsize_t stream_read(thandle_t handle, void* buffer, tmsize_t n) {
    auto* s = static_cast<TiffMemory*>(handle);
    // A seek can leave pos beyond size; the test keeps the unsigned subtraction from wrapping, so
    // such a read copies nothing.
    const toff_t left = s->pos < s->size ? s->size - s->pos : 0;
    const toff_t count = std::min<toff_t>(left, toff_t(n));
    if (count > 0) std::memcpy(buffer, s->data + s->pos, size_t(count));
    // Only the copy in buffer is patched, never the caller's bytes. The 16-byte minimum keeps the
    // header bytes read below inside the data.
    if (s->first_directory != 0 && s->size >= 16 && s->pos < 16) {
        // The header's offset of the first directory: bytes 4..7 of a classic TIFF, 8..15 of a
        // BigTIFF, in the file's byte order.
        const bool little = s->data[0] == 'I';
        // The version number follows the two byte-order letters, so its low byte is data[2] in a
        // little-endian file and data[3] in a big-endian one.
        const bool big_tiff = (little ? s->data[2] : s->data[3]) == 43;
        const toff_t at = big_tiff ? 8 : 4, width = big_tiff ? 8 : 4;
        for (toff_t i = 0; i < width; ++i) {
            const toff_t byte = at + i;
            // A read may cover only part of the header: 4 bytes from position 0 touch none of a
            // classic file's field, while the next 4 bytes replace all of it.
            if (byte < s->pos || byte >= s->pos + count) continue;
            // For a big-endian classic file and directory 0x1234, bytes 4 and 5 (shifts 24 and 16)
            // become 0, byte 6 (shift 8) 0x12 and byte 7 (shift 0) 0x34.
            const toff_t shift = 8 * (little ? i : width - 1 - i);
            static_cast<uint8_t*>(buffer)[byte - s->pos] = uint8_t((s->first_directory >> shift) & 0xff);
        }
    }
    s->pos += count;
    return tmsize_t(count);
}

tmsize_t stream_write(thandle_t, void*, tmsize_t) { return 0; }

toff_t stream_seek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<TiffMemory*>(handle);
    const toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
    // The offset is unsigned, so a step backwards arrives as a huge value and the sum wraps to the
    // right place: SEEK_END with -8 on 100 bytes gives 92. Nothing is clamped here; stream_read
    // copes with a position past the end.
    s->pos = base + offset;
    return s->pos;
}

// The bytes belong to the caller, so closing the handle releases nothing.
int stream_close(thandle_t) { return 0; }

toff_t stream_size(thandle_t handle) { return static_cast<TiffMemory*>(handle)->size; }

}  // namespace

TIFF* open_tiff_memory(TiffMemory* memory) {
    static std::once_flag quiet;
    std::call_once(quiet, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
    // The "m" turns off memory mapping, which is why the two mapping callbacks can be null. It
    // also makes libtiff fetch the header through stream_read, where first_directory is put in;
    // mapped bytes would show the file's own offset.
    return TIFFClientOpen("input", "rm", memory, stream_read, stream_write, stream_seek, stream_close, stream_size,
                          nullptr, nullptr);
}

TIFF* open_tiff_memory_at(TiffMemory* memory, uint64_t directory) {
    // Set before the open, because libtiff reads the header and the first directory during it. A
    // value of 0 leaves the header as the file has it.
    memory->first_directory = toff_t(directory);
    return open_tiff_memory(memory);
}

}  // namespace blockseg::host
