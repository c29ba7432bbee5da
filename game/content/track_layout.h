// Measures shared by the track content tool and the tests that check its output:
// the two lanes, the road, the gate walls and where a shape's opening sits in a wall.
// Track pieces are built facing +z with the road's top at y = 0; the player's
// lane is on the left (x < 0), the enemy's on the right.
#pragma once
#include "platform/math/vector.h"

namespace content {

inline constexpr float kPlayerLaneX = -1.8f;
inline constexpr float kEnemyLaneX = 1.8f;
inline constexpr float kRoadHalfWidth = 3.3f;   // drivable surface
inline constexpr float kCurbWidth = 0.5f;        // raised border outside it
inline constexpr float kGroundDepth = 0.4f;      // slab thickness below y = 0
inline constexpr float kTurnRadius = 8.0f;       // of the road's centre line

inline constexpr float kGateWidth = 3.2f;        // one lane
inline constexpr float kGateHeight = 3.5f;
inline constexpr float kGateThickness = 0.3f;
// Shape outlines fit the unit square; an opening is that outline scaled up and
// standing on a thin sill so the wall stays one piece around it.
inline constexpr float kOpeningScale = 2.2f;
inline constexpr float kOpeningSill = 0.15f;

// A point of a unit-square outline (x in [-0.5, 0.5], lowest y = -0.5) in the
// wall's local plane (x right, y up, origin at the wall's foot in the lane centre).
inline rt::Vector2 openingPoint(rt::Vector2 outlinePoint) {
    return {outlinePoint.x * kOpeningScale, (outlinePoint.y + 0.5f) * kOpeningScale + kOpeningSill};
}

} // namespace content
