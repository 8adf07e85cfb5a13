// figures.h - figure regions: picture and drawing pieces joined, the text inside them, captions.
//
//   retype_drawings()         make a drawing of a text block that holds no lines of text
//   join_figures()            join picture and drawing groups that touch or nearly touch
//   mark_text_in_figures()    tag the text groups that lie inside a figure (labels, screenshots)
//   mark_captions()           give the caption role to a short text region just below or above a figure
//
// Lengths in page pixels, derived from the resolution or the page's line height.
#pragma once

#include <cstdint>

#include "regions/region_group.h"

namespace blockseg::host {

// retype_drawings: gives RegionKind::kDrawing to every text group of `set` whose ink forms a
// "line" taller than a few body lines (`line`, page pixels) while covering little of its
// rectangle: line art the library took for text.  Display type, as tall but dense, stays text.
void retype_drawings(GroupSet* set, int32_t line);

// join_figures: joins figure and drawing groups of `set` whose rectangles overlap or lie within a
// twentieth of an inch of each other; the joined group takes the kind of its larger part.
void join_figures(GroupSet* set);

// mark_text_in_figures: sets RegionGroup::figure of every text group lying mostly (three quarters
// of its area) inside a figure or drawing group, so that labels join only each other.
void mark_text_in_figures(GroupSet* set);

// mark_captions: TextRole::kCaption for each text group outside figures of at most a few lines
// that lies within two line heights (`line`, page pixels) below or above a figure or drawing and
// within its columns.
void mark_captions(GroupSet* set, int32_t line);

}  // namespace blockseg::host
