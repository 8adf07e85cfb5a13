// line_art.h - text blocks that are pieces of a drawing the library left out of every block.
//
//   grow_line_art()           make a drawing of a small text group whose thin strokes run on far
//                             beyond it, over the whole of the line art they belong to
//
// The library may put a piece of a thin-lined drawing (circles, a diagram) in a small block typed
// as text and leave the rest of the drawing in no block.  Such a block holds little ink, and that
// ink belongs to marks reaching far beyond it: its group becomes a drawing over those marks, so
// that the drawing is one figure region.
#pragma once

#include <cstdint>

#include <leptonica/allheaders.h>

#include "regions/region_group.h"

namespace blockseg::host {

// grow_line_art: for every text group of `set` outside figures of at most a couple of lines
// (`line`: the page's body line height, page pixels; 0: nothing done) whose ink on `ink` (1 bpp)
// covers little of its rectangle and that holds hardly a letter, looks at the marks within a
// couple of inches around it (labelled only as far as the drawing reaches): when a stroke (a
// mark longer than a few line heights) touching the group reaches a few line heights beyond it
// and the strokes so reached cover little of their joint rectangle, the group becomes a drawing
// over that rectangle (the group's own rectangle grows, its block stays as it is); a further
// such group inside a drawing so found becomes a drawing as it is.  Called before the pieces of
// figures join.
void grow_line_art(PIX* ink, GroupSet* set, int32_t line);

}  // namespace blockseg::host
