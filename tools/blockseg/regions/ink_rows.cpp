// ink_rows.cpp - ink questions on a 1-bit page, answered from the words of the columns asked about;
// the rows' counts kept by span of columns.
#include "regions/ink_rows.h"

#include <algorithm>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#define BLOCKSEG_INK_AVX2 1  // a copy of the band's loops for processors with AVX2, chosen at run time
#endif

namespace blockseg::host {

namespace {

constexpr int32_t kSampledRows = 64;  // rows of a tall band looked at when counting a column's ink
constexpr int32_t kCountPlanes = 8;   // binary digits of a column's count: a band samples < 2 * kSampledRows rows
constexpr int32_t kLocalWords = 4;    // bands up to this many words wide count their columns on the stack
constexpr int32_t kNarrowLevels = 6;  // in a narrow band, a mark of up to this many sampled rows is found
                                      // level by level in registers
constexpr int32_t kThresholdRows = 8; // in a wide band, a mark of up to this many sampled rows is found
                                      // level by level

// popcount64: the set bits of v, without a library call where the processor lacks the
// instruction.
inline int32_t popcount64(uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    return int32_t((((v + (v >> 4)) & 0x0f0f0f0f0f0f0f0full) * 0x0101010101010101ull) >> 56);
}

// first_mask, last_mask: the columns of a row's word from column `left` on (up to column `right`),
// the leftmost pixel in the top bit.
inline uint32_t first_mask(int32_t left) { return 0xffffffffu >> (left % 32); }
inline uint32_t last_mask(int32_t right) { return 0xffffffffu << (31 - right % 32); }

// Span: the words of a row's columns left..right (on the page, left <= right), worked out once for
// every row of a band.
struct Span {
    int32_t wl, wr;        // first and last word
    uint32_t first, last;  // the columns within left..right of the first and last word
    Span(int32_t left, int32_t right)
        : wl(left / 32), wr(right / 32), first(first_mask(left)), last(last_mask(right)) {}
};

// span_bits: the set bits of `line` in the columns of `s`; the words between the edge ones read two
// at a time into two sums, so that the additions do not wait on one another.
template <bool kPopcnt>
[[gnu::always_inline]] inline int32_t span_bits(const uint32_t* line, const Span& s) {
    auto bits32 = [](uint32_t v) { return kPopcnt ? __builtin_popcount(v) : popcount64(v); };
    auto bits64 = [](uint64_t v) { return kPopcnt ? __builtin_popcountll(v) : popcount64(v); };
    if (s.wl == s.wr) return bits32(line[s.wl] & s.first & s.last);
    int32_t a = bits32(line[s.wl] & s.first);
    int32_t b = bits32(line[s.wr] & s.last);
    int32_t w = s.wl + 1;
    for (; w + 3 < s.wr; w += 4) {
        uint64_t p, q;
        std::memcpy(&p, line + w, sizeof p);
        std::memcpy(&q, line + w + 2, sizeof q);
        a += bits64(p);
        b += bits64(q);
    }
    if (w + 1 < s.wr) {
        uint64_t p;
        std::memcpy(&p, line + w, sizeof p);
        a += bits64(p);
        w += 2;
    }
    if (w < s.wr) b += bits32(line[w]);
    return a + b;
}

// span_rows: out[k] = span_bits() of rows k = 0..rows-1 from `line` on, `wpl` words apart.
template <bool kPopcnt>
[[gnu::always_inline]] inline void span_rows(const uint32_t* line, int32_t wpl, int32_t rows, const Span& span,
                                             int32_t* out) {
    const Span s = span;  // held in registers: the counts written cannot change it
    for (int32_t k = 0; k < rows; ++k, line += wpl) out[k] = span_bits<kPopcnt>(line, s);
}

// span_sum: the sum of span_bits() over the same rows.
template <bool kPopcnt>
[[gnu::always_inline]] inline int64_t span_sum(const uint32_t* line, int32_t wpl, int32_t rows, const Span& s) {
    int64_t total = 0;
    for (int32_t k = 0; k < rows; ++k, line += wpl) total += span_bits<kPopcnt>(line, s);
    return total;
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
// The same, built for processors with a population count instruction, chosen once at run time.
__attribute__((target("popcnt"))) int32_t span_bits_popcnt(const uint32_t* line, const Span& s) {
    return span_bits<true>(line, s);
}
__attribute__((target("popcnt"))) void span_rows_popcnt(const uint32_t* line, int32_t wpl, int32_t rows,
                                                        const Span& s, int32_t* out) {
    span_rows<true>(line, wpl, rows, s, out);
}
__attribute__((target("popcnt"))) int64_t span_sum_popcnt(const uint32_t* line, int32_t wpl, int32_t rows,
                                                          const Span& s) {
    return span_sum<true>(line, wpl, rows, s);
}

// or_rows: out[w] |= the words w = 0..n-1 of each of `rows` rows from `line` on, `wpl` words apart.
[[gnu::always_inline]] inline void or_rows(const uint32_t* __restrict line, int32_t wpl, int32_t rows, size_t n,
                                           uint32_t* __restrict out) {
    for (int32_t k = 0; k < rows; ++k, line += wpl)
        for (size_t w = 0; w < n; ++w) out[w] |= line[w];
}

#if defined(BLOCKSEG_INK_AVX2)
// The same, eight words at a time where the processor can.
__attribute__((target("avx2"))) void or_rows_avx2(const uint32_t* line, int32_t wpl, int32_t rows, size_t n,
                                                  uint32_t* out) {
    or_rows(line, wpl, rows, n, out);
}
#endif

// or_band: or_rows(), on the widest vectors the processor has.
void or_band(const uint32_t* line, int32_t wpl, int32_t rows, size_t n, uint32_t* out) {
#if defined(BLOCKSEG_INK_AVX2)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        or_rows_avx2(line, wpl, rows, n, out);
        return;
    }
#endif
    or_rows(line, wpl, rows, n, out);
}

// levels_of: the columns of `line`'s word inked in at least kNeed of the rows 0, step, 2 step, ...
// below rows (`wpl` words apart): at[k] holds the columns inked in more than k of the rows so far,
// and a row moves each column up one level where it holds ink.
template <int32_t kNeed>
uint32_t levels_of(const uint32_t* line, int32_t wpl, int32_t rows, int32_t step) {
    uint32_t at[kNeed] = {};
    const size_t stride = size_t(step) * size_t(wpl);
    for (int32_t k = 0; k < rows; k += step, line += stride) {
        const uint32_t v = *line;
        for (int32_t level = kNeed - 1; level >= 1; --level) at[level] |= at[level - 1] & v;
        at[0] |= v;
    }
    return at[kNeed - 1];
}

// word_levels: levels_of() for a `need` of 1 to kNarrowLevels.
uint32_t word_levels(const uint32_t* line, int32_t wpl, int32_t rows, int32_t step, int32_t need) {
    switch (need) {
        case 1: return levels_of<1>(line, wpl, rows, step);
        case 2: return levels_of<2>(line, wpl, rows, step);
        case 3: return levels_of<3>(line, wpl, rows, step);
        case 4: return levels_of<4>(line, wpl, rows, step);
        case 5: return levels_of<5>(line, wpl, rows, step);
        default: return levels_of<6>(line, wpl, rows, step);
    }
}

// Words4: four neighbouring words of a row, worked on together.
typedef uint32_t Words4 __attribute__((vector_size(4 * sizeof(uint32_t))));

// levels_of4: levels_of() for the four words from `line` on at once, one reading of each row;
// written to out[0..3].
template <int32_t kNeed>
void levels_of4(const uint32_t* line, int32_t wpl, int32_t rows, int32_t step, uint32_t* out) {
    Words4 at[kNeed] = {};
    const size_t stride = size_t(step) * size_t(wpl);
    for (int32_t k = 0; k < rows; k += step, line += stride) {
        Words4 v;
        std::memcpy(&v, line, sizeof v);
        for (int32_t level = kNeed - 1; level >= 1; --level) at[level] |= at[level - 1] & v;
        at[0] |= v;
    }
    std::memcpy(out, &at[kNeed - 1], sizeof(Words4));
}

// words_levels4: levels_of4() for a `need` of 1 to kNarrowLevels.
void words_levels4(const uint32_t* line, int32_t wpl, int32_t rows, int32_t step, int32_t need, uint32_t* out) {
    switch (need) {
        case 1: return levels_of4<1>(line, wpl, rows, step, out);
        case 2: return levels_of4<2>(line, wpl, rows, step, out);
        case 3: return levels_of4<3>(line, wpl, rows, step, out);
        case 4: return levels_of4<4>(line, wpl, rows, step, out);
        case 5: return levels_of4<5>(line, wpl, rows, step, out);
        default: return levels_of4<6>(line, wpl, rows, step, out);
    }
}

bool has_popcnt() {
    static const bool popcnt = __builtin_cpu_supports("popcnt");
    return popcnt;
}

int32_t count_span(const uint32_t* line, const Span& s) {
    return has_popcnt() ? span_bits_popcnt(line, s) : span_bits<false>(line, s);
}
void count_span_rows(const uint32_t* line, int32_t wpl, int32_t rows, const Span& s, int32_t* out) {
    if (has_popcnt()) {
        span_rows_popcnt(line, wpl, rows, s, out);
    } else {
        span_rows<false>(line, wpl, rows, s, out);
    }
}
int64_t sum_span_rows(const uint32_t* line, int32_t wpl, int32_t rows, const Span& s) {
    return has_popcnt() ? span_sum_popcnt(line, wpl, rows, s) : span_sum<false>(line, wpl, rows, s);
}
#else
int32_t count_span(const uint32_t* line, const Span& s) { return span_bits<false>(line, s); }
void count_span_rows(const uint32_t* line, int32_t wpl, int32_t rows, const Span& s, int32_t* out) {
    span_rows<false>(line, wpl, rows, s, out);
}
int64_t sum_span_rows(const uint32_t* line, int32_t wpl, int32_t rows, const Span& s) {
    return span_sum<false>(line, wpl, rows, s);
}
#endif

}  // namespace

namespace {

// The kept answers of rows_pixels() of the last view a thread dropped, taken by its next one: pages
// of one size follow one another, and a fresh buffer costs a page fault every 4 kilobytes.
thread_local std::vector<int32_t> spare_pool;

}  // namespace

InkRows::InkRows(PIX* ink, int32_t mark_rows) : mark_rows_(std::max(mark_rows, 1)) {
    if (!ink || pixGetDepth(ink) != 1) return;
    data_ = pixGetData(ink);
    width_ = pixGetWidth(ink);
    height_ = pixGetHeight(ink);
    wpl_ = pixGetWpl(ink);
    pool_.swap(spare_pool);
    pool_.clear();
}

InkRows::~InkRows() {
    if (pool_.capacity() > spare_pool.capacity()) pool_.swap(spare_pool);
}

int32_t InkRows::row_count(int32_t y, int32_t left, int32_t right) const {
    return count_span(data_ + size_t(y) * size_t(wpl_), Span(left, right));
}

bool InkRows::row_inked(int32_t y, int32_t left, int32_t right) const {
    const uint32_t* line = data_ + size_t(y) * size_t(wpl_);
    const Span s(left, right);
    if (s.wl == s.wr) return (line[s.wl] & s.first & s.last) != 0;
    if ((line[s.wl] & s.first) != 0 || (line[s.wr] & s.last) != 0) return true;
    for (int32_t w = s.wl + 1; w < s.wr; ++w)
        if (line[w] != 0) return true;
    return false;
}

uint32_t InkRows::column_word(int32_t y0, int32_t y1, int32_t word, int32_t mark) const {
    uint32_t out = 0;
    band_words(y0, y1, word, word, mark, &out);
    return out;
}

void InkRows::band_words(int32_t y0, int32_t y1, int32_t wl, int32_t wr, int32_t mark, uint32_t* out) const {
    const size_t n = size_t(wr - wl + 1);
    std::fill(out, out + n, 0u);
    mark = std::max(mark, 1);
    if (mark == 1) {
        or_band(data_ + size_t(y0) * size_t(wpl_) + size_t(wl), wpl_, y1 - y0 + 1, n, out);
        return;
    }
    if (y1 - y0 + 1 < mark) return;
    // A tall band is sampled every `step` rows, its mark scaled down to match and rounded up, so
    // that a speck a few rows tall, which one sampled row at most meets, leaves a column blank.
    const int32_t step = std::max(1, (y1 - y0 + 1) / kSampledRows);
    const int32_t need = std::max(1, (mark + step - 1) / step);
    if (need >= (1 << kCountPlanes)) return;  // more than the sampled rows can reach
    if (need <= kNarrowLevels) {
        // A low mark: the levels, as below, in registers, four words at a time down the band's
        // rows (the words left over one at a time).
        const uint32_t* line = data_ + size_t(y0) * size_t(wpl_) + size_t(wl);
        size_t w = 0;
        for (; w + 4 <= n; w += 4) words_levels4(line + w, wpl_, y1 - y0 + 1, step, need, out + w);
        for (; w < n; ++w) out[w] = word_levels(line + w, wpl_, y1 - y0 + 1, step, need);
        return;
    }
    if (need <= kThresholdRows && n > size_t(kLocalWords)) {
        // A wide band, a higher mark: at[k], the columns inked in more than k of the sampled rows
        // so far; a row moves each column up one level where it holds ink, a row of words at a
        // time (the levels in a buffer the thread keeps).
        thread_local std::vector<uint32_t> levels;
        levels.assign(n * size_t(need), 0u);
        uint32_t* const at = levels.data();
        for (int32_t y = y0; y <= y1; y += step) {
            const uint32_t* line = data_ + size_t(y) * size_t(wpl_) + size_t(wl);
            for (int32_t k = need - 1; k >= 1; --k) {
                uint32_t* up = at + size_t(k) * n;
                const uint32_t* down = at + size_t(k - 1) * n;
                for (size_t w = 0; w < n; ++w) up[w] |= down[w] & line[w];
            }
            for (size_t w = 0; w < n; ++w) at[w] |= line[w];
        }
        std::copy(at + size_t(need - 1) * n, at + size_t(need) * n, out);
        return;
    }
    // A narrow band (a column's word, as reach() asks) or a higher mark: each column's count of
    // inked sampled rows, one bit plane per binary digit; a band of a few words counts on the stack.
    uint32_t local[kLocalWords * kCountPlanes] = {};
    std::vector<uint32_t> heap;
    if (n > size_t(kLocalWords)) heap.assign(n * kCountPlanes, 0u);
    uint32_t* const planes_data = n > size_t(kLocalWords) ? heap.data() : local;
    for (int32_t y = y0; y <= y1; y += step) {
        const uint32_t* line = data_ + size_t(y) * size_t(wpl_) + size_t(wl);
        for (size_t w = 0; w < n; ++w) {
            uint32_t carry = line[w];
            uint32_t* plane = planes_data + w * kCountPlanes;
            for (int32_t p = 0; carry != 0 && p < kCountPlanes; ++p) {
                const uint32_t next = plane[p] & carry;
                plane[p] ^= carry;
                carry = next;
            }
        }
    }
    // out: the columns whose count is at least `need`, compared digit by digit from the top.
    for (size_t w = 0; w < n; ++w) {
        const uint32_t* plane = planes_data + w * kCountPlanes;
        uint32_t above = 0;
        uint32_t equal = 0xffffffffu;
        for (int32_t p = kCountPlanes - 1; p >= 0; --p) {
            if ((need >> p) & 1) {
                equal &= plane[p];
            } else {
                above |= equal & plane[p];
                equal &= ~plane[p];
            }
        }
        out[w] = above | equal;
    }
}

void InkRows::rows_pixels(int32_t top, int32_t bottom, int32_t left, int32_t right, int32_t* out) const {
    if (bottom < top) return;
    const int32_t y0 = std::max(top, 0);
    const int32_t y1 = std::min(bottom, height_ - 1);
    const int32_t x0 = std::max(left, 0);
    const int32_t x1 = std::min(right, width_ - 1);
    if (y0 > y1 || x0 > x1) {
        // Rows off the page, or a range of no columns on it, hold no ink.
        std::fill(out, out + (int64_t{bottom} - top + 1), 0);
        return;
    }
    std::fill(out, out + (y0 - top), 0);
    std::fill(out + (y1 - top + 1), out + (int64_t{bottom} - top + 1), 0);
    const int32_t rows = y1 - y0 + 1;
    const Span span(x0, x1);
    SpanRows& s = span_rows(x0, x1);
    if (!s.used) {
        // Columns not asked about before: every row counted, straight into the pool.
        s = SpanRows{x0, x1, y0, rows, y0, y1, pool_.size(), true};
        ++used_;
        pool_.resize(pool_.size() + size_t(rows));
        int32_t* const kept = pool_.data() + s.at;
        count_span_rows(data_ + size_t(y0) * size_t(wpl_), wpl_, rows, span, kept);
        std::copy(kept, kept + rows, out + (y0 - top));
        return;
    }
    if (y0 < s.first || y1 >= s.first + s.rows) cover(&s, y0, y1);
    int32_t* const kept = pool_.data() + s.at + size_t(y0 - s.first);
    if (y0 >= s.known_first && y1 <= s.known_last) {
        std::copy(kept, kept + rows, out + (y0 - top));
        return;
    }
    // The run of counted rows grows by these when they touch it (or takes their place when longer).
    if (y0 <= s.known_last + 1 && y1 >= s.known_first - 1) {
        s.known_first = std::min(s.known_first, y0);
        s.known_last = std::max(s.known_last, y1);
    } else if (y1 - y0 > s.known_last - s.known_first) {
        s.known_first = y0;
        s.known_last = y1;
    }
    // Each run of rows not counted yet, counted in one call.
    for (int32_t k = 0; k < rows;) {
        if (kept[k] >= 0) {
            ++k;
            continue;
        }
        int32_t end = k + 1;
        while (end < rows && kept[end] < 0) ++end;
        count_span_rows(data_ + size_t(y0 + k) * size_t(wpl_), wpl_, end - k, span, kept + k);
        k = end;
    }
    std::copy(kept, kept + rows, out + (y0 - top));
}

void InkRows::cover(SpanRows* s, int32_t y0, int32_t y1) const {
    // The union of the rows, with half as many again for room on each side it grew.
    int32_t first = std::min(y0, s->first);
    int32_t last = std::max(y1, s->first + s->rows - 1);
    const int32_t room = (last - first + 1) / 2;
    if (first < s->first) first = std::max(0, first - room);
    if (last > s->first + s->rows - 1) last = std::min(height_ - 1, last + room);
    const size_t at = pool_.size();
    pool_.resize(at + size_t(last - first + 1), -1);
    std::copy(pool_.begin() + std::ptrdiff_t(s->at), pool_.begin() + std::ptrdiff_t(s->at + size_t(s->rows)),
              pool_.begin() + std::ptrdiff_t(at + size_t(s->first - first)));
    s->first = first;
    s->rows = last - first + 1;
    s->at = at;
}

InkRows::SpanRows& InkRows::span_rows(int32_t left, int32_t right) const {
    constexpr size_t kFirstSlots = 1024;  // spans a page's layer asks about run to a few hundred
    if (2 * (used_ + 1) > table_.size()) {
        std::vector<SpanRows> old;
        old.swap(table_);
        table_.assign(std::max(kFirstSlots, 2 * old.size()), SpanRows{});
        for (const SpanRows& s : old)
            if (s.used) span_rows(s.left, s.right) = s;
    }
    uint64_t h = uint64_t(uint32_t(left)) * 0x9e3779b97f4a7c15ull;
    h = (h ^ uint32_t(right)) * 0xbf58476d1ce4e5b9ull;
    const size_t mask = table_.size() - 1;
    for (size_t i = size_t(h >> 32) & mask;; i = (i + 1) & mask) {
        SpanRows& s = table_[i];
        if (!s.used || (s.left == left && s.right == right)) return s;
    }
}

int64_t InkRows::count(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    left = std::max(left, 0);
    right = std::min(right, width_ - 1);
    top = std::max(top, 0);
    bottom = std::min(bottom, height_ - 1);
    if (left > right || top > bottom) return 0;
    const uint32_t* line = data_ + size_t(top) * size_t(wpl_);
    if (left == right) {
        // A single column (a frame's side as it is looked for): one bit of each row.
        const size_t word = size_t(left / kBitsPerWord);
        const int32_t shift = kBitsPerWord - 1 - left % kBitsPerWord;
        int64_t total = 0;
        for (int32_t y = top; y <= bottom; ++y, line += wpl_) total += (line[word] >> shift) & 1u;
        return total;
    }
    return sum_span_rows(line, wpl_, bottom - top + 1, Span(left, right));
}

int32_t InkRows::longest_blank_columns(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    if (left > right || top > bottom) return 0;
    const int32_t first = std::max(left, 0);
    const int32_t last = std::min(right, width_ - 1);
    const int32_t y0 = std::max(top, 0);
    const int32_t y1 = std::min(bottom, height_ - 1);
    if (first > last || y0 > y1) return right - left + 1;
    // Columns of the band that hold ink, one word of 32 columns at a time.
    const int32_t wl = first / kBitsPerWord;
    const int32_t wr = last / kBitsPerWord;
    thread_local std::vector<uint32_t> band;  // the band's words, in a buffer the thread keeps
    band.resize(size_t(wr - wl + 1));
    band_words(y0, y1, wl, wr, band_mark(y0, y1), band.data());
    int32_t best = first - left;  // columns left of the page
    int32_t run = best;
    for (int32_t x = first; x <= last; ++x) {
        const uint32_t word = band[size_t(x / kBitsPerWord - wl)];
        if (word & (0x80000000u >> (x % kBitsPerWord))) {
            run = 0;
        } else {
            best = std::max(best, ++run);
        }
    }
    run += right - last;  // columns right of the page
    return std::max(best, run);
}

int32_t InkRows::widest_blank_columns(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t mark,
                                      int32_t* start) const {
    const int32_t first = std::max(left, 0);
    const int32_t last = std::min(right, width_ - 1);
    const int32_t y0 = std::max(top, 0);
    const int32_t y1 = std::min(bottom, height_ - 1);
    int32_t best = 0;
    if (first > last || y0 > y1) return 0;
    const int32_t wl = first / kBitsPerWord;
    const int32_t wr = last / kBitsPerWord;
    thread_local std::vector<uint32_t> band;  // the band's words, in a buffer the thread keeps
    band.resize(size_t(wr - wl + 1));
    band_words(y0, y1, wl, wr, mark, band.data());
    int32_t last_ink = -1;   // last inked column before the word looked at
    uint32_t before = 0;     // the previous word's last column, moved to the top bit
    for (int32_t w = wl; w <= wr; ++w) {
        uint32_t word = band[size_t(w - wl)];
        if (w == wl) word &= 0xffffffffu >> (first % kBitsPerWord);
        if (w == wr && last % kBitsPerWord != 31) word &= ~(0xffffffffu >> (last % kBitsPerWord + 1));
        // Only where a run of ink starts can a blank run end.
        uint32_t starts = word & ~((word >> 1) | before);
        while (starts) {
            const int32_t bit = __builtin_clz(starts);
            starts &= ~(0x80000000u >> bit);
            const uint32_t earlier = bit == 0 ? 0 : word & ~(0xffffffffu >> bit);
            const int32_t ink_before = earlier ? w * kBitsPerWord + 31 - __builtin_ctz(earlier) : last_ink;
            const int32_t x = w * kBitsPerWord + bit;
            if (ink_before >= 0 && x - ink_before - 1 > best) {
                best = x - ink_before - 1;
                *start = ink_before + 1;
            }
        }
        if (word) last_ink = w * kBitsPerWord + 31 - __builtin_ctz(word);
        before = word << 31;
    }
    return best;
}

bool InkRows::inked_columns(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t* first,
                            int32_t* last) const {
    const int32_t x0 = std::max(left, 0);
    const int32_t x1 = std::min(right, width_ - 1);
    const int32_t y0 = std::max(top, 0);
    const int32_t y1 = std::min(bottom, height_ - 1);
    if (x0 > x1 || y0 > y1) return false;
    const int32_t wl = x0 / kBitsPerWord;
    const int32_t wr = x1 / kBitsPerWord;
    const int32_t mark = band_mark(y0, y1);
    // word: the inked columns of word w within x0..x1.
    auto word = [&](int32_t w) {
        uint32_t v = column_word(y0, y1, w, mark);
        if (w == wl) v &= 0xffffffffu >> (x0 % kBitsPerWord);
        if (w == wr && x1 % kBitsPerWord != 31) v &= ~(0xffffffffu >> (x1 % kBitsPerWord + 1));
        return v;
    };
    // Each word's columns hold ink or not whatever other words are asked about with it: the band
    // is read from either side only as far as the first word with ink.
    int32_t w = wl;
    uint32_t v = 0;
    while (w <= wr && (v = word(w)) == 0) ++w;
    if (w > wr) return false;
    *first = w * kBitsPerWord + __builtin_clz(v);
    const int32_t found = w;
    w = wr;
    while (w > found && (v = word(w)) == 0) --w;
    if (w == found) v = word(w);
    *last = w * kBitsPerWord + 31 - __builtin_ctz(v);
    return true;
}

int32_t InkRows::reach(int32_t top, int32_t bottom, int32_t from, int32_t step, int32_t limit,
                       int32_t max_blank) const {
    constexpr int32_t kChunkWords = 4;  // the band's words worked out together: one reading of its rows
    const int32_t y0 = std::max(top, 0);
    const int32_t y1 = std::min(bottom, height_ - 1);
    int32_t last = from - step;
    // The columns walked over: from on, up to the limit or the page's edge (a walk that starts off
    // the page ends there).
    const int32_t end = step > 0 ? std::min(limit, width_ - 1) : std::max(limit, 0);
    if (y0 > y1 || from < 0 || from >= width_ || (step > 0 ? from > end : from < end)) return last;
    const int32_t mark = band_mark(y0, y1);
    const int32_t end_word = end / kBitsPerWord;
    uint32_t words[kChunkWords];
    int32_t chunk_first = 0;  // the words in `words`: chunk_first on, chunk_words of them
    int32_t chunk_words = 0;
    int32_t blank = 0;  // blank columns walked since the last inked one
    int32_t x = from;   // the next column to walk
    while (step > 0 ? x <= end : x >= end) {
        const int32_t w = x / kBitsPerWord;
        if (w < chunk_first || w >= chunk_first + chunk_words) {
            // The word and those after it on the way, read together.
            chunk_first = step > 0 ? w : std::max(end_word, w - kChunkWords + 1);
            chunk_words = (step > 0 ? std::min(end_word, w + kChunkWords - 1) : w) - chunk_first + 1;
            band_words(y0, y1, chunk_first, chunk_first + chunk_words - 1, mark, words);
        }
        const uint32_t word = words[w - chunk_first];
        // The word's inked columns on the way, x..stop, taken in turn: the walk ends in the blank
        // before one when it is more than max_blank columns wide.
        if (step > 0) {
            const int32_t stop = std::min(end, w * kBitsPerWord + kBitsPerWord - 1);
            uint32_t v = word & first_mask(x) & last_mask(stop);
            while (v != 0) {
                const int32_t n = w * kBitsPerWord + __builtin_clz(v);
                if (n > x && blank + (n - x) > max_blank) return last;
                last = n;
                blank = 0;
                x = n + 1;
                v &= ~(0x80000000u >> (n % kBitsPerWord));
            }
            if (stop >= x && blank + (stop - x + 1) > max_blank) return last;
            blank += stop - x + 1;
            x = stop + 1;
        } else {
            const int32_t stop = std::max(end, w * kBitsPerWord);
            uint32_t v = word & first_mask(stop) & last_mask(x);
            while (v != 0) {
                const int32_t n = w * kBitsPerWord + kBitsPerWord - 1 - __builtin_ctz(v);
                if (n < x && blank + (x - n) > max_blank) return last;
                last = n;
                blank = 0;
                x = n - 1;
                v &= v - 1;
            }
            if (stop <= x && blank + (x - stop + 1) > max_blank) return last;
            blank += x - stop + 1;
            x = stop - 1;
        }
    }
    return last;
}

int32_t InkRows::first_inked_column(int32_t top, int32_t bottom, int32_t from, int32_t step, int32_t limit) const {
    const int32_t none = limit + step;
    const int32_t y0 = std::max(top, 0);
    const int32_t y1 = std::min(bottom, height_ - 1);
    // The columns walked over that lie on the page, lo..hi.
    const int32_t lo = std::max(step > 0 ? from : limit, 0);
    const int32_t hi = std::min(step > 0 ? limit : from, width_ - 1);
    if (y0 > y1 || lo > hi) return none;
    const int32_t wl = lo / kBitsPerWord;
    const int32_t wr = hi / kBitsPerWord;
    for (int32_t k = 0; k <= wr - wl; ++k) {
        const int32_t w = step > 0 ? wl + k : wr - k;
        uint32_t word = 0;
        band_words(y0, y1, w, w, 1, &word);
        if (w == wl) word &= 0xffffffffu >> (lo % kBitsPerWord);
        if (w == wr) word &= 0xffffffffu << (kBitsPerWord - 1 - hi % kBitsPerWord);
        if (word != 0) return w * kBitsPerWord + (step > 0 ? __builtin_clz(word) : kBitsPerWord - 1 - __builtin_ctz(word));
    }
    return none;
}

}  // namespace blockseg::host
