// isa.h - which instruction-set build of the segmentation a source file belongs to.
//
// On x86 the probing and cutting code is compiled twice: once for every processor and once with the
// population-count instruction, which the probes use to count ink a word at a time.  Each build lives
// in its own inline namespace, so that the two never share a function, and the whole call picks one at
// run time (segment_dispatch.h).  A file compiled without BLOCKSEG_ISA_POPCNT is the portable build,
// which is what blockseg::name means everywhere outside the popcount build.
#pragma once

#if defined(BLOCKSEG_ISA_POPCNT)
#define BLOCKSEG_ISA_BEGIN inline namespace isa_popcnt {
#else
#define BLOCKSEG_ISA_BEGIN inline namespace isa_base {
#endif
#define BLOCKSEG_ISA_END }
