// page_rows.h - a 1-bit page's rows in the library's byte order, kept beside its decoded image.
//
//   PageRows                  the bytes of every row (leftmost pixel in the most significant bit,
//                             1 = ink, zero pad bits) where a decoder already had them in that order
//
// A PNG or TIFF page arrives with its rows in the order the library reads them; keeping them saves
// turning the image's words back into bytes for the library's call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace blockseg::host {

struct PageRows {
    std::unique_ptr<uint8_t[]> bytes;  // null: no rows kept
    size_t first = 0;                  // offset of row 0 in bytes
    size_t stride = 0;                 // bytes from one row to the next

    explicit operator bool() const { return bytes != nullptr; }
    // row: the first byte of row y (0 <= y < the page's height).
    const uint8_t* row(int32_t y) const { return bytes.get() + first + size_t(y) * stride; }
};

}  // namespace blockseg::host
