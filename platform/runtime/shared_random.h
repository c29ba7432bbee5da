// The run's shared random draws. Each runtime owns its source, seeded from
// RuntimeOptions::seed (0 unless given), so a new runtime draws the sequence a
// fresh process would, whatever the one before it drew.
#pragma once
#include "platform/math/random.h"
#include "platform/runtime/runtime.h"

namespace rt {

class Random {
public:
    static RandomSource& source() { return Runtime::current().random(); }
    static void seed(uint32_t s) { source().seed(s); }
    static float value() { return source().value(); }
    static float range(float min, float max) { return source().range(min, max); }
    static int range(int min, int max) { return source().range(min, max); }
    static Vector3 insideUnitSphere() { return source().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return source().onUnitSphere(); }
    static Vector2 insideUnitCircle() { return source().insideUnitCircle(); }
};

} // namespace rt
