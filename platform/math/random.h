// A source of random draws. A small xorshift128 generator gives
// the same sequence for a seed on every platform and standard library, which
// keeps seeded headless runs reproducible. Distributions are computed here, not
// by <random>, for the same reason.
#pragma once
#include "platform/math/vector.h"
#include <array>
#include <cstdint>

namespace rt {

class RandomSource {
public:
    using State = std::array<uint32_t, 4>;

    RandomSource() { seed(0); }
    explicit RandomSource(uint32_t s) { seed(s); }

    void seed(uint32_t s);
    // The full generator state, to save and later resume a sequence exactly.
    const State& state() const { return _s; }
    // Throws std::invalid_argument for the all-zero state, which never leaves zero.
    void setState(const State& s);

    // Next raw 32 bits.
    uint32_t next() {
        uint32_t t = _s[0] ^ (_s[0] << 11);
        _s[0] = _s[1];
        _s[1] = _s[2];
        _s[2] = _s[3];
        _s[3] = _s[3] ^ (_s[3] >> 19) ^ t ^ (t >> 8);
        return _s[3];
    }

    // Uniform in [0, 1], both ends included.
    float value() { return static_cast<float>(next() >> 8) / 16777215.0f; }
    // Uniform between min and max, both ends included (either order).
    float range(float min, float max);
    // Uniform in [min, max); min when max <= min.
    int range(int min, int max);
    Vector3 insideUnitSphere();
    Vector3 onUnitSphere();
    Vector2 insideUnitCircle();

private:
    State _s{};
};

} // namespace rt
