// g4_decoder.cpp - the modes and run-length codes of Group 4 fax coding, and the rows they make.
#include "input/g4_decoder.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

namespace blockseg::host {

namespace {

constexpr int32_t kModeBits = 7;    // bits that tell every mode code apart
constexpr int32_t kRunBits = 13;    // bits of the longest run-length code
constexpr int32_t kMaxRunCodes = 4 + 2560 / 64;  // makeup codes one run may chain, and its terminating code
constexpr int32_t kSentinels = 3;   // changes at the row's end after a line's own

// The run-length codes of fax coding: {bits, length of the code, run}.  Runs of 64 and more are a
// makeup code (a multiple of 64) followed by a terminating code (0 to 63).
struct RunCode {
    uint16_t bits;
    uint8_t length;
    uint16_t run;
};

constexpr RunCode kWhiteCodes[] = {
    {0x35, 8, 0},    {0x7, 6, 1},     {0x7, 4, 2},     {0x8, 4, 3},     {0xb, 4, 4},     {0xc, 4, 5},
    {0xe, 4, 6},     {0xf, 4, 7},     {0x13, 5, 8},    {0x14, 5, 9},    {0x7, 5, 10},    {0x8, 5, 11},
    {0x8, 6, 12},    {0x3, 6, 13},    {0x34, 6, 14},   {0x35, 6, 15},   {0x2a, 6, 16},   {0x2b, 6, 17},
    {0x27, 7, 18},   {0xc, 7, 19},    {0x8, 7, 20},    {0x17, 7, 21},   {0x3, 7, 22},    {0x4, 7, 23},
    {0x28, 7, 24},   {0x2b, 7, 25},   {0x13, 7, 26},   {0x24, 7, 27},   {0x18, 7, 28},   {0x2, 8, 29},
    {0x3, 8, 30},    {0x1a, 8, 31},   {0x1b, 8, 32},   {0x12, 8, 33},   {0x13, 8, 34},   {0x14, 8, 35},
    {0x15, 8, 36},   {0x16, 8, 37},   {0x17, 8, 38},   {0x28, 8, 39},   {0x29, 8, 40},   {0x2a, 8, 41},
    {0x2b, 8, 42},   {0x2c, 8, 43},   {0x2d, 8, 44},   {0x4, 8, 45},    {0x5, 8, 46},    {0xa, 8, 47},
    {0xb, 8, 48},    {0x52, 8, 49},   {0x53, 8, 50},   {0x54, 8, 51},   {0x55, 8, 52},   {0x24, 8, 53},
    {0x25, 8, 54},   {0x58, 8, 55},   {0x59, 8, 56},   {0x5a, 8, 57},   {0x5b, 8, 58},   {0x4a, 8, 59},
    {0x4b, 8, 60},   {0x32, 8, 61},   {0x33, 8, 62},   {0x34, 8, 63},
    {0x1b, 5, 64},   {0x12, 5, 128},  {0x17, 6, 192},  {0x37, 7, 256},  {0x36, 8, 320},  {0x37, 8, 384},
    {0x64, 8, 448},  {0x65, 8, 512},  {0x68, 8, 576},  {0x67, 8, 640},  {0xcc, 9, 704},  {0xcd, 9, 768},
    {0xd2, 9, 832},  {0xd3, 9, 896},  {0xd4, 9, 960},  {0xd5, 9, 1024}, {0xd6, 9, 1088}, {0xd7, 9, 1152},
    {0xd8, 9, 1216}, {0xd9, 9, 1280}, {0xda, 9, 1344}, {0xdb, 9, 1408}, {0x98, 9, 1472}, {0x99, 9, 1536},
    {0x9a, 9, 1600}, {0x18, 6, 1664}, {0x9b, 9, 1728},
};

constexpr RunCode kBlackCodes[] = {
    {0x37, 10, 0},   {0x2, 3, 1},     {0x3, 2, 2},     {0x2, 2, 3},     {0x3, 3, 4},     {0x3, 4, 5},
    {0x2, 4, 6},     {0x3, 5, 7},     {0x5, 6, 8},     {0x4, 6, 9},     {0x4, 7, 10},    {0x5, 7, 11},
    {0x7, 7, 12},    {0x4, 8, 13},    {0x7, 8, 14},    {0x18, 9, 15},   {0x17, 10, 16},  {0x18, 10, 17},
    {0x8, 10, 18},   {0x67, 11, 19},  {0x68, 11, 20},  {0x6c, 11, 21},  {0x37, 11, 22},  {0x28, 11, 23},
    {0x17, 11, 24},  {0x18, 11, 25},  {0xca, 12, 26},  {0xcb, 12, 27},  {0xcc, 12, 28},  {0xcd, 12, 29},
    {0x68, 12, 30},  {0x69, 12, 31},  {0x6a, 12, 32},  {0x6b, 12, 33},  {0xd2, 12, 34},  {0xd3, 12, 35},
    {0xd4, 12, 36},  {0xd5, 12, 37},  {0xd6, 12, 38},  {0xd7, 12, 39},  {0x6c, 12, 40},  {0x6d, 12, 41},
    {0xda, 12, 42},  {0xdb, 12, 43},  {0x54, 12, 44},  {0x55, 12, 45},  {0x56, 12, 46},  {0x57, 12, 47},
    {0x64, 12, 48},  {0x65, 12, 49},  {0x52, 12, 50},  {0x53, 12, 51},  {0x24, 12, 52},  {0x37, 12, 53},
    {0x38, 12, 54},  {0x27, 12, 55},  {0x28, 12, 56},  {0x58, 12, 57},  {0x59, 12, 58},  {0x2b, 12, 59},
    {0x2c, 12, 60},  {0x5a, 12, 61},  {0x66, 12, 62},  {0x67, 12, 63},
    {0xf, 10, 64},   {0xc8, 12, 128}, {0xc9, 12, 192}, {0x5b, 12, 256}, {0x33, 12, 320}, {0x34, 12, 384},
    {0x35, 12, 448}, {0x6c, 13, 512}, {0x6d, 13, 576}, {0x4a, 13, 640}, {0x4b, 13, 704}, {0x4c, 13, 768},
    {0x4d, 13, 832}, {0x72, 13, 896}, {0x73, 13, 960}, {0x74, 13, 1024}, {0x75, 13, 1088}, {0x76, 13, 1152},
    {0x77, 13, 1216}, {0x52, 13, 1280}, {0x53, 13, 1344}, {0x54, 13, 1408}, {0x55, 13, 1472}, {0x5a, 13, 1536},
    {0x5b, 13, 1600}, {0x64, 13, 1664}, {0x65, 13, 1728},
};

// Makeup codes of both colours for the longest runs.
constexpr RunCode kSharedCodes[] = {
    {0x8, 11, 1792}, {0xc, 11, 1856}, {0xd, 11, 1920}, {0x12, 12, 1984}, {0x13, 12, 2048}, {0x14, 12, 2112},
    {0x15, 12, 2176}, {0x16, 12, 2240}, {0x17, 12, 2304}, {0x1c, 12, 2368}, {0x1d, 12, 2432}, {0x1e, 12, 2496},
    {0x1f, 12, 2560},
};

constexpr uint16_t kFirstMakeup = 64;

// One entry of a run table, looked up by the next kRunBits bits: the code's length (0: no code
// starts so) and its run.
struct RunEntry {
    uint8_t length;
    uint16_t run;
};

struct RunTables {
    RunEntry white[1 << kRunBits] = {};
    RunEntry black[1 << kRunBits] = {};
    RunTables() {
        const auto fill = [](RunEntry* table, const RunCode& c) {
            const uint32_t first = uint32_t(c.bits) << (kRunBits - c.length);
            for (uint32_t i = 0; i < (1u << (kRunBits - c.length)); ++i) table[first + i] = {c.length, c.run};
        };
        for (const RunCode& c : kWhiteCodes) fill(white, c);
        for (const RunCode& c : kBlackCodes) fill(black, c);
        for (const RunCode& c : kSharedCodes) {
            fill(white, c);
            fill(black, c);
        }
    }
};

enum Mode : uint8_t { kNoMode, kPass, kHorizontal, kVertical };

// One entry of the mode table, looked up by the next kModeBits bits.
struct ModeEntry {
    Mode mode;
    uint8_t length;
    int8_t offset;  // vertical modes: the change's distance from b1
};

struct ModeTable {
    ModeEntry entries[1 << kModeBits] = {};
    ModeTable() {
        const struct {
            uint8_t bits, length;
            Mode mode;
            int8_t offset;
        } codes[] = {{0x1, 1, kVertical, 0},  {0x3, 3, kVertical, 1},  {0x2, 3, kVertical, -1},
                     {0x1, 3, kHorizontal, 0}, {0x1, 4, kPass, 0},      {0x3, 6, kVertical, 2},
                     {0x2, 6, kVertical, -2},  {0x3, 7, kVertical, 3},  {0x2, 7, kVertical, -3}};
        for (const auto& c : codes) {
            const uint32_t first = uint32_t(c.bits) << (kModeBits - c.length);
            for (uint32_t i = 0; i < (1u << (kModeBits - c.length)); ++i)
                entries[first + i] = {c.mode, c.length, c.offset};
        }
    }
};

// Bits of the strip, most significant first.  Past the end it reads zeros, which form no code
// that ends a row, and overran() tells that a row used them.
class BitReader {
public:
    BitReader(const uint8_t* data, size_t size) : at_(data), end_(data + size), bits_left_(uint64_t(size) * 8) {
        refill();
    }
    // peek: the next n bits (n <= 32) as the low bits of the result.
    uint32_t peek(int32_t n) const { return uint32_t(window_ >> (64 - n)); }
    void skip(int32_t n) {
        window_ <<= n;
        held_ -= n;
        used_ += uint64_t(n);
        if (held_ < 32) refill();
    }
    bool overran() const { return used_ > bits_left_; }

private:
    // refill: whole bytes into the window until it holds more than 56 bits; eight at a time where
    // eight remain.
    void refill() {
        if (end_ - at_ >= 8) {
            uint64_t next;
            std::memcpy(&next, at_, sizeof next);
            if constexpr (std::endian::native == std::endian::little) next = __builtin_bswap64(next);
            const int32_t bytes = (63 - held_) / 8;
            window_ |= next >> held_;
            window_ &= ~0ull << (64 - held_ - 8 * bytes);  // only the whole bytes taken
            at_ += bytes;
            held_ += 8 * bytes;
            return;
        }
        while (held_ <= 56) {
            const uint64_t byte = at_ < end_ ? *at_++ : 0;
            window_ |= byte << (56 - held_);
            held_ += 8;
        }
    }
    const uint8_t* at_;
    const uint8_t* end_;
    uint64_t window_ = 0;
    int32_t held_ = 0;     // bits of window_ that are the strip's (or zeros past its end)
    uint64_t used_ = 0;    // bits consumed
    uint64_t bits_left_;   // bits of the strip
};

// set_bits: sets pixels [from, to) of a row of bytes (leftmost pixel in the most significant bit).
void set_bits(uint8_t* row, uint32_t from, uint32_t to) {
    if (from >= to) return;
    const uint32_t first = from / 8, last = (to - 1) / 8;
    const uint8_t head = uint8_t(0xff >> (from % 8));
    const uint8_t tail = uint8_t(0xff << (7 - (to - 1) % 8));
    if (first == last) {
        row[first] |= uint8_t(head & tail);
        return;
    }
    row[first] |= head;
    if (last > first + 1) std::memset(row + first + 1, 0xff, last - first - 1);
    row[last] |= tail;
}

}  // namespace

bool decode_g4_strip(const uint8_t* data, size_t size, uint32_t width, uint32_t rows, uint8_t* out,
                     size_t stride) {
    static const RunTables runs;
    static const ModeTable modes;
    const int32_t w = int32_t(width);
    if (width > uint32_t(INT32_MAX) - kSentinels) return false;
    const size_t row_bytes = (size_t(width) + 7) / 8;
    // The changes of colour of the line above and of this line (a line has at most w changes, each
    // followed by kSentinels changes at the row's end, so that b1 and b2 are always found).  The line
    // above the first is all white.
    thread_local std::vector<int32_t> buffers;
    buffers.resize(2 * (size_t(width) + kSentinels));
    int32_t* above = buffers.data();
    int32_t* line = above + width + kSentinels;
    std::fill(above, above + kSentinels, w);
    BitReader in(data, size);
    // read_run: a run of the colour of `table` (makeup codes, then a terminating code); -1 for a
    // code that is not one.
    const auto read_run = [&in](const RunEntry* table) {
        int32_t run = 0;
        for (int32_t i = 0; i < kMaxRunCodes; ++i) {
            const RunEntry e = table[in.peek(kRunBits)];
            if (e.length == 0) return -1;
            in.skip(e.length);
            run += e.run;
            if (e.run < kFirstMakeup) return run;
        }
        return -1;
    };
    for (uint32_t r = 0; r < rows; ++r) {
        int32_t* end = line;
        int32_t a0 = -1;
        int32_t colour = 0;  // 0 white, 1 black: the colour of a0
        // b1: the first change on the line above right of a0 to the colour opposite a0's (the changes
        // to black have even indices), b2 the change after it.  Each mode moves b1 on from where it
        // was: the changes of a line only grow, so a change at or left of a0 never counts again.
        const int32_t* b = above;
        while (a0 < w) {
            const int32_t b1 = b[0], b2 = b[1];
            const ModeEntry m = modes.entries[in.peek(kModeBits)];
            in.skip(m.length);
            if (m.mode == kVertical) {
                const int32_t a1 = b1 + m.offset;
                if (a1 < 0 || a1 > w || (a0 >= 0 && a1 <= a0)) return false;
                *end = a1;
                end += a1 < w;
                a0 = a1;
                colour ^= 1;
                // The colour to look for changes, so does the parity: the change before b1 when it
                // lies right of a1, else the ones after it.
                if (m.offset < 0 && b > above && b[-1] > a1) {
                    --b;
                } else {
                    ++b;
                    while (*b <= a1 && a1 < w) b += 2;  // at the row's end nothing is looked for
                }
            } else if (m.mode == kPass) {
                if (b2 >= w) return false;
                a0 = b2;
                b += 2;
            } else if (m.mode == kHorizontal) {
                const int32_t first = read_run(colour == 0 ? runs.white : runs.black);
                const int32_t second = first < 0 ? -1 : read_run(colour == 0 ? runs.black : runs.white);
                if (second < 0) return false;
                const int32_t start = std::max(a0, 0);
                if (first > w - start || second > w - start - first || (a0 >= 0 && first == 0)) return false;
                const int32_t a1 = start + first, a2 = a1 + second;
                // Only the second run of a row's end may be empty (encoders close a row so).
                if (second == 0 && a1 < w) return false;
                // A line that starts black has its first change at 0.
                *end = a1;
                end += a1 < w && (a1 > 0 || a0 < 0);
                *end = a2;
                end += a2 < w;
                a0 = a2;
                while (*b <= a2 && a2 < w) b += 2;
            } else {
                return false;
            }
        }
        if (in.overran()) return false;
        uint8_t* row = out + size_t(r) * stride;
        std::memset(row, 0, row_bytes);
        const int32_t changes = int32_t(end - line);
        for (int32_t i = 0; i < changes; i += 2)
            set_bits(row, uint32_t(line[i]), uint32_t(i + 1 < changes ? line[i + 1] : w));
        std::fill(end, end + kSentinels, w);
        std::swap(above, line);
    }
    return true;
}

}  // namespace blockseg::host
