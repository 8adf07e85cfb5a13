// resampling_rule.h - how the working image samples the page: its resolution, its geometry and the
// accumulator loops that give every working pixel the source pixel it takes.  Header-only and free
// of module state, so that the command maps blocks back to source pixels by the library's own rule.
//
//   kWorkingResolution   pixels per inch of the working image
//   WorkingGeometry      width and height of a working image
//   working_geometry()   the working image of a page at a resolution, in 64 bits
//   SampleAxis           kColumns (within a row) or kRows (rows of the page)
//   for_each_sample()    the accumulator loop of an axis: working pixel d takes source pixel s
#pragma once

#include <cstdint>

namespace blockseg {

// Resolution of the working image, pixels per inch: a working pixel is about 1/100 inch, the unit
// of every length threshold of the segmentation.
inline constexpr int64_t kWorkingResolution = 100;

struct WorkingGeometry {
    int64_t width = 0;   // W, a multiple of 8
    int64_t height = 0;  // H
};

// working_geometry: W = 8 * ((width * 100 / dpi + 7) / 8) and H = height * W / width, in 64 bits
// (H saturated where the product would not fit, far beyond any working image).  width and height
// in 1 .. 2^31 - 1, dpi > 0; W or H is 0 when the page is too small for its resolution.
constexpr WorkingGeometry working_geometry(int64_t width, int64_t height, int64_t dpi) {
    const int64_t bytes = (width * kWorkingResolution / dpi + 7) / 8;
    const int64_t w = bytes * 8;
    const int64_t h = w != 0 && height > INT64_MAX / w ? INT64_MAX : height * w / width;
    return WorkingGeometry{w, h};
}

enum class SampleAxis {
    kColumns,  // the pixels of a row, over the row's whole bytes
    kRows,     // the rows of the page
};

// for_each_sample: runs the accumulator loop that resamples src_len source pixels (or rows) into
// dst_len working ones (both > 0) and calls fn(d, s) each time working pixel d takes source pixel s,
// d increasing from 0.
//
// Notes:
//   1. Along kColumns the loop runs max + 1 steps and the value stored at d was fetched one step
//      earlier (source pixel 0 before the first fetch), so content moves about one source pixel to
//      the right; every d in 0 .. dst_len - 1 is visited once.
//   2. Along kRows the loop runs max steps and stores the current source row; working row
//      dst_len - 1 is never visited (it stays white).
template <SampleAxis axis, class Fn>
constexpr void for_each_sample(int64_t src_len, int64_t dst_len, Fn&& fn) {
    const int64_t n = src_len > dst_len ? src_len : dst_len;
    const int64_t steps = axis == SampleAxis::kColumns ? n + 1 : n;
    int64_t a_d = 0, a_s = 0, d = 0, s = 0, fetched = 0;
    for (int64_t step = 0; step < steps; ++step) {
        a_d += dst_len;
        a_s += src_len;
        if (a_d > n) {
            if constexpr (axis == SampleAxis::kColumns) {
                fn(d, fetched);
                if (a_s > n) fetched = s;
            } else {
                fn(d, s);
            }
            a_d -= n;
            ++d;
        }
        if (a_s > n) {
            a_s -= n;
            ++s;
        }
    }
}

}  // namespace blockseg
