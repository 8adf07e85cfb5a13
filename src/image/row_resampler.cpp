// row_resampler.cpp - planned horizontal resampling: per working byte, one 64-bit window of the source
// row and eight bit positions in it.
#include "image/row_resampler.h"

#include <algorithm>
#include <cstring>

#include "probes/bit_span.h"
#include "image/resampling_rule.h"
#include "platform/cpu_features.h"
#include "platform/platform.h"

#if BLOCKSEG_X86
#include "image/x86/resample_impl.h"
#endif

namespace blockseg {

namespace {

// Pixels of one 64-bit window.
constexpr int64_t kWindowPixels = 64;

// The source pixel that scale_row's accumulator loop gives to each of the d_pixels working pixels.
void map_source_pixels(int32_t* source_pixel, int64_t s_pixels, int64_t d_pixels) {
    for_each_sample<SampleAxis::kColumns>(
        s_pixels, d_pixels, [source_pixel](int64_t d, int64_t s) { source_pixel[d] = int32_t(s); });
}

// The window of 8 source bytes from offset on, zero beyond the row's last byte.
uint64_t load_window(const uint8_t* row, int32_t row_bytes, int32_t offset) {
    if (offset + 8 <= row_bytes) return load_msb_first(row + offset);
    uint64_t w = 0;
    for (int32_t i = offset; i < row_bytes; ++i) w |= uint64_t{row[i]} << (56 - 8 * (i - offset));
    return w;
}

bool row_is_white(const uint8_t* row, int32_t bytes) {
    int32_t i = 0;
    for (; i + kInkTestBytes <= bytes; i += kInkTestBytes)
        if (any_ink32(row + i)) return false;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, row + i, sizeof w);
        if (w != 0) return false;
    }
    for (; i < bytes; ++i)
        if (row[i] != 0) return false;
    return true;
}

// fill_pair: the recipe of pair j for source pixels px[0..15], its 16 bytes counted from source
// byte base.
void fill_pair(PairRecipes* pairs, int32_t j, const int32_t* px, int32_t base) {
    PairRecipes& r = pairs[j >> 1];
    const int32_t h = 16 * (j & 1);
    const int32_t first = px[0] >> 3;
    r.offset[j & 1] = first - base;
    for (int32_t i = 0; i < 16; ++i) {
        const int32_t pixel = px[8 * (i / 8) + 7 - (i % 8)];
        r.index[h + i] = uint8_t((pixel >> 3) - first);
        r.mask[h + i] = uint8_t(0x80u >> (pixel & 7));
    }
}

// plan_pairs: fills the pair recipes: first those whose 16 bytes lie in the row, then those whose
// bytes lie in the copy of its end.  The source pixels never decrease along the row, so a pair that
// reaches past the row is followed by such pairs only; pairs whose pixels are too far apart for 16
// bytes come at the start or not at all, and the byte recipes take over from the first of them.
void plan_pairs(RowResamplingPlan* plan) {
    const int32_t pairs = plan->dst_bytes / 2;
    const int32_t tail_start = std::max(0, plan->src_bytes - kRowTailBytes);
    int32_t j = 0;
    for (; j < pairs; ++j) {
        const int32_t* px = plan->source_pixel + 16 * j;
        const int32_t first = px[0] >> 3;
        if (first + 16 > plan->src_bytes || (px[15] >> 3) - first >= 16) break;
        fill_pair(plan->pairs, j, px, 0);
    }
    plan->row_pairs = j;
    for (; j < pairs; ++j) {
        const int32_t* px = plan->source_pixel + 16 * j;
        const int32_t first = px[0] >> 3;
        if (first < tail_start || (px[15] >> 3) - first >= 16) break;
        fill_pair(plan->pairs, j, px, tail_start);
    }
    plan->tail_pairs = j - plan->row_pairs;
    plan->tail_start = tail_start;
}

