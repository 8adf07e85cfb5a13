// draw_ink.h - drawing fixtures of the region tests: ink set over a rectangle of a 1-bpp image.
#pragma once

#include <leptonica/allheaders.h>

#include <cstdint>

namespace blockseg::host {

// ink: sets every pixel of pix in columns left..right and rows top..bottom (inclusive).
inline void ink(PIX* pix, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    BOX* box = boxCreate(left, top, right - left + 1, bottom - top + 1);
    pixSetInRect(pix, box);
    boxDestroy(&box);
}

}  // namespace blockseg::host
