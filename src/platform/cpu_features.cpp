// cpu_features.cpp - reading the processor's features once, and the tests' limit on them.
#include "platform/cpu_features.h"

#include <atomic>

namespace blockseg {

namespace {

// The features the processor reports, together with the build's own.
uint32_t detect_cpu_features() {
    uint32_t features = kBuildCpuFeatures;
#if BLOCKSEG_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("popcnt")) features |= kPopcnt;
    if (__builtin_cpu_supports("sse2")) features |= kSse2;
    if (__builtin_cpu_supports("ssse3")) features |= kSsse3;
    if (__builtin_cpu_supports("avx2")) features |= kAvx2;
    if (__builtin_cpu_supports("bmi2")) features |= kBmi2;
#endif
    return features;
}

// The limit of set_cpu_features_for_test; every feature by default.
std::atomic<uint32_t> g_test_feature_mask{kAllCpuFeatures};

}  // namespace

uint32_t cpu_features() {
    static const uint32_t detected = detect_cpu_features();
    return detected & g_test_feature_mask.load(std::memory_order_relaxed);
}

void set_cpu_features_for_test(uint32_t mask) {
    g_test_feature_mask.store(mask, std::memory_order_relaxed);
}

}  // namespace blockseg
