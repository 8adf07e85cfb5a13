// mapping.cpp - replay of the library's resampling to map working rectangles back to source pixels.
#include "pipeline/mapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "image/resampling_rule.h"

namespace blockseg::host {

namespace {

// column_samples: sample(d) for every working column d: the source column whose value the library's
// row resampling stores in d.  The row is taken in whole bytes (src_pixels = bytes * 8).
std::vector<int64_t> column_samples(int64_t src_pixels, int64_t dst_pixels) {
    std::vector<int64_t> sample(size_t(dst_pixels), 0);
    for_each_sample<SampleAxis::kColumns>(src_pixels, dst_pixels,
                                          [&](int64_t d, int64_t s) { sample[size_t(d)] = s; });
    return sample;
}

// row_samples: sample(d) for every working row d: the source row last written into d by the
// library's vertical resampling.  Row H - 1 is never written; it stands for the row after
// sample(H - 2).
std::vector<int64_t> row_samples(int64_t src_rows, int64_t dst_rows) {
    std::vector<int64_t> sample(size_t(dst_rows), 0);
    for_each_sample<SampleAxis::kRows>(src_rows, dst_rows,
                                       [&](int64_t d, int64_t s) { sample[size_t(d)] = s; });
    if (dst_rows >= 2) sample[size_t(dst_rows - 1)] = sample[size_t(dst_rows - 2)] + 1;
    return sample;
}

// spans: from the samples of one axis, the first and last source pixel each working pixel stands
// for, on a page of `size` pixels.
void spans(const std::vector<int64_t>& sample, int64_t size, std::vector<int32_t>* first,
           std::vector<int32_t>* last) {
    const size_t n = sample.size();
    first->assign(n, 0);
    last->assign(n, 0);
    const auto clamp = [size](int64_t v) { return int32_t(std::clamp<int64_t>(v, 0, size - 1)); };
    for (size_t d = 1; d < n; ++d) (*first)[d] = clamp(sample[d]);
    int32_t end = clamp(size - 1);
    for (size_t i = n; i-- > 0;) {
        if (i + 1 < n && sample[i + 1] > sample[i]) end = clamp(sample[i + 1] - 1);
        (*last)[i] = std::max(end, (*first)[i]);
    }
}

}  // namespace

SourceMap::SourceMap(int32_t src_width, int32_t src_height, WorkingGeometry work) {
    const int64_t src_pixels = (int64_t{src_width} + 7) / 8 * 8;
    spans(column_samples(src_pixels, work.width), src_width, &col_first_, &col_last_);
    spans(row_samples(src_height, work.height), src_height, &row_first_, &row_last_);
}

Rect SourceMap::to_source(const Rect& working) const {
    const auto col = [this](int32_t x) { return size_t(std::clamp<int64_t>(x, 0, int64_t(col_first_.size()) - 1)); };
    const auto row = [this](int32_t y) { return size_t(std::clamp<int64_t>(y, 0, int64_t(row_first_.size()) - 1)); };
    return Rect{col_first_[col(working.left)], row_first_[row(working.top)],
                col_last_[col(working.right)], row_last_[row(working.bottom)]};
}

void rotate_to_source(double x, double y, int32_t width, int32_t height, double degrees, int32_t* sx,
                      int32_t* sy) {
    // The straightened page is the scan turned clockwise (y down) by `degrees`; turn back.
    const double a = -degrees * std::numbers::pi / 180.0;
    const double cx = width / 2.0, cy = height / 2.0;
    const double dx = x - cx, dy = y - cy;
    const double rx = cx + dx * std::cos(a) - dy * std::sin(a);
    const double ry = cy + dx * std::sin(a) + dy * std::cos(a);
    *sx = int32_t(std::clamp(std::lround(rx), 0L, long(width) - 1));
    *sy = int32_t(std::clamp(std::lround(ry), 0L, long(height) - 1));
}

}  // namespace blockseg::host