#if BLOCKSEG_X86
// share_records: when the sixteen bytes of the first pair of every record that lies whole in the row
// part or whole in the tail part also hold the pixels of its second pair, gives the second pair the
// first one's offset (its indices counted from there) and returns true; otherwise changes nothing and
// returns false.  A record split between the parts keeps its two offsets.
bool share_records(RowResamplingPlan* plan) {
    const int32_t row_end = plan->row_pairs, tail_end = plan->row_pairs + plan->tail_pairs;
    const auto whole = [&](int32_t r) {
        return 2 * r + 1 < row_end || (2 * r >= row_end && 2 * r + 1 < tail_end);
    };
    for (int32_t r = 0; 2 * r + 1 < tail_end; ++r) {
        if (!whole(r)) continue;
        const PairRecipes& p = plan->pairs[r];
        int32_t reach = 0;
        for (int32_t i = 16; i < 32; ++i) reach = std::max(reach, int32_t{p.index[i]});
        if (p.offset[1] - p.offset[0] + reach >= 16) return false;
    }
    for (int32_t r = 0; 2 * r + 1 < tail_end; ++r) {
        if (!whole(r)) continue;
        PairRecipes& p = plan->pairs[r];
        const int32_t shift = p.offset[1] - p.offset[0];
        for (int32_t i = 16; i < 32; ++i) p.index[i] = uint8_t(p.index[i] + shift);
        p.offset[1] = p.offset[0];
    }
    return true;
}
#endif

// window_mask: the mask of pixels px[0..count - 1] in the 64-bit window from byte offset, or 0 when
// one lies beyond it.
uint64_t window_mask(const int32_t* px, int32_t count, int32_t offset) {
    uint64_t mask = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t bit = px[k] - 8 * offset;
        if (bit < 0 || bit >= kWindowPixels) return 0;
        mask |= uint64_t{1} << (63 - bit);
    }
    return mask;
}

// plan_bits: fills the bit recipes of every working byte: its eight pixels in one window, else four
// and four in two.  Returns false when a byte takes a source pixel twice (bit-field extraction
// takes each bit once) or its halves are too far apart.
bool plan_bits(RowResamplingPlan* plan) {
    for (int32_t j = 0; j < plan->dst_bytes; ++j) {
        const int32_t* px = plan->source_pixel + 8 * j;
        for (int32_t k = 1; k < 8; ++k)
            if (px[k] == px[k - 1]) return false;
        BitRecipe& r = plan->bits[j];
        r.offset[0] = px[0] >> 3;
        r.mask[0] = window_mask(px, 8, r.offset[0]);
        r.offset[1] = -1;
        r.mask[1] = 0;
        if (r.mask[0] != 0) continue;
        r.mask[0] = window_mask(px, 4, r.offset[0]);
        r.offset[1] = px[4] >> 3;
        r.mask[1] = window_mask(px + 4, 4, r.offset[1]);
        if (r.mask[0] == 0 || r.mask[1] == 0) return false;
    }
    return true;
}

}  // namespace

