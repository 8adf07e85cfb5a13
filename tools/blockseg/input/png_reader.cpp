// png_reader.cpp - chunks, inflation and row filters of grey and black-and-white PNG pages.
#include "input/png_reader.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "input/pix_rows.h"
#include "input/png_unfilter.h"

namespace blockseg::host {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t kChunkOverhead = 12;       // bytes: length, type, CRC
constexpr size_t kHeaderLength = 13;        // bytes of the IHDR chunk's data
constexpr size_t kResolutionLength = 9;     // bytes of the pHYs chunk's data
constexpr uint32_t kMaxChunkLength = 0x7fffffffu;  // the format's limit, bytes
// libpng refuses wider or taller images (its default user limit, pixels); so does this reader, so
// that such a file keeps failing as it did.
constexpr uint32_t kMaxSide = 1000000;
constexpr uint8_t kUnitMetre = 1;           // pHYs unit: pixels per metre
// Leptonica's conversion of pixels per metre into pixels per inch.
constexpr double kMetresPerInchInverse = 39.37;
constexpr uint8_t kColourGrey = 0;
constexpr uint8_t kColourPalette = 3;
constexpr size_t kBlackWhitePalette = 6;    // bytes of a palette of two RGB entries

// Rows unfiltered before they are stored, so that they are stored while still in the cache.
constexpr uint32_t kRowsPerChunk = 4 * kUnfilterRun;

uint32_t big_endian32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

bool chunk_is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// A critical chunk (its type's first letter upper case) changes how the image is read.
bool is_critical(const uint8_t* type) { return (type[0] & 0x20) == 0; }

struct Header {
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colour = 0;
};

// What the chunks before the image data say, and where the image data lie.
struct Layout {
    Header header;
    bool invert = false;  // stored value 0 is ink (grey) or palette entry 0 is black
    int32_t x_dpi = 0, y_dpi = 0;
    size_t compressed = 0;  // bytes of image data over all IDAT chunks
    const uint8_t* first_idat = nullptr;
    const uint8_t* end = nullptr;  // one past the last IDAT chunk
};

int32_t to_dpi(uint32_t per_metre) {
    return static_cast<int32_t>(static_cast<double>(static_cast<float>(per_metre)) / kMetresPerInchInverse + 0.5);
}

// known_header: whether the IHDR fields are of a kind this reader takes.
bool known_header(const uint8_t* d, Header* h) {
    h->width = big_endian32(d);
    h->height = big_endian32(d + 4);
    h->depth = d[8];
    h->colour = d[9];
    const bool compression_filter_interlace_plain = d[10] == 0 && d[11] == 0 && d[12] == 0;
    const bool grey = h->colour == kColourGrey && (h->depth == 1 || h->depth == 8);
    const bool palette = h->colour == kColourPalette && h->depth == 1;
    return compression_filter_interlace_plain && (grey || palette) && h->width > 0 && h->height > 0 &&
           h->width <= kMaxSide && h->height <= kMaxSide;
}

// black_white_palette: whether the PLTE data are exactly one black and one white entry; sets
// *black_first when entry 0 is black.
bool black_white_palette(const uint8_t* p, size_t length, bool* black_first) {
    if (length != kBlackWhitePalette) return false;
    const auto all = [p](size_t entry, uint8_t v) { return p[3 * entry] == v && p[3 * entry + 1] == v && p[3 * entry + 2] == v; };
    if (all(0, 0) && all(1, 255)) *black_first = true;
    else if (all(0, 255) && all(1, 0)) *black_first = false;
    else return false;
    return true;
}

// read_layout: walks the chunks; false for anything this reader does not take (transparency, an
// unknown critical chunk, IDAT chunks that are not consecutive, a chunk that runs past the end, no
// IEND).
bool read_layout(const uint8_t* data, size_t size, Layout* out) {
    if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) return false;
    size_t at = sizeof kSignature;
    bool have_header = false, have_palette = false, idat_done = false, black_first = false;
    while (true) {
        if (size - at < kChunkOverhead) return false;
        const uint32_t length = big_endian32(data + at);
        const uint8_t* type = data + at + 4;
        const uint8_t* body = data + at + 8;
        if (length > kMaxChunkLength || size - at - kChunkOverhead < length) return false;
        const size_t next = at + kChunkOverhead + length;
        if (!have_header) {
            if (!chunk_is(type, "IHDR") || length != kHeaderLength || !known_header(body, &out->header)) return false;
            have_header = true;
        } else if (chunk_is(type, "IDAT")) {
            if (idat_done) return false;
            if (out->first_idat == nullptr) out->first_idat = data + at;
            out->compressed += length;
            out->end = data + next;
        } else {
            if (out->first_idat != nullptr) idat_done = true;
            if (chunk_is(type, "IEND")) break;
            if (chunk_is(type, "tRNS") || chunk_is(type, "IHDR")) return false;
            if (chunk_is(type, "PLTE")) {
                if (have_palette || out->first_idat != nullptr || out->header.colour != kColourPalette ||
                    !black_white_palette(body, length, &black_first))
                    return false;
                have_palette = true;
            } else if (chunk_is(type, "pHYs")) {
                // Like libpng: only the first one before the image data, of the proper length.
                if (out->first_idat == nullptr && length == kResolutionLength && out->x_dpi == 0 &&
                    out->y_dpi == 0 && body[8] == kUnitMetre) {
                    out->x_dpi = to_dpi(big_endian32(body));
                    out->y_dpi = to_dpi(big_endian32(body + 4));
                }
            } else if (is_critical(type)) {
                return false;
            }
        }
        at = next;
    }
    if (out->first_idat == nullptr || out->compressed == 0) return false;
    if (out->header.colour == kColourPalette && !have_palette) return false;
    // Grey: PNG stores black as 0, ink is 1; a palette: the index of black is ink.
    out->invert = out->header.depth == 1 && (out->header.colour == kColourGrey || black_first);
    return true;
}

