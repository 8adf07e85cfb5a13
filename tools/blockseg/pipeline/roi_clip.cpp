// roi_clip.cpp - intersections of rectangles with the page and with the rectangle of interest.
#include "pipeline/roi_clip.h"

#include <algorithm>

namespace blockseg::host {

std::optional<Rect> roi_on_page(const Rect& roi, int32_t width, int32_t height) {
    const Rect part{std::max(roi.left, 0), std::max(roi.top, 0), std::min(roi.right, width - 1),
                    std::min(roi.bottom, height - 1)};
    if (part.left > part.right || part.top > part.bottom) return std::nullopt;
    return part;
}

Rect clip_to_roi(const Rect& source, const Rect& part) {
    return Rect{std::clamp(source.left, part.left, part.right), std::clamp(source.top, part.top, part.bottom),
                std::clamp(source.right, part.left, part.right), std::clamp(source.bottom, part.top, part.bottom)};
}

}  // namespace blockseg::host
