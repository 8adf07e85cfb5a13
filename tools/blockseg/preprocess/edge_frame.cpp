// edge_frame.cpp - framed sides found in narrow bands, the frame followed by a seed fill.
#include "preprocess/edge_frame.h"

#include <algorithm>

#include "preprocess/dark_pixels.h"
#include "preprocess/inversion.h"

namespace blockseg::host {

namespace {

struct Band {
    int32_t x, y, w, h;
};

// framed: whether the band of a side is dark enough (kFramedSideMinDark of its pixels) to be a frame.
bool framed(PIX* page, const Band& b) {
    const int64_t area = int64_t(b.w) * b.h;
    const double share_area = kFramedSideMinDark * double(b.w) * double(b.h);
    const int64_t needed = least_count(area, kFramedSideMinDark, [&](int64_t dark) { return double(dark) >= share_area; });
    return needed <= area && dark_pixels_reach(page, b.x, b.y, b.w, b.h, needed, kDarkGreyLevel);
}

}  // namespace

bool clear_edge_frame(PIX* page) {
    const int32_t depth = pixGetDepth(page);
    if (depth != 1 && depth != 8) return false;
    const int32_t w = pixGetWidth(page), h = pixGetHeight(page);
    const int32_t band = std::min({kFrameBandPixels, w, h});
    const Band sides[4] = {{0, 0, w, band}, {0, h - band, w, band}, {0, 0, band, h}, {w - band, 0, band, h}};
    // The sides are read on the page itself: a clean page is settled without a mask of its dark pixels.
    bool side_framed[4] = {};
    int32_t framed_sides = 0;
    for (int32_t i = 0; i < 4; ++i) framed_sides += side_framed[i] = framed(page, sides[i]);
    if (framed_sides < kMinFramedSides) return false;
    PixPtr mask(depth == 1 ? pixClone(page) : pixThresholdToBinary(page, kDarkGreyLevel));
    if (!mask) return false;
    PixPtr seed(pixCreateTemplate(mask.get()));
    if (!seed) return false;
    for (int32_t i = 0; i < 4; ++i) {
        const Band& b = sides[i];
        if (side_framed[i]) pixRasterop(seed.get(), b.x, b.y, b.w, b.h, PIX_SRC, mask.get(), b.x, b.y);
    }
    PixPtr frame(pixSeedfillBinary(nullptr, seed.get(), mask.get(), 8));
    if (!frame) return false;
    l_int32 covered = 0;
    pixCountPixels(frame.get(), &covered, nullptr);
    if (double(covered) > kFrameMaxShare * double(w) * double(h)) return false;
    if (depth == 1) {
        pixSubtract(page, page, frame.get());
        pixSetPadBits(page, 0);
    } else {
        pixSetMasked(page, frame.get(), 255);
    }
    return true;
}

}  // namespace blockseg::host