// gather_image_data: the bytes of all IDAT chunks, one after the other.
void gather_image_data(const Layout& layout, uint8_t* to) {
    const uint8_t* at = layout.first_idat;
    while (at < layout.end) {
        const uint32_t length = big_endian32(at);
        std::memcpy(to, at + 8, length);
        to += length;
        at += kChunkOverhead + length;
    }
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Largest buffer of image data a thread keeps for its next page, bytes; a larger one is given back
// after its page.
constexpr size_t kKeptImageDataBytes = size_t{16} << 20;

// ImageData: this thread's buffer for the gathered image data, kept from page to page so that the
// page's larger buffers are not moved into fresh memory by it (every new memory page faults).
class ImageData {
public:
    // get: room for `size` bytes, or null when it cannot be had.
    uint8_t* get(size_t size) {
        if (size > capacity_) {
            bytes_.reset(new (std::nothrow) uint8_t[size]);
            capacity_ = bytes_ ? size : 0;
        }
        return bytes_.get();
    }
    // release_if_large: gives the memory back when it exceeds kKeptImageDataBytes.
    void release_if_large() {
        if (capacity_ > kKeptImageDataBytes) {
            bytes_.reset();
            capacity_ = 0;
        }
    }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
};

// new_page_image: a PIX of the page's size whose data are not initialised.  Every row is then
// written whole, pad words included, so that pixCreateNoInit's pass over the pad bits is saved.  The
// data come from the allocator Leptonica frees them with (malloc, as no other is set).
PixPtr new_page_image(int32_t width, int32_t height, int32_t depth) {
    PixPtr pix(pixCreateHeader(width, height, depth));
    if (!pix) return pix;
    const size_t bytes = size_t(pixGetWpl(pix.get())) * size_t(height) * sizeof(l_uint32);
    auto* data = static_cast<l_uint32*>(std::malloc(bytes));
    if (data == nullptr) return PixPtr();
    pixSetData(pix.get(), data);
    return pix;
}

}  // namespace

