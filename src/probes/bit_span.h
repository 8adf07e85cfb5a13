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

// Bytes of a packed line tested for ink at once by any_ink32: four 64-bit words, one branch.
inline constexpr int32_t kInkTestBytes = 32;

// any_ink32: whether the kInkTestBytes bytes at p hold any ink (their byte order does not matter).
inline bool any_ink32(const uint8_t* p) {
    uint64_t a, b, c, d;
    std::memcpy(&a, p, sizeof a);
    std::memcpy(&b, p + 8, sizeof b);
    std::memcpy(&c, p + 16, sizeof c);
    std::memcpy(&d, p + 24, sizeof d);
    return ((a | b) | (c | d)) != 0;
}

// ink_reaches: adds the ink pixels of w to *count; 1 once *count has reached n.
inline int ink_reaches(uint64_t w, int32_t n, int32_t* count) {
#if defined(__POPCNT__)
    *count += __builtin_popcountll(w);
    return *count >= n ? 1 : 0;
#else
    // The probes ask for a few pixels (1 to 5): clearing the lowest set bit n times is cheaper than a
    // population count where the processor has no instruction for it.
    for (; w != 0; w &= w - 1)
        if (++*count >= n) return 1;
    return 0;
#endif
}

// StretchProbe: span_reaches over one stretch (pixels from to end - 1, at least n ink pixels) for
// line after line, with what depends only on the stretch worked out once.
class StretchProbe {
public:
    StretchProbe(int32_t from, int32_t end, int32_t n)
        : offset_(from >> 3),
          remaining_(end - (from & ~7)),
          n_(n),
          empty_(from >= end || n <= 0),
          first_mask_(first_word_mask(from & 7, remaining_)) {}

    // reaches: whether the stretch of line holds at least n ink pixels (false for an empty stretch
    // or n <= 0).  kLinePadding bytes past byte (end - 1) / 8 must be readable.
    bool reaches(const uint8_t* line) const {
        if (empty_) return false;
        int32_t count = 0;
        if (ink_reaches(load_msb_first(line + offset_) & first_mask_, n_, &count)) return true;
        return reaches_after_first(line, count);
    }

    // The same in two steps, for probing many lines with few branches:
    //   empty()                  the stretch is empty or n <= 0: reaches is false for every line
    //   needed()                 n
    //   first_count(line)        the ink pixels of the stretch in line's first word
    //   in_first_word()          the stretch ends in its first word
    //   reaches_after_first()    reaches, given the first word's count (below n)
    bool empty() const { return empty_; }
    int32_t needed() const { return n_; }
    int32_t first_count(const uint8_t* line) const {
        return std::popcount(load_msb_first(line + offset_) & first_mask_);
    }
    bool in_first_word() const { return remaining_ <= 64; }
    //   first_offset()           the byte of a line where its first word starts
    //   first_mask()             the pixels of that word in the stretch (first pixel most significant)
    int32_t first_offset() const { return offset_; }
    uint64_t first_mask() const { return first_mask_; }
    bool reaches_after_first(const uint8_t* line, int32_t count) const {
        const uint8_t* p = line + offset_;
        int32_t remaining = remaining_ - 64;
        // White words add nothing: while whole words remain, kWhiteSkipWords of them are tested
        // together, with one branch, before any is counted.
        for (; remaining > kWhiteSkipWords * 64; remaining -= kWhiteSkipWords * 64) {
            if (any_ink32(p + 8)) break;
            p += 8 * kWhiteSkipWords;
        }
        for (; remaining > 0; remaining -= 64) {
            p += 8;
            uint64_t w = load_msb_first(p);
            if (remaining < 64) w &= ~uint64_t{0} << (64 - remaining);
            if (ink_reaches(w, n_, &count)) return true;
        }
        return false;
    }

private:
    // Words of a line tested for ink at once by reaches_after_first.
    static constexpr int32_t kWhiteSkipWords = 4;
    static_assert(kWhiteSkipWords * 8 == kInkTestBytes, "one any_ink32 test a skip");

    // first_word_mask: the pixels of the first word from pixel skip on, up to `remaining` pixels.
    static uint64_t first_word_mask(int32_t skip, int32_t remaining) {
        if (remaining <= 0) return 0;
        uint64_t mask = ~uint64_t{0} >> skip;
        if (remaining < 64) mask &= ~uint64_t{0} << (64 - remaining);
        return mask;
    }

    int32_t offset_;     // byte of the line where the first word starts
    int32_t remaining_;  // pixels from the first word's start to the stretch's end
    int32_t n_;
    bool empty_;
    uint64_t first_mask_;  // the pixels of the first word that lie in the stretch
};

// span_reaches: 1 when pixels from to end - 1 of line hold at least n ink pixels, else 0 (also for
// an empty stretch or n <= 0).  Reads whole words from byte from / 8 on; kLinePadding bytes past
// byte (end - 1) / 8 must be readable.
inline int span_reaches(const uint8_t* line, int32_t from, int32_t end, int32_t n) {
    return StretchProbe(from, end, n).reaches(line) ? 1 : 0;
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
