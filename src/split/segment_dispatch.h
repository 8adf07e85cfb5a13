// segment_dispatch.h - the segmentation in the build that suits the processor (see platform/isa.h).
#pragma once

namespace blockseg {

// popcount_build_usable: 1 when the library holds the popcount build of the segmentation and the
// processor has the instruction, else 0.
int popcount_build_usable();

// segment_page_for_processor: segment_page() of the popcount build when it is usable, else of the
// portable build.  Same contract as segment_page; both builds give the same result.
void segment_page_for_processor();

}  // namespace blockseg
