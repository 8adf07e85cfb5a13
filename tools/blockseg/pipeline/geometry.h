// geometry.h - rectangles of the host and the working-image geometry the library derives from a page.
//
//   Rect                      an inclusive rectangle: left, top, right, bottom
//   WorkingGeometry           width and height of the library's working image
//   working_geometry()        the working image the library builds for a page at a resolution
#pragma once

#include <cstdint>

namespace blockseg::host {

// Inclusive on all four sides, like the library's blocks: right - left + 1 pixels wide.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct WorkingGeometry {
    int64_t width = 0;
    int64_t height = 0;
};

// Resolution of the working image, pixels per inch.
inline constexpr int64_t kWorkingDpi = 100;

// working_geometry: W = 8 * ((width * 100 / dpi + 7) / 8) and H = height * W / width, the numbers the
// library uses (in 64 bits).  width and height must be in 1 .. 2^31 - 1, dpi > 0; W or H is 0 when
// the page is too small for its resolution.
inline WorkingGeometry working_geometry(int64_t width, int64_t height, int64_t dpi) {
    const int64_t bytes = (width * kWorkingDpi / dpi + 7) / 8;
    const int64_t w = bytes * 8;
    // height * w / width, saturated where the product would not fit 64 bits (far beyond any limit).
    const int64_t h = w != 0 && height > INT64_MAX / w ? INT64_MAX : height * w / width;
    return WorkingGeometry{w, h};
}

}  // namespace blockseg::host
