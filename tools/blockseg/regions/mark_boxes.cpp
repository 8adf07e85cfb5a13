// mark_boxes.cpp - 8-connected marks of a 1-bpp image labelled over its runs of ink.
#include "regions/mark_boxes.h"

#include <algorithm>
#include <cstdint>

namespace blockseg::host {

namespace {

constexpr int32_t kWordBits = 32;  // pixels in one word of a 1-bpp row (the leftmost pixel is the top bit)

struct Run {
    int32_t left = 0;   // first pixel of the run
    int32_t right = 0;  // last pixel of the run
    int32_t row = 0;
};

// next_pixel: the first pixel at or after `x` in `row` (width `w` pixels) that is ink when `ink`,
// blank otherwise; `w` when there is none before the row's end.
int32_t next_pixel(const l_uint32* row, int32_t x, int32_t w, bool ink) {
    if (x >= w) return w;
    const l_uint32 flip = ink ? 0u : ~0u;
    int32_t word = x / kWordBits;
    l_uint32 bits = (row[word] ^ flip) & (~0u >> (x % kWordBits));
    const int32_t words = (w + kWordBits - 1) / kWordBits;
    while (bits == 0) {
        if (++word >= words) return w;
        bits = row[word] ^ flip;
    }
    return std::min(w, word * kWordBits + __builtin_clz(bits));
}

// root_of: the root of run `i` in `parent`, halving the path on the way.
int32_t root_of(std::vector<int32_t>& parent, int32_t i) {
    while (parent[size_t(i)] != i) {
        parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
        i = parent[size_t(i)];
    }
    return i;
}

}  // namespace

std::vector<Rect> mark_boxes(PIX* pix) {
    std::vector<Rect> out;
    if (pix == nullptr || pixGetDepth(pix) != 1) return out;
    const int32_t w = pixGetWidth(pix);
    const int32_t h = pixGetHeight(pix);
    const int32_t wpl = pixGetWpl(pix);
    const l_uint32* data = pixGetData(pix);
    std::vector<Run> runs;
    std::vector<int32_t> parent;
    // Runs of each row; a run joins every run of the row above that touches it, diagonals included.
    // The smaller index stays the root, so a mark's root is its first run in raster order.
    size_t above = 0;  // first run of the row above
    for (int32_t y = 0; y < h; ++y) {
        const l_uint32* row = data + size_t(y) * size_t(wpl);
        const size_t first = runs.size();
        for (int32_t x = next_pixel(row, 0, w, true); x < w;) {
            const int32_t end = next_pixel(row, x, w, false);
            runs.push_back(Run{x, end - 1, y});
            parent.push_back(int32_t(runs.size() - 1));
            x = next_pixel(row, end, w, true);
        }
        size_t k = above;
        for (size_t c = first; c < runs.size(); ++c) {
            while (k < first && runs[k].right < runs[c].left - 1) ++k;
            for (size_t p = k; p < first && runs[p].left <= runs[c].right + 1; ++p) {
                const int32_t a = root_of(parent, int32_t(p));
                const int32_t b = root_of(parent, int32_t(c));
                if (a < b) parent[size_t(b)] = a;
                else if (b < a) parent[size_t(a)] = b;
            }
        }
        above = first;
    }
    // Roots come in raster order of their marks' first pixels; every other run follows its root.
    std::vector<int32_t> mark(runs.size(), 0);
    for (size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        const int32_t root = root_of(parent, int32_t(i));
        if (size_t(root) == i) {
            mark[i] = int32_t(out.size());
            out.push_back(Rect{r.left, r.row, r.right, r.row});
            continue;
        }
        Rect& box = out[size_t(mark[size_t(root)])];
        box.left = std::min(box.left, r.left);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.row);
    }
    return out;
}

}  // namespace blockseg::host
