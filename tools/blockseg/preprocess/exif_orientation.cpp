// exif_orientation.cpp - walking JPEG segments to the Exif block's first image directory.
#include "preprocess/exif_orientation.h"

namespace blockseg::host {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr int32_t kAsStored = 1;

// Byte order of the Exif block.
struct Reader {
    const uint8_t* data;
    size_t size;
    bool big_endian;

    bool has(size_t at, size_t n) const { return at <= size && size - at >= n; }
    uint32_t u16(size_t at) const {
        return big_endian ? uint32_t(data[at]) << 8 | data[at + 1] : uint32_t(data[at + 1]) << 8 | data[at];
    }
    uint32_t u32(size_t at) const {
        return big_endian ? u16(at) << 16 | u16(at + 2) : u16(at + 2) << 16 | u16(at);
    }
};

// orientation_in_tiff: the Orientation tag of the first image directory of the TIFF structure that
// an Exif block holds (after "Exif\0\0").
int32_t orientation_in_tiff(const uint8_t* tiff, size_t size) {
    if (size < 8) return kAsStored;
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return kAsStored;
    const Reader r{tiff, size, big};
    if (r.u16(2) != 42) return kAsStored;
    const size_t ifd = r.u32(4);
    if (!r.has(ifd, 2)) return kAsStored;
    const uint32_t entries = r.u16(ifd);
    for (uint32_t i = 0; i < entries; ++i) {
        const size_t entry = ifd + 2 + size_t(i) * 12;
        if (!r.has(entry, 12)) return kAsStored;
        if (r.u16(entry) != kOrientationTag) continue;
        const uint32_t value = r.u16(entry + 8);  // a SHORT, left-justified in the value field
        return value >= 1 && value <= 8 ? int32_t(value) : kAsStored;
    }
    return kAsStored;
}

}  // namespace

int32_t exif_orientation(const uint8_t* data, size_t size) {
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8) return kAsStored;
    size_t at = 2;
    // Segments up to the start of the scan: marker (ff xx), then a big-endian length that counts itself.
    while (at + 4 <= size && data[at] == 0xff) {
        const uint8_t marker = data[at + 1];
        if (marker == 0xda || marker == 0xd9) break;  // start of scan, end of image
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size) break;
        const uint8_t* body = data + at + 4;
        const size_t body_size = length - 2;
        if (marker == 0xe1 && body_size >= 6 && body[0] == 'E' && body[1] == 'x' && body[2] == 'i' && body[3] == 'f' &&
            body[4] == 0 && body[5] == 0)
            return orientation_in_tiff(body + 6, body_size - 6);
        at += 2 + length;
    }
    return kAsStored;
}

PixPtr orient_page(PIX* page, int32_t orientation) {
    switch (orientation) {
        case 2: return PixPtr(pixFlipLR(nullptr, page));
        case 3: return PixPtr(pixRotate180(nullptr, page));
        case 4: return PixPtr(pixFlipTB(nullptr, page));
        case 5: {  // mirrored along the top-left to bottom-right diagonal
            PixPtr turned(pixRotate90(page, 1));
            return turned ? PixPtr(pixFlipLR(nullptr, turned.get())) : nullptr;
        }
        case 6: return PixPtr(pixRotate90(page, 1));   // turn 90 degrees clockwise to view
        case 7: {  // mirrored along the other diagonal
            PixPtr turned(pixRotate90(page, -1));
            return turned ? PixPtr(pixFlipLR(nullptr, turned.get())) : nullptr;
        }
        case 8: return PixPtr(pixRotate90(page, -1));  // turn 90 degrees anticlockwise to view
        default: return PixPtr(pixCopy(nullptr, page));
    }
}

}  // namespace blockseg::host
