// cpu_features.h - the processor features the library's kernels may use: one word, read once per
// process, that every choice of a processor-specific kernel consults.
//
//   CpuFeature                   the feature bits (kPopcnt, kSse2, kSsse3, kAvx2, kBmi2; x86 only)
//   kBuildCpuFeatures            the features this build's compiler flags already assume
//   cpu_features()               the feature word: the build's features and the processor's
//   set_cpu_features_for_test()  narrows the word, so that a test can run every kernel it may
//
// Adding an instruction set means a bit here, its detection in cpu_features.cpp and one
// arch_select_*() per kernel family (image/x86/*_impl.h for x86).
#pragma once

#include <cstdint>

// BLOCKSEG_X86: the build can hold x86 kernels (GCC or Clang on 32- or 64-bit x86).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define BLOCKSEG_X86 1
#else
#define BLOCKSEG_X86 0
#endif

namespace blockseg {

enum CpuFeature : uint32_t {
    kPopcnt = 1u << 0,  // the population-count instruction
    kSse2 = 1u << 1,    // 16-byte vectors
    kSsse3 = 1u << 2,   // 16-byte byte shuffles
    kAvx2 = 1u << 3,    // 32-byte vectors and shuffles
    kBmi2 = 1u << 4,    // bit-field extraction (pext) among others
};

// Every feature bit the library knows on this architecture.
inline constexpr uint32_t kAllCpuFeatures = BLOCKSEG_X86 ? kPopcnt | kSse2 | kSsse3 | kAvx2 | kBmi2 : 0u;

// The features that the compiler may use anywhere in this build (its -m flags): every processor
// that runs the build has them, so they are in the feature word without asking the processor.
inline constexpr uint32_t kBuildCpuFeatures = 0u
#if defined(__POPCNT__)
    | kPopcnt
#endif
#if defined(__SSE2__)
    | kSse2
#endif
#if defined(__SSSE3__)
    | kSsse3
#endif
#if defined(__AVX2__)
    | kAvx2
#endif
#if defined(__BMI2__)
    | kBmi2
#endif
    ;

// cpu_features: the features the kernels may use: kBuildCpuFeatures together with those the
// processor reports (asked once per process), limited to the mask of set_cpu_features_for_test.
uint32_t cpu_features();

// has_cpu_features: whether the word `features` holds every bit of `wanted`.
inline bool has_cpu_features(uint32_t features, uint32_t wanted) { return (features & wanted) == wanted; }

// set_cpu_features_for_test: from now on cpu_features() holds only the features of `mask` (pass
// kAllCpuFeatures to lift the limit).  A narrower word only ever picks slower kernels, so any mask
// is safe.  Process-wide: set it only while no other thread calls the library.
void set_cpu_features_for_test(uint32_t mask);

}  // namespace blockseg
