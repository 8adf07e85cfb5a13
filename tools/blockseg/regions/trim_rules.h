// trim_rules.h - text groups cut free of the rules and frames read into their blocks.
//
//   trim_rules()              rules left out of a text group's rectangle, the group divided at a
//                             rule across it, and the sides of a frame cut off
//
// The library's block of a heading may take in the rule set right under it, or the frame drawn
// round it, and a narrow column of a table its head with the rule under it; the text region is the
// text, so that its rectangle is that of the lines a reader sees.  A rule is a row of ink across
// nearly the whole group, long for the group's type (what it runs on with past the group's sides
// counting); next to a rule, a column of ink through nearly all the rows up to the next rule (or
// the group's edge) is the side of a frame.  Each piece keeps the block as its member.
#pragma once

#include <cstdint>

#include "regions/region_group.h"

namespace blockseg::host {

// trim_rules: for each text group of `set` outside figures that holds rules (`line`: the page's
// body line height, page pixels, or 0; a rule is at least a few of the larger of it and the group's
// own line height long), the inked rows between the rules become its pieces, each cut free of
// frame sides and tightened to its ink; pieces without a text line are dropped, and a group that
// would keep none is left as it is.
void trim_rules(GroupSet* set, int32_t line);

}  // namespace blockseg::host
