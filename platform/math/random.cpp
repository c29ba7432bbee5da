#include "platform/math/random.h"

#include <stdexcept>

namespace rt {

namespace {

// Spreads a 32-bit seed over the 128-bit state so nearby seeds give unrelated sequences.
uint64_t splitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

void RandomSource::seed(uint32_t s) {
    uint64_t x = s;
    uint64_t a = splitMix64(x), b = splitMix64(x);
    _s = {static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
          static_cast<uint32_t>(b >> 32)};
    if (_s == State{}) _s[0] = 1;
}

void RandomSource::setState(const State& s) {
    if (s == State{}) throw std::invalid_argument("RandomSource::setState: the all-zero state is not allowed");
    _s = s;
}

float RandomSource::range(float min, float max) {
    float lo = min < max ? min : max, hi = min < max ? max : min;
    float r = min + (max - min) * value();
    // Rounding in the product may step just past an end; the ends are part of the range.
    return r < lo ? lo : (r > hi ? hi : r);
}

int RandomSource::range(int min, int max) {
    if (max <= min) return min;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Multiply-shift maps 32 random bits onto [0, span) without a division.
    uint32_t offset = static_cast<uint32_t>((static_cast<uint64_t>(next()) * span) >> 32);
    return static_cast<int>(static_cast<int64_t>(min) + offset);
}

Vector3 RandomSource::insideUnitSphere() {
    for (;;) {
        Vector3 p(value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f);
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

Vector3 RandomSource::onUnitSphere() {
    for (;;) {
        Vector3 p(value() * 2.0f - 1.0f, value() * 2.0f - 1.0f, value() * 2.0f - 1.0f);
        float sq = p.sqrMagnitude();
        // Points near the centre have no reliable direction.
        if (sq <= 1.0f && sq > 1e-6f) return p / std::sqrt(sq);
    }
}

Vector2 RandomSource::insideUnitCircle() {
    for (;;) {
        Vector2 p(value() * 2.0f - 1.0f, value() * 2.0f - 1.0f);
        if (p.sqrMagnitude() <= 1.0f) return p;
    }
}

} // namespace rt
