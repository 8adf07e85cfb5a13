// level_check.h - a quick look at whether a page's text lines run level, before the full skew measure.
//
//   quick_skew()              the angle of the lines of a 1-bit ink bitmap found by the quick look
//   clearly_level()           whether the lines of a 1-bit ink bitmap are level within kLevelAngle
//
// The full measure (estimate_skew) costs several milliseconds a page; most pages are straight.
// This look sums the ink of each row in a few vertical strips once, then tries angles by shifting
// the strips' row sums against each other instead of shearing the page: the angle at which the
// rows' sums change most sharply from row to row is the angle of the lines.
#pragma once

#include <optional>

#include "input/pix_ptr.h"

namespace blockseg::host {

// Skew below which the quick look calls a page level, degrees: half the skew at which a page is
// straightened unasked (kAutoDeskewMinAngle), so that a page the full measure would straighten is
// not passed over.  Measured on the 26 quality pages, the 16 reference pages and the sample page,
// each also turned by 0.15 to 5 degrees either way: where the full measure straightens a page
// unasked (313 turned copies) the quick look finds at least 0.15 degrees; on the pages as they are
// it finds at most 0.075 (the reference pages it cannot judge, or finds unlevel, get the full measure).
inline constexpr double kLevelAngle = 0.1;

// quick_skew: the angle, in degrees within 7 either way (to 0.025), at which the rows' ink changes
// most sharply; none for a page of any depth but 1 bit, too small to judge (narrower than 512 or
// shorter than about a sixth of its width plus 64 pixels) or without ink.  The sign is not Leptonica's:
// only its size is compared.
std::optional<double> quick_skew(PIX* ink);

// clearly_level: true when the quick look finds the lines of the ink bitmap (1 = ink) level within
// kLevelAngle degrees; false when they are not, when the page is too small to tell, or for any
// depth other than 1 bit.  False never harms: the caller then takes the full measure.
bool clearly_level(PIX* ink);

}  // namespace blockseg::host