bool is_png(const uint8_t* data, size_t size) {
    return size >= sizeof kSignature && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool read_png_header(const uint8_t* data, size_t size, int32_t* width, int32_t* height, int32_t* depth) {
    // The signature, then the header chunk: its length, its type and its data.
    constexpr size_t kHeaderAt = sizeof kSignature;
    constexpr size_t kHeaderDataAt = kHeaderAt + 8;
    if (!is_png(data, size) || size < kHeaderDataAt + kHeaderLength) return false;
    if (big_endian32(data + kHeaderAt) != kHeaderLength || !chunk_is(data + kHeaderAt + 4, "IHDR")) return false;
    Header header;
    if (!known_header(data + kHeaderDataAt, &header)) return false;
    *width = int32_t(header.width);
    *height = int32_t(header.height);
    *depth = header.depth;
    return true;
}

bool read_png_direct(const uint8_t* data, size_t size, DirectPage* page) {
    Layout layout;
    if (!read_layout(data, size, &layout)) return false;
    const Header& h = layout.header;
    const size_t row_bytes = (size_t{h.width} * h.depth + 7) / 8;
    const size_t line = row_bytes + 1;  // the filter type byte, then the row
    if (line > SIZE_MAX / h.height) return false;
    const size_t raw_size = line * h.height;

    if (raw_size > SIZE_MAX - kUnfilterSlack) return false;
    PixPtr pix = new_page_image(int32_t(h.width), int32_t(h.height), h.depth);
    if (!pix) return false;
    thread_local ImageData image_data;
    struct ReleaseAtEnd {
        ~ReleaseAtEnd() { image_data.release_if_large(); }
    } release;
    // Image data in one chunk are inflated where they lie; those of several are gathered first, into
    // the page image's memory when they fit there (its rows are written only after the inflation),
    // so that a first page does not fault in a buffer of its own for them.
    const bool one_chunk = layout.end - layout.first_idat == ptrdiff_t(kChunkOverhead + layout.compressed);
    const size_t image_bytes = size_t(pixGetWpl(pix.get())) * h.height * sizeof(l_uint32);
    uint8_t* gathered = one_chunk                        ? nullptr
                        : layout.compressed <= image_bytes ? reinterpret_cast<uint8_t*>(pixGetData(pix.get()))
                                                           : image_data.get(layout.compressed);
    std::unique_ptr<uint8_t[]> raw(new (std::nothrow) uint8_t[raw_size + kUnfilterSlack]);
    if ((!one_chunk && gathered == nullptr) || !raw) return false;
    if (!one_chunk) gather_image_data(layout, gathered);
    const uint8_t* compressed = one_chunk ? layout.first_idat + 8 : gathered;
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(libdeflate_alloc_decompressor());
    if (!inflater) return false;
    // Exactly the rows of the header, no more and no less.
    if (libdeflate_zlib_decompress(inflater.get(), compressed, layout.compressed, raw.get(), raw_size, nullptr) !=
        LIBDEFLATE_SUCCESS)
        return false;

    const int64_t bits = int64_t{h.width} * h.depth;
    const bool one_bit = h.depth == 1;
    // A 1-bit row becomes ink in place once the row below it is unfiltered (which reads it as stored),
    // and stays in the buffer for the library.
    const auto store = [&](uint32_t y) {
        uint8_t* row = raw.get() + size_t{y} * line + 1;
        if (one_bit) store_ink_row(row, row_bytes, bits, layout.invert, pix.get(), int32_t(y));
        else store_pix_row(row, row_bytes, bits, layout.invert, pix.get(), int32_t(y));
    };
    for (uint32_t y = 0; y < h.height; y += kRowsPerChunk) {
        const uint32_t count = std::min(kRowsPerChunk, h.height - y);
        if (!unfilter_rows(raw.get(), line, y, count)) return false;
        for (uint32_t r = y == 0 ? 0 : y - 1; r + 1 < y + count; ++r) store(r);
    }
    store(h.height - 1);
    pixSetInputFormat(pix.get(), IFF_PNG);
    pixSetResolution(pix.get(), layout.x_dpi, layout.y_dpi);
    page->pix = std::move(pix);
    page->x_dpi = layout.x_dpi;
    page->y_dpi = layout.y_dpi;
    if (one_bit) {
        page->rows.bytes = std::move(raw);
        page->rows.first = 1;
        page->rows.stride = line;
    }
    return true;
}

}  // namespace blockseg::host
