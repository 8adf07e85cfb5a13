// trim_rules.h - text groups cut free of the rules and frames read into their blocks.
//
//   trim_rules()              rules along a text group's top and bottom, and the sides of a frame,
//                             left out of its rectangle
//
// The library's block of a heading may take in the rule set right under it, or the frame drawn
// round it; the text region is the text, so that its rectangle is that of the lines a reader sees.
// A rule is a row of ink across nearly the whole group; once a rule is cut off, a column of ink
// through nearly all the rows left at either side is the side of a frame.  The block stays the
// group's member.
#pragma once

#include <cstdint>

#include "regions/region_group.h"

namespace blockseg::host {

// trim_rules: for each text group of `set` outside figures at least a few of the page's body
// lines (`line`, page pixels; the group's own line height when 0) wide, cuts off the rules along
// its top and bottom edges and then the frame sides along its left and right edges, and tightens
// it to the ink left; a group that would keep no text line is left as it is.
void trim_rules(GroupSet* set, int32_t line);

}  // namespace blockseg::host
