// ink_rows.cpp - ink questions on a 1-bit page: per-row word summaries built on first use.
#include "regions/ink_rows.h"

#include <algorithm>

namespace blockseg::host {

namespace {

constexpr int32_t kBitsPerWord = 32;  // pixels in one word of a Leptonica row
constexpr int32_t kSampledRows = 64;  // rows of a tall band looked at when counting a column's ink

// word_mask: the bits of a Leptonica word (pixel 0 in the most significant bit) for pixels
// first..last of the word, 0 <= first <= last <= 31.
uint32_t word_mask(int32_t first, int32_t last) {
    const uint32_t from_first = 0xffffffffu >> first;
    const uint32_t to_last = last == 31 ? 0xffffffffu : ~(0xffffffffu >> (last + 1));
    return from_first & to_last;
}

// bits_set: true when any of bits first..last (inclusive) of the summary row is set.
bool bits_set(const uint64_t* row, int32_t first, int32_t last) {
    if (first > last) return false;
    const int32_t wf = first >> 6;
    const int32_t wl = last >> 6;
    const uint64_t head = ~uint64_t{0} << (first & 63);
    const uint64_t tail = (last & 63) == 63 ? ~uint64_t{0} : (uint64_t{1} << ((last & 63) + 1)) - 1;
    if (wf == wl) return (row[wf] & head & tail) != 0;
    if (row[wf] & head) return true;
    for (int32_t w = wf + 1; w < wl; ++w)
        if (row[w]) return true;
    return (row[wl] & tail) != 0;
}

}  // namespace

InkRows::InkRows(PIX* ink, int32_t mark_rows) : mark_rows_(std::max(mark_rows, 1)) {
    if (!ink || pixGetDepth(ink) != 1) return;
    data_ = pixGetData(ink);
    width_ = pixGetWidth(ink);
    height_ = pixGetHeight(ink);
    wpl_ = pixGetWpl(ink);
    summary_words_ = (wpl_ + 63) / 64;
    summary_.assign(size_t(summary_words_) * size_t(height_), 0);
    summarised_.assign(size_t(height_), 0);
}

uint32_t InkRows::column_word(int32_t y0, int32_t y1, int32_t word, int32_t mark) const {
    mark = std::max(mark, 1);
    if (mark == 1 || y1 - y0 + 1 < mark) {
        uint32_t any = 0;
        for (int32_t y = y0; y <= y1 && any != 0xffffffffu; ++y) any |= data_[size_t(y) * size_t(wpl_) + size_t(word)];
        return mark == 1 ? any : 0;
    }
    // A tall band is sampled every `step` rows, its mark scaled down to match.
    const int32_t step = std::max(1, (y1 - y0 + 1) / kSampledRows);
    const int32_t need = std::max(1, mark / step);
    int32_t counts[kBitsPerWord] = {};
    uint32_t result = 0;
    for (int32_t y = y0; y <= y1; y += step) {
        uint32_t w = data_[size_t(y) * size_t(wpl_) + size_t(word)] & ~result;
        while (w) {
            const int32_t bit = __builtin_clz(w);
            w &= ~(0x80000000u >> bit);
            if (++counts[bit] >= need) result |= 0x80000000u >> bit;
        }
        if (result == 0xffffffffu) break;
    }
    return result;
}

const uint64_t* InkRows::summary(int32_t y) const {
    uint64_t* row = summary_.data() + size_t(y) * size_t(summary_words_);
    if (!summarised_[size_t(y)]) {
        const uint32_t* line = data_ + size_t(y) * size_t(wpl_);
        for (int32_t w = 0; w < wpl_; ++w)
            if (line[w]) row[w >> 6] |= uint64_t{1} << (w & 63);
        summarised_[size_t(y)] = 1;
    }
    return row;
}

bool InkRows::any(int32_t y, int32_t left, int32_t right) const {
    if (y < 0 || y >= height_) return false;
    left = std::max(left, 0);
    right = std::min(right, width_ - 1);
    if (left > right) return false;
    const uint32_t* line = data_ + size_t(y) * size_t(wpl_);
    const int32_t wl = left / kBitsPerWord;
    const int32_t wr = right / kBitsPerWord;
    if (wl == wr) return (line[wl] & word_mask(left % kBitsPerWord, right % kBitsPerWord)) != 0;
    if (line[wl] & word_mask(left % kBitsPerWord, 31)) return true;
    if (line[wr] & word_mask(0, right % kBitsPerWord)) return true;
    return bits_set(summary(y), wl + 1, wr - 1);
}

bool InkRows::row_holds_ink(int32_t y, int32_t left, int32_t right) const {
    if (!any(y, left, right)) return false;
    if (mark_rows_ == 1) return true;
    left = std::max(left, 0);
    right = std::min(right, width_ - 1);
    const uint32_t* line = data_ + size_t(y) * size_t(wpl_);
    int32_t count = 0;
    for (int32_t w = left / kBitsPerWord; w <= right / kBitsPerWord; ++w) {
        uint32_t word = line[w];
        if (w == left / kBitsPerWord) word &= 0xffffffffu >> (left % kBitsPerWord);
        if (w == right / kBitsPerWord && right % kBitsPerWord != 31) word &= ~(0xffffffffu >> (right % kBitsPerWord + 1));
        // Count set bits only up to the mark: a few steps, no full population count.
        for (; word != 0 && count < mark_rows_; ++count) word &= word - 1;
        if (count >= mark_rows_) return true;
    }
    return false;
}

int64_t InkRows::count(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    left = std::max(left, 0);
    right = std::min(right, width_ - 1);
    top = std::max(top, 0);
    bottom = std::min(bottom, height_ - 1);
    int64_t total = 0;
    if (left > right) return 0;
    for (int32_t y = top; y <= bottom; ++y) {
        const uint32_t* line = data_ + size_t(y) * size_t(wpl_);
        for (int32_t w = left / kBitsPerWord; w <= right / kBitsPerWord; ++w) {
            uint32_t word = line[w];
            if (w == left / kBitsPerWord) word &= 0xffffffffu >> (left % kBitsPerWord);
            if (w == right / kBitsPerWord && right % kBitsPerWord != 31) word &= ~(0xffffffffu >> (right % kBitsPerWord + 1));
            total += __builtin_popcount(word);
        }
    }
    return total;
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
    std::vector<uint32_t> band(size_t(wr - wl + 1), 0);
    for (int32_t w = wl; w <= wr; ++w) band[size_t(w - wl)] = column_word(y0, y1, w);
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
    int32_t word_index = -1;
    uint32_t word = 0;
    int32_t last_ink = -1;
    for (int32_t x = first; x <= last; ++x) {
        if (x / kBitsPerWord != word_index) {
            word_index = x / kBitsPerWord;
            word = column_word(y0, y1, word_index, mark);
        }
        if (!(word & (0x80000000u >> (x % kBitsPerWord)))) continue;
        if (last_ink >= 0 && x - last_ink - 1 > best) {
            best = x - last_ink - 1;
            *start = last_ink + 1;
        }
        last_ink = x;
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
    int32_t found_first = -1;
    int32_t found_last = -1;
    for (int32_t w = x0 / kBitsPerWord; w <= x1 / kBitsPerWord; ++w) {
        uint32_t word = column_word(y0, y1, w);
        if (w == x0 / kBitsPerWord) word &= 0xffffffffu >> (x0 % kBitsPerWord);
        if (w == x1 / kBitsPerWord && x1 % kBitsPerWord != 31) word &= ~(0xffffffffu >> (x1 % kBitsPerWord + 1));
        if (!word) continue;
        if (found_first < 0) found_first = w * kBitsPerWord + __builtin_clz(word);
        found_last = w * kBitsPerWord + 31 - __builtin_ctz(word);
    }
    if (found_first < 0) return false;
    *first = found_first;
    *last = found_last;
    return true;
}

int32_t InkRows::reach(int32_t top, int32_t bottom, int32_t from, int32_t step, int32_t limit,
                       int32_t max_blank) const {
    const int32_t y0 = std::max(top, 0);
    const int32_t y1 = std::min(bottom, height_ - 1);
    int32_t last = from - step;
    if (y0 > y1) return last;
    int32_t blank = 0;
    int32_t word_index = -1;
    uint32_t word = 0;
    for (int32_t x = from; step > 0 ? x <= limit : x >= limit; x += step) {
        if (x < 0 || x >= width_) break;
        if (x / kBitsPerWord != word_index) {
            word_index = x / kBitsPerWord;
            word = column_word(y0, y1, word_index);
        }
        if (word & (0x80000000u >> (x % kBitsPerWord))) {
            last = x;
            blank = 0;
        } else if (++blank > max_blank) {
            break;
        }
    }
    return last;
}

}  // namespace blockseg::host
