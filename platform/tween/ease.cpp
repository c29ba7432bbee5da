/*
 * Maps a progress value to an eased one with closed-form curves and no state. easeValue clamps its
 * input and then picks the formula. In general the InOut curves squeeze an In shape into the first
 * half and an Out shape into the second, meeting at 0.5. Constants and special cases make the ends
 * land on 0 and 1.
 */
#include "platform/tween/ease.h"
#include <cmath>
#include <numbers>

namespace rt {

namespace {

constexpr float kEasePi = std::numbers::pi_v<float>;

// Four parabolas of equal steepness, shifted so that they meet at 1. The first gets there at t =
// 1/2.75, since 7.5625 is 2.75 squared; the later ones dip to 0.75, 0.9375 and 0.984375.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float pow2(float t) { return t * t; }

} // namespace

float easeValue(Ease ease, float t) {
    // The circular curves rely on this clamp: beyond [0, 1] they would take the root of a negative
    // number.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    // c3 = c1 + 1 makes InBack end at c3 - c1 = 1.
    constexpr float c1 = kBackOvershoot, c2 = c1 * 1.525f, c3 = c1 + 1;
    constexpr float c4 = 2 * kEasePi / 3, c5 = 2 * kEasePi / 4.5f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kEasePi / 2);
    case Ease::OutSine: return std::sin(t * kEasePi / 2);
    case Ease::InOutSine: return -(std::cos(kEasePi * t) - 1) / 2;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - pow2(-2 * t + 2) / 2;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1 - std::pow(1 - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2;
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: return 1 - std::pow(1 - t, 4.0f);
    case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2;
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: return 1 - std::pow(1 - t, 5.0f);
    case Ease::InOutQuint: return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2;
    // The power alone would start at 2^-10, about 0.001, instead of 0.
    case Ease::InExpo: return t == 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
    case Ease::InOutExpo:
        if (t == 0 || t == 1) return t;
        return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
    case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: return std::sqrt(1 - pow2(t - 1));
    case Ease::InOutCirc:
        return t < 0.5f ? (1 - std::sqrt(1 - pow2(2 * t))) / 2 : (std::sqrt(1 - pow2(-2 * t + 2)) + 1) / 2;
    case Ease::InBack: return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * pow2(t - 1);
    case Ease::InOutBack:
        return t < 0.5f ? (pow2(2 * t) * ((c2 + 1) * 2 * t - c2)) / 2
                        : (pow2(2 * t - 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InElastic:
        if (t == 0 || t == 1) return t;
        // Near t = 1 the sine's angle is -0.75 * c4, a quarter turn back, so the curve arrives at
        // 1.
        return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    case Ease::OutElastic:
        if (t == 0 || t == 1) return t;
        return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
    case Ease::InOutElastic:
        if (t == 0 || t == 1) return t;
        // At t = 0.5 the sine is -1 and the power is 1, so both branches give 0.5.
        return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                        : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
    case Ease::InBounce: return 1 - outBounce(1 - t);
    case Ease::OutBounce: return outBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? (1 - outBounce(1 - 2 * t)) / 2 : (1 + outBounce(2 * t - 1)) / 2;
    }
    // Reached only by a value that is not a named Ease; it then acts as Linear.
    return t;
}

} // namespace rt
