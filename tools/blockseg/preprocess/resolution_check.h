// resolution_check.h - whether a page's resolution makes a plausible paper size.
//
//   implausible_resolution()  a warning for a page that would be larger than any common paper
//
// Many tools write 72 or 96 dpi into files they did not scan; a 300-dpi A4 scan tagged 72 dpi reads
// as a 34 x 49 inch sheet, and the library, sizing its working image from the resolution, then
// finds six times as many blocks.  The check looks at the page size in inches only.
#pragma once

#include <cstdint>
#include <string>

namespace blockseg::host {

// Pages whose shorter side exceeds this many inches at the stated resolution are implausible as
// document scans (A2 is 16.5 x 23.4 in, ANSI C 17 x 22 in).
inline constexpr double kMaxPlausibleShortSideInches = 17.0;
// Resolutions above this are not the default of a tool that did not scan (72, 96, 100, 150).
inline constexpr int32_t kMaxSuspectDpi = 150;

// implausible_resolution: for a page of width x height pixels at dpi (> 0), "" when its size is a
// plausible sheet, else the warning to show, naming the size and the way out (--dpi).
std::string implausible_resolution(int32_t width, int32_t height, int32_t dpi);

}  // namespace blockseg::host
