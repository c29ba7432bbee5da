// Smooth deterministic noise for build-time variation (per-vertex jelly
// stiffness) and slow wavering (light flicker).
#pragma once

namespace rt {

// 2D gradient noise, smooth (C2) and deterministic on every platform. Values lie
// in [0, 1], centred on 0.5, which is also the value at every integer lattice
// point. The pattern repeats every 256 units on each axis.
float perlinNoise(float x, float y);

} // namespace rt
