// segment_dispatch.cpp - picking the build of the segmentation by the processor's feature word.
#include "split/segment_dispatch.h"

#include "platform/cpu_features.h"
#include "split/segment_page.h"

namespace blockseg {

bool popcount_build_usable() {
#if defined(BLOCKSEG_HAVE_ISA_POPCNT)
    return has_cpu_features(cpu_features(), kPopcnt);
#else
    return false;
#endif
}

void segment_page_for_processor() {
#if defined(BLOCKSEG_HAVE_ISA_POPCNT)
    if (popcount_build_usable()) {
        isa_popcnt::segment_page();
        return;
    }
#endif
    isa_base::segment_page();
}

}  // namespace blockseg
