// deskew.h - estimating the skew of a page and straightening it, with Leptonica.
//
//   estimate_skew()           Leptonica's skew angle and confidence for an ink bitmap
//   worth_straightening()     whether an estimate is sure and large enough to act on when asked to
//   sure_and_large()          whether it is sure and large enough to act on unasked
//   rotate_page()             turn a 1-bit or 8-bit page about its centre, white brought in
#pragma once

#include "input/pix_ptr.h"

namespace blockseg::host {

struct SkewEstimate {
    double angle = 0.0;       // degrees; turning the page clockwise by it straightens the lines
    double confidence = 0.0;  // Leptonica's score; 0 when no estimate could be made
};

// estimate_skew: the skew of the text lines of a 1-bit ink bitmap (1 = ink).  A page on which
// Leptonica finds nothing gives {0, 0}.
SkewEstimate estimate_skew(PIX* ink);

// worth_straightening: confidence of at least 3 and an angle of at least 0.1 degrees (Leptonica's
// own limits in its deskew functions).
bool worth_straightening(const SkewEstimate& estimate);

// Skew below which a page is left as it is unless straightening is asked for, degrees.  Measured:
// on the 16 clean reference pages and the 24 unrotated quality pages the estimate stays within
// 0.16 degrees (noise of the measure); a skew of 0.25 degrees already changes the blocks of text
// pages (a two-column page: 60 blocks straight, 38 at 0.25 degrees, 55 after straightening), and
// the measure finds 0.25-3 degree turns within 0.03 degrees at a confidence of 7.7 or more.
inline constexpr double kAutoDeskewMinAngle = 0.2;
// Least confidence of an estimate acted on without being asked (rotated pages measured 7.7 to 46).
inline constexpr double kAutoDeskewMinConfidence = 6.0;

// sure_and_large: whether a page is straightened without being asked: an estimate of at least
// kAutoDeskewMinAngle degrees at a confidence of at least kAutoDeskewMinConfidence.
bool sure_and_large(const SkewEstimate& estimate);

// rotate_page: the page (1 or 8 bits per pixel) turned clockwise by `degrees` about its centre, the
// same size, corners filled with white; a 1-bit result has zero pad bits.  Null when Leptonica fails.
PixPtr rotate_page(PIX* page, double degrees);

}  // namespace blockseg::host
