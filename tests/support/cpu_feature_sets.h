// cpu_feature_sets.h - running code under each set of processor features this machine has.
//
//   cpu_feature_subsets()  every subset of cpu_features(), the full set first
//   cpu_feature_levels()   the full set, then the vector features taken away strongest first
//   feature_set_name()     "popcnt sse2 ..." for messages
//   LimitCpuFeatures       narrows cpu_features() to a set for the life of a scope
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cpu_features.h"

namespace blockseg::testing {

// cpu_feature_subsets: every subset of the features this processor and build have.
inline std::vector<uint32_t> cpu_feature_subsets() {
    const uint32_t all = cpu_features();
    std::vector<uint32_t> sets;
    // Counting down through the subsets of `all`: s = (s - 1) & all visits each once.
    for (uint32_t s = all;; s = (s - 1) & all) {
        sets.push_back(s);
        if (s == 0) break;
    }
    return sets;
}

// cpu_feature_levels: the full set, then without BMI2, without AVX2, without SSSE3, without SSE2:
// one set for each kernel a choice can end in, with no repeats.
inline std::vector<uint32_t> cpu_feature_levels() {
    std::vector<uint32_t> levels;
    uint32_t set = cpu_features();
    levels.push_back(set);
    for (const uint32_t feature : {kBmi2, kAvx2, kSsse3, kSse2}) {
        if ((set & feature) == 0) continue;
        set &= ~feature;
        levels.push_back(set);
    }
    return levels;
}

inline std::string feature_set_name(uint32_t set) {
    std::string name;
    const struct {
        uint32_t bit;
        const char* name;
    } names[] = {{kPopcnt, "popcnt"}, {kSse2, "sse2"}, {kSsse3, "ssse3"}, {kAvx2, "avx2"}, {kBmi2, "bmi2"}};
    for (const auto& n : names)
        if (set & n.bit) name += std::string(name.empty() ? "" : " ") + n.name;
    return name.empty() ? "no features" : name;
}

// LimitCpuFeatures: cpu_features() holds only the features of `set` until the scope ends.
struct LimitCpuFeatures {
    explicit LimitCpuFeatures(uint32_t set) { set_cpu_features_for_test(set); }
    ~LimitCpuFeatures() { set_cpu_features_for_test(kAllCpuFeatures); }
    LimitCpuFeatures(const LimitCpuFeatures&) = delete;
    LimitCpuFeatures& operator=(const LimitCpuFeatures&) = delete;
};

}  // namespace blockseg::testing
