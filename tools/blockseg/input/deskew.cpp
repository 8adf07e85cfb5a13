// deskew.cpp - skew estimate and rotation through Leptonica.
#include "input/deskew.h"

#include <cmath>
#include <numbers>

namespace blockseg::host {

namespace {

constexpr double kMinConfidence = 3.0;  // Leptonica's score below which an estimate is a guess
constexpr double kMinAngle = 0.1;       // degrees; smaller skews are left alone

}  // namespace

SkewEstimate estimate_skew(PIX* ink) {
    l_float32 angle = 0.0f, confidence = 0.0f;
    if (pixFindSkew(ink, &angle, &confidence) != 0) {
        take_leptonica_message();
        return SkewEstimate{};
    }
    return SkewEstimate{double(angle), double(confidence)};
}

bool worth_straightening(const SkewEstimate& estimate) {
    return estimate.confidence >= kMinConfidence && std::fabs(estimate.angle) >= kMinAngle;
}

bool sure_and_large(const SkewEstimate& estimate) {
    return estimate.confidence >= kAutoDeskewMinConfidence && std::fabs(estimate.angle) >= kAutoDeskewMinAngle;
}

PixPtr rotate_page(PIX* page, double degrees) {
    const auto radians = static_cast<l_float32>(degrees * std::numbers::pi / 180.0);
    const l_int32 type = pixGetDepth(page) == 1 ? L_ROTATE_SHEAR : L_ROTATE_AREA_MAP;
    PixPtr rotated(pixRotate(page, radians, type, L_BRING_IN_WHITE, 0, 0));
    if (rotated && pixGetDepth(rotated.get()) == 1) pixSetPadBits(rotated.get(), 0);
    return rotated;
}

}  // namespace blockseg::host
