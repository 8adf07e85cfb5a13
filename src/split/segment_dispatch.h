// segment_dispatch.h - the segmentation in the build that suits the processor (see platform/isa.h).
#pragma once

namespace blockseg {

// popcount_build_usable: whether the library holds the popcount build of the segmentation and
// cpu_features() has the instruction.
bool popcount_build_usable();

// segment_page_for_processor: segment_page() of the popcount build when it is usable, else of the
// portable build.  Same contract as segment_page; both builds give the same result.
void segment_page_for_processor();

}  // namespace blockseg
