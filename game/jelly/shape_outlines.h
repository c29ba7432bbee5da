// The outline of every jelly shape as seen from behind (looking along +z, x to
// the right, y up): a simple counter-clockwise polygon that fits the unit square
// [-0.5, 0.5]^2, centred horizontally, its lowest point at y = -0.5. The jelly's
// shape meshes are this outline lifted by 0.5 (standing on y = 0) and given a
// rounded depth; gate openings are cut from the same polygons.
#pragma once
#include "game/jelly/jelly_state.h"
#include "platform/math/vector.h"
#include <vector>

// Throws std::out_of_range for a value outside the enum.
const std::vector<rt::Vector2>& shapeOutline(JellyState state);
// A point from which the whole outline is visible (the polygon is star-shaped
// around it); the shape meshes project vertices radially from it.
rt::Vector2 shapeOutlineCentre(JellyState state);
// Signed area (positive: counter-clockwise).
float outlineArea(const std::vector<rt::Vector2>& outline);
// Whether p lies inside the polygon (even-odd rule).
bool outlineContains(const std::vector<rt::Vector2>& outline, rt::Vector2 p);