int plan_row_resampling(RowResamplingPlan* plan, int32_t src_bytes, int32_t dst_bytes) {
    const size_t pixels = size_t(dst_bytes) * 8;
    const size_t map_bytes = sizeof(int32_t) * pixels;
    const size_t recipe_bytes = sizeof(ByteRecipe) * size_t(dst_bytes);
    PairResampler pair_resampler = nullptr;
#if BLOCKSEG_X86
    pair_resampler = arch_select_pair_resampler(cpu_features());
#endif
    const bool shuffles = pair_resampler != nullptr;
    ByteExtractor extractor = nullptr;
#if BLOCKSEG_X86
    extractor = arch_select_byte_extractor(cpu_features());
#endif
    const size_t bit_bytes = extractor != nullptr ? sizeof(BitRecipe) * size_t(dst_bytes) : 0;
    const size_t pair_bytes =
        shuffles ? sizeof(PairRecipes) * size_t((dst_bytes / 2 + 1) / 2) + kPairRecipeAlignment : 0;
    void* storage = heap_alloc(map_bytes + recipe_bytes + pair_bytes + bit_bytes);
    if (storage == nullptr) return 0;
    // The pair recipes first, aligned so that none of their vectors straddles two cache lines.
    auto* base = static_cast<uint8_t*>(storage);
    static_assert(sizeof(PairRecipes) % kPairRecipeAlignment == 0);
    plan->storage = storage;
    plan->src_bytes = src_bytes;
    plan->dst_bytes = dst_bytes;
    plan->pairs = nullptr;
    if (shuffles) {
        const size_t skip = (kPairRecipeAlignment - reinterpret_cast<uintptr_t>(base) % kPairRecipeAlignment) %
                            kPairRecipeAlignment;
        plan->pairs = reinterpret_cast<PairRecipes*>(base + skip);
    }
    // The bit recipes behind them, their 64-bit masks aligned as the pairs' area leaves them (to 16
    // bytes), then the pixel map and the byte recipes.
    plan->bits = extractor != nullptr ? reinterpret_cast<BitRecipe*>(base + pair_bytes) : nullptr;
    plan->extract_bytes = extractor;
    plan->source_pixel = reinterpret_cast<int32_t*>(base + pair_bytes + bit_bytes);
    plan->recipes = reinterpret_cast<ByteRecipe*>(base + pair_bytes + bit_bytes + map_bytes);
    plan->resample_pairs = pair_resampler;
    plan->row_pairs = 0;
    plan->tail_pairs = 0;
    plan->tail_start = 0;
    map_source_pixels(plan->source_pixel, int64_t{src_bytes} * 8, int64_t{dst_bytes} * 8);
    for (int32_t j = 0; j < dst_bytes; ++j) {
        const int32_t* px = plan->source_pixel + 8 * j;
        ByteRecipe& r = plan->recipes[j];
        r.offset = px[0] >> 3;  // the source pixels never decrease along the row
        if (px[7] - 8 * int64_t{r.offset} >= kWindowPixels) {
            r.offset = -1;
            continue;
        }
        for (int32_t k = 0; k < 8; ++k) r.shift[k] = uint8_t(63 - (px[k] - 8 * r.offset));
    }
    if (plan->bits != nullptr && !plan_bits(plan)) {
        plan->bits = nullptr;
        plan->extract_bytes = nullptr;
    }
    if (plan->pairs != nullptr) {
        plan_pairs(plan);
#if BLOCKSEG_X86
        // At ratios up to about 3 to 1 the 32 pixels of a record lie within 16 source bytes.
        if (share_records(plan)) plan->resample_pairs = arch_shared_pair_resampler(plan->resample_pairs);
#endif
    }
    return 1;
}

void resample_row(const RowResamplingPlan& plan, const uint8_t* src_row, uint8_t* dst_row) {
    if (row_is_white(src_row, plan.src_bytes)) {
        std::memset(dst_row, 0, size_t(plan.dst_bytes));
        return;
    }
    int32_t j = 0;
    if (plan.resample_pairs != nullptr) {
        plan.resample_pairs(plan.pairs, 0, plan.row_pairs, src_row, dst_row);
        if (plan.tail_pairs > 0) {
            uint8_t tail[kRowTailCopyBytes] = {};
            const int32_t n = plan.src_bytes - plan.tail_start;
            if (n == kRowTailBytes)
                std::memcpy(tail, src_row + plan.tail_start, size_t(kRowTailBytes));
            else
                std::memcpy(tail, src_row + plan.tail_start, size_t(n));
            plan.resample_pairs(plan.pairs, plan.row_pairs, plan.tail_pairs, tail, dst_row);
        }
        j = 2 * (plan.row_pairs + plan.tail_pairs);
    }
    if (plan.extract_bytes != nullptr) {
        plan.extract_bytes(plan.bits, j, plan.dst_bytes, src_row, plan.src_bytes, dst_row);
        return;
    }
    for (; j < plan.dst_bytes; ++j) {
        const ByteRecipe& r = plan.recipes[j];
        uint32_t byte = 0;
        if (r.offset >= 0) {
            const uint64_t w = load_window(src_row, plan.src_bytes, r.offset);
            if (w != 0)
                for (int32_t k = 0; k < 8; ++k) byte = (byte << 1) | uint32_t((w >> r.shift[k]) & 1u);
        } else {
            const int32_t* px = plan.source_pixel + 8 * j;
            for (int32_t k = 0; k < 8; ++k)
                byte = (byte << 1) | ((src_row[px[k] >> 3] >> (7 - (px[k] & 7))) & 1u);
        }
        dst_row[j] = uint8_t(byte);
    }
}

void free_row_resampling(RowResamplingPlan* plan) {
    heap_free(plan->storage);
    plan->storage = nullptr;
    plan->source_pixel = nullptr;
    plan->recipes = nullptr;
    plan->bits = nullptr;
    plan->extract_bytes = nullptr;
    plan->pairs = nullptr;
    plan->resample_pairs = nullptr;
}

}  // namespace blockseg
