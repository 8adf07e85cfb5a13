// pack_rows.cpp - packing integer pixel grids and inverted 1-bit rows into the library's row format.
#include "pack_rows.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blockseg::python {

namespace {

constexpr uint64_t kLowSevenBits = 0x7f7f7f7f7f7f7f7fULL;  // per byte of a word
constexpr uint64_t kHighBits = 0x8080808080808080ULL;
constexpr uint64_t kEveryByte = 0x0101010101010101ULL;
// Multiplying a word of 0/1 bytes by this moves byte i (address order) to bit 63 - i: the eight
// flags end up in the top byte, the first pixel in its most significant bit.
constexpr uint64_t kGatherFlags = 0x8040201008040201ULL;
constexpr int kTopByteShift = 56;

// load_word: 8 bytes at p with the byte at the lowest address as the least significant.
inline uint64_t load_word(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// nonzero_bytes: the high bit of each byte of v that is not zero, nothing else.
inline uint64_t nonzero_bytes(uint64_t v) { return (((v & kLowSevenBits) + kLowSevenBits) | v) & kHighBits; }

// gather: eight nonzero_bytes() flags as one packed byte, byte 0 in bit 7.
inline uint8_t gather(uint64_t flags) { return uint8_t(((flags >> 7) * kGatherFlags) >> kTopByteShift); }

inline uint64_t load_item(const uint8_t* p, int32_t size) {
    switch (size) {
        case 1: return *p;
        case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
        case 4: { uint32_t v; std::memcpy(&v, p, 4); return v; }
        default: { uint64_t v; std::memcpy(&v, p, 8); return v; }
    }
}

// Tracks the one value the nonzero pixels of an ink mask share.
struct InkValue {
    uint64_t value = 0;  // 0 until the first nonzero pixel
    bool mixed = false;  // two different nonzero values seen

    void see(uint64_t v) {
        if (v == 0) return;
        if (value == 0) value = v;
        else if (v != value) mixed = true;
    }
};

#if defined(__SSE2__)
// kReversedBits[b]: byte b with its bits in the opposite order (the movemask gives the first pixel in
// bit 0, the packed row wants it in bit 7).
constexpr std::array<uint8_t, 256> kReversedBits = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        int r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1 << i)) r |= 0x80 >> i;
        table[size_t(b)] = uint8_t(r);
    }
    return table;
}();
#endif

// pack_byte_row: a row of one-byte pixels next to each other, 16 (SSE2) or 8 at a time.
void pack_byte_row(const uint8_t* row, int64_t width, uint8_t* out, InkValue* ink) {
    int64_t x = 0;
    uint64_t value = ink->value;
    bool mixed = false;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    if (value == 0) {
        // Up to the first ink, only zeros are seen: nothing to compare with yet.
        for (; x + 16 <= width; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const unsigned paper = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
            if (paper != 0xffffu) break;
            out[x / 8] = 0;
            out[x / 8 + 1] = 0;
        }
        if (x + 16 <= width) {
            for (int64_t i = x; value == 0; ++i) value = row[i];
        }
    }
    if (value != 0) {
        const __m128i same = _mm_set1_epi8(char(value));
        for (; x + 16 <= width; x += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
            const unsigned ink_bits = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))) & 0xffffu;
            const unsigned same_bits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, same)));
            mixed |= (ink_bits & ~same_bits) != 0;
            out[x / 8] = kReversedBits[ink_bits & 0xffu];
            out[x / 8 + 1] = kReversedBits[ink_bits >> 8];
        }
    }
