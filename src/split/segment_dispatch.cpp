// segment_dispatch.cpp - picking the build of the segmentation once per process.
#include "split/segment_dispatch.h"

#include "split/segment_page.h"

#if defined(BLOCKSEG_HAVE_ISA_POPCNT)
namespace blockseg::isa_popcnt {
void segment_page();
}  // namespace blockseg::isa_popcnt
#endif

namespace blockseg {

int popcount_build_usable() {
#if defined(BLOCKSEG_HAVE_ISA_POPCNT)
    static const bool have = __builtin_cpu_supports("popcnt");
    return have ? 1 : 0;
#else
    return 0;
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
