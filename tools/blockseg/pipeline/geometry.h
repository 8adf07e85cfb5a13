// geometry.h - rectangles of the host and the working-image geometry the library derives from a page.
//
//   Rect                      an inclusive rectangle: left, top, right, bottom
//   WorkingGeometry           width and height of the library's working image
//   working_geometry()        the working image the library builds for a page at a resolution
//   kWorkingDpi               the working image's resolution, as the writers state it
//
// The geometry and the resolution are the library's own (image/resampling_rule.h).
#pragma once

#include <cstdint>

#include "image/resampling_rule.h"

namespace blockseg::host {

// Inclusive on all four sides, like the library's blocks: right - left + 1 pixels wide.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

using blockseg::working_geometry;
using blockseg::WorkingGeometry;

inline constexpr int64_t kWorkingDpi = kWorkingResolution;

}  // namespace blockseg::host