#endif
    for (; x + 8 <= width; x += 8) {
        const uint64_t v = load_word(row + x);
        const uint64_t flags = nonzero_bytes(v);
        if (flags != 0) {
            if (value == 0) value = row[x + std::countr_zero(flags) / 8];
            mixed |= (flags & nonzero_bytes(v ^ (value * kEveryByte))) != 0;
        }
        out[x / 8] = gather(flags);
    }
    ink->value = value;
    ink->mixed = ink->mixed || mixed;
    if (x < width) {
        uint8_t last = 0;
        for (int64_t i = 0; x + i < width; ++i) {
            ink->see(row[x + i]);
            if (row[x + i] != 0) last = uint8_t(last | (0x80u >> i));
        }
        out[x / 8] = last;
    }
}

// pack_any_row: a row of pixels of any size and stride, one at a time.
void pack_any_row(const uint8_t* row, const PixelGrid& grid, uint8_t* out, InkValue* ink) {
    for (int64_t x0 = 0; x0 < grid.width; x0 += 8) {
        uint8_t byte = 0;
        for (int64_t i = 0; i < 8 && x0 + i < grid.width; ++i) {
            const uint64_t v = load_item(row + (x0 + i) * grid.column_stride, grid.item_size);
            ink->see(v);
            if (v != 0) byte = uint8_t(byte | (0x80u >> i));
        }
        out[x0 / 8] = byte;
    }
}

uint8_t pad_mask(int64_t width) {
    const int used = int(width % 8);
    return used == 0 ? uint8_t(0xff) : uint8_t(0xff00u >> used);
}

void size_page(int64_t width, int64_t height, PackedPage* out) {
    out->width = width;
    out->height = height;
    out->bytes_per_row = (width + 7) / 8;
    out->bits.assign(size_t(out->bytes_per_row * height), 0);
}

}  // namespace

bool pack_grid(const PixelGrid& grid, const std::vector<uint8_t>* rows, PackedPage* out) {
    size_page(grid.width, grid.height, out);
    InkValue ink;
    const bool byte_rows = grid.item_size == 1 && grid.column_stride == 1;
    for (int64_t y = 0; y < grid.height; ++y) {
        if (rows != nullptr && (*rows)[size_t(y)] == 0) continue;
        const uint8_t* row = grid.data + y * grid.row_stride;
        uint8_t* dst = out->bits.data() + y * out->bytes_per_row;
        if (byte_rows) pack_byte_row(row, grid.width, dst, &ink);
        else pack_any_row(row, grid, dst, &ink);
        if (ink.mixed) return false;
    }
    return true;
}

void pack_inverted_rows(const uint8_t* rows, int64_t width, int64_t height, int64_t bytes_per_row, PackedPage* out) {
    size_page(width, height, out);
    const uint8_t mask = pad_mask(width);
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* src = rows + y * bytes_per_row;
        uint8_t* dst = out->bits.data() + y * out->bytes_per_row;
        for (int64_t i = 0; i < bytes_per_row; ++i) dst[i] = uint8_t(~src[i]);
        dst[bytes_per_row - 1] &= mask;
    }
}

void pack_paper_rows(const uint8_t* const* rows, int64_t width, int64_t height, const std::vector<uint8_t>* wanted,
                     PackedPage* out) {
    size_page(width, height, out);
    const uint8_t mask = pad_mask(width);
    for (int64_t y = 0; y < height; ++y) {
        if (wanted != nullptr && (*wanted)[size_t(y)] == 0) continue;
        uint8_t* dst = out->bits.data() + y * out->bytes_per_row;
        InkValue paper;
        pack_byte_row(rows[y], width, dst, &paper);
        for (int64_t i = 0; i < out->bytes_per_row; ++i) dst[i] = uint8_t(~dst[i]);
        dst[out->bytes_per_row - 1] &= mask;
    }
}

bool pad_bits_clear(const uint8_t* rows, int64_t width, int64_t height, int64_t row_stride) {
    const uint8_t pad = uint8_t(~pad_mask(width));
    if (pad == 0) return true;
    const int64_t last = (width + 7) / 8 - 1;
    for (int64_t y = 0; y < height; ++y)
        if (rows[y * row_stride + last] & pad) return false;
    return true;
}

}  // namespace blockseg::python
