// resolution_check.cpp - page size in inches against the largest common sheets.
#include "preprocess/resolution_check.h"

#include <algorithm>
#include <cstdio>

namespace blockseg::host {

std::string implausible_resolution(int32_t width, int32_t height, int32_t dpi) {
    // Turning away zero and negative dpi here also keeps the divisions below defined.
    if (dpi <= 0 || dpi > kMaxSuspectDpi) return "";
    const double w = double(width) / dpi, h = double(height) / dpi;
    // Only the shorter side counts, so a long narrow strip passes; 2480 x 3508 pixels give 16.5
    // inches at 150 dpi, no warning, but 34.4 at 72 dpi, a warning.
    if (std::min(w, h) <= kMaxPlausibleShortSideInches) return "";
    char text[256];
    std::snprintf(text, sizeof text,
                  "at %d dpi the page of %d x %d pixels would be %.1f x %.1f inches; if it was scanned at a "
                  "higher resolution, give it with --dpi (e.g. --dpi 300, or --dpi auto to read it off the letters)",
                  int(dpi), int(width), int(height), w, h);
    return text;
}

}  // namespace blockseg::host
