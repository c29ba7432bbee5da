#include "platform/math/noise.h"

#include <cmath>
#include <cstdint>

namespace rt {

namespace {

// A fixed shuffle of 0..255 made at compile time from a seeded xorshift, so the
// pattern is the same on every platform and build.
struct Permutation {
    uint8_t p[256];
    constexpr Permutation() : p{} {
        for (int i = 0; i < 256; ++i) p[i] = static_cast<uint8_t>(i);
        uint32_t s = 0x9E3779B9u;
        for (int i = 255; i > 0; --i) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            int j = static_cast<int>(s % static_cast<uint32_t>(i + 1));
            uint8_t t = p[i];
            p[i] = p[j];
            p[j] = t;
        }
    }
};
constexpr Permutation kPerm;

inline int perm(int i) { return kPerm.p[i & 255]; }

inline float fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

// Eight gradient directions of equal length sqrt(2), so the noise spans [-1, 1].
inline float grad(int hash, float x, float y) {
    constexpr float kAxis = 1.41421356f;
    switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return kAxis * x;
    case 5: return -kAxis * x;
    case 6: return kAxis * y;
    default: return -kAxis * y;
    }
}

inline float mix(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

float perlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    float fx = std::floor(x), fy = std::floor(y);
    // fmod by 256 is exact, so huge or negative cells wrap without overflow.
    int xi = static_cast<int>(std::fmod(fx, 256.0f)) & 255;
    int yi = static_cast<int>(std::fmod(fy, 256.0f)) & 255;
    float dx = x - fx, dy = y - fy;
    float u = fade(dx), v = fade(dy);

    int a = perm(xi) + yi, b = perm(xi + 1) + yi;
    float n00 = grad(perm(a), dx, dy);
    float n10 = grad(perm(b), dx - 1.0f, dy);
    float n01 = grad(perm(a + 1), dx, dy - 1.0f);
    float n11 = grad(perm(b + 1), dx - 1.0f, dy - 1.0f);
    float n = mix(mix(n00, n10, u), mix(n01, n11, u), v);

    float r = 0.5f + 0.5f * n;
    return r < 0.0f ? 0.0f : (r > 1.0f ? 1.0f : r);
}

} // namespace rt
