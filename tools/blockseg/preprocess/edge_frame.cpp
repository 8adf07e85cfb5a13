// edge_frame.cpp - framed sides found in narrow bands, the frame followed by a seed fill.
#include "preprocess/edge_frame.h"

#include <algorithm>

#include "preprocess/inversion.h"

namespace blockseg::host {

namespace {

// count_in: set pixels of a 1-bit image in the rectangle x, y, w, h.
int64_t count_in(PIX* mask, int32_t x, int32_t y, int32_t w, int32_t h) {
    BOX* box = boxCreate(x, y, w, h);
    l_int32 count = 0;
    pixCountPixelsInRect(mask, box, &count, nullptr);
    boxDestroy(&box);
    return count;
}

struct Band {
    int32_t x, y, w, h;
};

}  // namespace

bool clear_edge_frame(PIX* page) {
    const int32_t depth = pixGetDepth(page);
    if (depth != 1 && depth != 8) return false;
    const int32_t w = pixGetWidth(page), h = pixGetHeight(page);
    const int32_t band = std::min({kFrameBandPixels, w, h});
    PixPtr mask(depth == 1 ? pixClone(page) : pixThresholdToBinary(page, kDarkGreyLevel));
    if (!mask) return false;
    const Band sides[4] = {{0, 0, w, band}, {0, h - band, w, band}, {0, 0, band, h}, {w - band, 0, band, h}};
    PixPtr seed(pixCreateTemplate(mask.get()));
    if (!seed) return false;
    int32_t framed = 0;
    for (const Band& b : sides) {
        const double area = double(b.w) * double(b.h);
        if (double(count_in(mask.get(), b.x, b.y, b.w, b.h)) < kFramedSideMinDark * area) continue;
        ++framed;
        pixRasterop(seed.get(), b.x, b.y, b.w, b.h, PIX_SRC, mask.get(), b.x, b.y);
    }
    if (framed < kMinFramedSides) return false;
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
