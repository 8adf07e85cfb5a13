// bit_span.h - counting ink in a stretch of a packed line (1 bit per pixel, most significant bit
// first), a 64-bit word at a time.
#pragma once

#include "platform/isa.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace blockseg {
BLOCKSEG_ISA_BEGIN

// Bytes of readable storage that must follow the last byte of any packed line read here: probes load
// whole 64-bit words and the transposition 16-byte vectors, and mask off what lies beyond.
inline constexpr int32_t kLinePadding = 16;

// load_msb_first: the 8 bytes at p as one word whose most significant bit is the first pixel.
inline uint64_t load_msb_first(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// span_reaches: 1 when pixels from to end - 1 of line hold at least n ink pixels, else 0 (also for
// an empty stretch or n <= 0).  Reads whole words from byte from / 8 on; kLinePadding bytes past
// byte (end - 1) / 8 must be readable.
inline int span_reaches(const uint8_t* line, int32_t from, int32_t end, int32_t n) {
    if (from >= end || n <= 0) return 0;
    const uint8_t* p = line + (from >> 3);
    int32_t skip = from & 7;                 // pixels of the first word before the stretch
    int32_t remaining = end - (from & ~7);   // pixels from the first word's start to the end
    int32_t count = 0;
    for (;;) {
        uint64_t w = load_msb_first(p) & (~uint64_t{0} >> skip);
        if (remaining < 64) w &= ~uint64_t{0} << (64 - remaining);
#if defined(__POPCNT__)
        count += __builtin_popcountll(w);
        if (count >= n) return 1;
#else
        // The probes ask for a few pixels (1 to 5): clearing the lowest set bit n times is cheaper
        // than a population count where the processor has no instruction for it.
        while (w != 0) {
            if (++count >= n) return 1;
            w &= w - 1;
        }
#endif
        remaining -= 64;
        if (remaining <= 0) return 0;
        p += 8;
        skip = 0;
    }
}

// add_span_runs: adds 1 to hist[k] for every run of k consecutive ink pixels within pixels from to
// end - 1 of line; a run that reaches end ends there.  Runs are found a word at a time by counting
// leading ones and zeros.  The same padding as for span_reaches must follow the line.
inline void add_span_runs(const uint8_t* line, int32_t from, int32_t end, int32_t* hist) {
    if (from >= end) return;
    const uint8_t* p = line + (from >> 3);
    int32_t pos = from & 7;                 // next pixel of the current word, 0 = its first
    int32_t remaining = end - (from & ~7);  // pixels from the current word's start to the end
    int32_t run = 0;                        // ink pixels of the run still open
    for (;;) {
        const int32_t limit = remaining < 64 ? remaining : 64;
        const uint64_t w = load_msb_first(p);
        while (pos < limit) {
            const uint64_t v = w << pos;
            if (v >> 63) {
                const int32_t ones = std::min(std::countl_one(v), limit - pos);
                run += ones;
                pos += ones;
            } else {
                if (run > 0) {
                    ++hist[run];
                    run = 0;
                }
                pos += std::min(std::countl_zero(v), limit - pos);
            }
        }
        remaining -= 64;
        if (remaining <= 0) break;
        p += 8;
        pos = 0;
    }
    if (run > 0) ++hist[run];
}

BLOCKSEG_ISA_END
}  // namespace blockseg
