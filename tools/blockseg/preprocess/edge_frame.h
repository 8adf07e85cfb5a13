// edge_frame.h - dark frames around a page (photocopy edges, a phone photo's surround), cleared.
//
//   clear_edge_frame()        whiten the dark areas that run in from the page's edges
//
// A frame touches the sides of the page, so the library sees one block spanning the whole page.
// The dark area connected to a framed side is made paper, in place, so that coordinates stay those
// of the input.  A side is framed when most of its outermost pixels are dark; a clean page has
// paper there, and nothing is changed.
#pragma once

#include "input/pix_ptr.h"

namespace blockseg::host {

// Share of dark pixels along a side's outermost kFrameBandPixels lines that makes it a framed side.
inline constexpr double kFramedSideMinDark = 0.5;
// Width of the band along each side that is tested and from which the frame is followed, pixels.
inline constexpr int32_t kFrameBandPixels = 2;
// Framed sides needed before anything is cleared.  A page printed with a bar that bleeds off one
// edge (a running header bar, a thumb index) has one dark side, a frame or a photo's surround two
// or more: of the 26 quality pages one has a header bar across its top edge, none two dark sides.
inline constexpr int32_t kMinFramedSides = 2;
// A "frame" that covers more than this share of the page is the page itself (a negative, a dark
// photograph), and is left alone; a photo's surround of a tenth of each side covers a third.
inline constexpr double kFrameMaxShare = 0.6;

// clear_edge_frame: for a 1-bit page (1 = ink) or an 8-bit grey page (dark below kDarkGreyLevel),
// turns the dark pixels 8-connected to the band of a framed side into paper (0, or 255 for grey).
// Returns true when it changed the page; false when fewer than kMinFramedSides sides are framed, the
// frame would be the whole page, or Leptonica fails (the page is then unchanged).
bool clear_edge_frame(PIX* page);

}  // namespace blockseg::host
