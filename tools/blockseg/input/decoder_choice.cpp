// decoder_choice.cpp - the switch between direct decoders and Leptonica's readers.
#include "input/decoder_choice.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace blockseg::host {

namespace {

constexpr const char* kVariable = "BLOCKSEG_DECODERS";
constexpr const char* kBaseline = "leptonica";

enum Choice : int { kUnset, kDirect, kLeptonica };
std::atomic<int> chosen{kUnset};

}  // namespace

bool direct_decoders() {
    // Relaxed order is enough: the value stands alone and no other data is published through it.
    const int choice = chosen.load(std::memory_order_relaxed);
    if (choice != kUnset) return choice == kDirect;
    // Evaluated at the first call that finds no program choice; later changes to the environment
    // have no effect.
    static const bool from_environment = [] {
        const char* value = std::getenv(kVariable);
        // Only an exact match selects Leptonica; unset or any other value means direct.
        return value == nullptr || std::strcmp(value, kBaseline) != 0;
    }();
    return from_environment;
}

void use_direct_decoders(bool direct) { chosen.store(direct ? kDirect : kLeptonica, std::memory_order_relaxed); }

}  // namespace blockseg::host
