// decoder_choice.cpp - the environment switch between direct decoders and Leptonica's readers.
#include "input/decoder_choice.h"

#include <cstdlib>
#include <cstring>

namespace blockseg::host {

namespace {

constexpr const char* kVariable = "BLOCKSEG_DECODERS";
constexpr const char* kBaseline = "leptonica";

}  // namespace

bool direct_decoders() {
    static const bool direct = [] {
        const char* value = std::getenv(kVariable);
        return value == nullptr || std::strcmp(value, kBaseline) != 0;
    }();
    return direct;
}

}  // namespace blockseg::host
